/*
 * Builds the back-payment dialog and moves one employee's back-payment row through it. Enter in
 * Text1[1] checks the person with findMonthPerson and, when found, reads the row with
 * readBackPaymentRow into boxes 2 to 13. Command1 checks the typed amounts, packs them into a
 * BackPaymentEntry with the remembered staff number, unit and period, and saves it. kColumnOfBox
 * maps each box index to its amount column. m_gh gates Command1 and is dropped by forgetPerson
 * after key edits, refusals and saves.
 */
#include "monthly/windows/bjb.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/windows/month_window.h"
#include "reference/units.h"
#include "ui/unit_pair.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {

const QString kTitle = QStringLiteral("存盘确认");

// A frame of amount boxes. first and last are inclusive box indexes, so the four groups cover
// boxes 2 to 13 without a gap.
struct Group {
    const char *caption;
    int first, last;
};
const Group kGroups[] = {
    {"养老保险个人帐户", 2, 4}, {"个人补缴额", 5, 7}, {"单位补缴额", 8, 11}, {"公积金补缴", 12, 13}};
// Indexed by box number. Slots 0 and 1 are empty because box 1, the staff number, sits in the top
// grid.
const char *const kLabels[14] = {nullptr,          nullptr,          "累计补缴月数",       "累计补缴记帐总额",
                                 "累计补缴个人记帐", "养老保险个人补缴额", "医疗保险个人补缴额", "失业保险个人补缴额",
                                 "单位养老补缴金额", "单位医疗补缴金额", "单位失业补缴金额",   "本自然年度补缴月",
                                 "单位公积金",       "个人公积金"};
// The amount column each box shows; box 5 is a second view of box 4.
const BjbAmount kColumnOfBox[14] = {ZHBJY,  ZHBJY,  ZHBJY,  zhbjze, ZHGRBJ, ZHGRBJ,  GRELBJ,
                                    GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ, zryue,  dwgjjbj, grgjjbj};

} // namespace

bjb::bjb() : TasDialog(QStringLiteral("bjb"))
{
    setWindowTitle(QStringLiteral("个人历月补缴"));
    resize(720, 480);
    // Indexes 0 and 14 are never created and stay null, which is why resetForm skips null slots.
    // Box 15 shows the period.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15})
        Text1[i] = box(this, element("Text1", i));
    displayOnly(Text1[15]);
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
    xm = box(this, QStringLiteral("xm"));
    displayOnly(Textdwmc);
    displayOnly(xm);
    keyBox(Textdwbm);
    keyBox(Text1[1]);

    auto *top = new QGridLayout;
    const std::pair<const char *, QLineEdit *> head[] = {
        {"单位编码", Textdwbm}, {"单位名称", Textdwmc}, {"工号", Text1[1]}, {"姓名", xm}, {"年月", Text1[15]}};
    int k = 0;
    for (auto [caption, b] : head) {
        // Three captioned boxes per row: entry k takes row k / 3 and columns (k % 3) * 2 and the
        // next. For example, the period box, k = 4, goes to row 1, columns 2 and 3.
        top->addWidget(label(this, QStringLiteral("Label_") + b->objectName(), QString::fromUtf8(caption)), k / 3, (k % 3) * 2);
        top->addWidget(b, k / 3, (k % 3) * 2 + 1);
        ++k;
    }
    auto *groups = new QGridLayout;
    int g = 0;
    for (const Group &group : kGroups) {
        QGroupBox *f = frame(this, QStringLiteral("Frame%1").arg(g + 1), QString::fromUtf8(group.caption));
        auto *grid = new QGridLayout(f);
        for (int i = group.first; i <= group.last; ++i) {
            Text1[i]->setParent(f);
            // Box 2 counts the months back-paid so far, box 11 those of this calendar year.
            if (i == 2 || i == 11)
                monthsBox(Text1[i], QString::fromUtf8(kLabels[i]), i == 2 ? kMostMonthsSoFar : kMonthsOfAYear);
            else
                amountBox(Text1[i], QString::fromUtf8(kLabels[i]));
            // Rows count from the group's first box: box 9 in the group 8 to 11 takes row 1.
            grid->addWidget(label(f, element("Label1", i), QString::fromUtf8(kLabels[i])), i - group.first, 0);
            grid->addWidget(Text1[i], i - group.first, 1);
        }
        // The four frames form a 2 by 2 grid: g = 2 goes to row 1, column 0.
        groups->addWidget(f, g / 2, g % 2);
        ++g;
    }
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("确定"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    QHBoxLayout *buttons = monthly::buttonRow({Command1, Command2});
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(groups);
    main->addStretch();
    main->addLayout(buttons);
    // The unit code comes first, before the staff number, as on the screen.
    QWidget::setTabOrder(Textdwbm, Text1[1]);

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onEnter(Text1[1], [this] { Text1_KeyPress(); });
    // Enter walks boxes 2 to 13 in order, then from box 13 to Command1.
    for (int i = 2; i <= 12; ++i)
        enterMovesTo(Text1[i], Text1[i + 1]);
    enterMovesTo(Text1[13], Command1);
    // Both boxes are watched so that leaving either one copies box 4 into box 5.
    Text1[4]->installEventFilter(this);
    Text1[5]->installEventFilter(this);
    withdrawOnEdit({Textdwbm, Text1[1]}, [this] { forgetPerson(); });
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void bjb::resetForm()
{
    for (QLineEdit *b : {Textdwbm, Textdwmc, xm})
        b->clear();
    for (QLineEdit *b : Text1)
        if (b)
            b->clear();
    forgetPerson();
    Textdwbm->setFocus();
}

void bjb::Form_Load()
{
    m_period = loadPeriod(this);
    // Box 15 is display-only and only shows the period the save will use.
    Text1[15]->setText(m_period);
}

bool bjb::eventFilter(QObject *watched, QEvent *event)
{
    // Box 5 mirrors box 4 whenever either loses the focus.
    if ((watched == Text1[4] || watched == Text1[5]) && event->type() == QEvent::FocusOut &&
        focusMovedWithinWindow(static_cast<QFocusEvent *>(event)))
        Text1[5]->setText(Text1[4]->text());
    // Every event still reaches TasDialog after the copy, so the focus change goes ahead as usual.
    return TasDialog::eventFilter(watched, event);
}

void bjb::forgetPerson()
{
    // Clearing m_gh and disabling Command1 together keeps the save from acting without a found
    // person.
    m_gh.reset();
    Command1->setEnabled(false);
}

void bjb::clearFigures()
{
    // Boxes 1 and 15 are left alone, so the staff number and the period stay shown.
    for (int i = 2; i <= 13; ++i)
        Text1[i]->clear();
}

void bjb::Textdwbm_KeyPress()
{
    guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Text1[1]); });
}

void bjb::Text1_KeyPress()
{
    MonthPersonFound f;
    std::optional<BackPaymentRow> row;
    const QString gh = Text1[1]->text(), dwbm = Textdwbm->text();
    // The row is read only for a found person. Both reads share one guarded call, so a failure in
    // either one changes nothing on the screen.
    if (!guarded(this, [&] {
            f = findMonthPerson(g_conn(), gh, dwbm);
            if (f.rows > 0)
                row = readBackPaymentRow(g_conn(), gh, dwbm);
        }))
        return;
    if (f.rows == 0) {
        forgetPerson();
        notice(this, QStringLiteral("工号：") + gh + QStringLiteral(",  该人员不存在！ "), QStringLiteral("请重新输入："));
        // The staff-number box is set to a single blank before the focus returns to it.
        Text1[1]->setText(QStringLiteral(" "));
        Text1[1]->setFocus(Qt::TabFocusReason);
        return;
    }
    xm->setText(f.person.xm);
    // The staff number and unit are those just queried and are what the save keys on.
    m_gh = gh;
    m_dwbm = dwbm;
    Command1->setEnabled(true);
    // The boxes show this person's figures only: a person without a row starts empty.
    clearFigures();
    if (!row) {
        notice(this, QStringLiteral("该人员未进行过补缴计算器计算，建议可先经过计算器计算 !   "), QStringLiteral("系统初始"));
    } else {
        // A found row replaces the typed staff number and the name with its own stored values.
        Text1[1]->setText(row->gh);
        xm->setText(row->xm);
        for (int i = 2; i <= 13; ++i)
            Text1[i]->setText(row->amounts[kColumnOfBox[i]]);
    }
    Text1[2]->setFocus(Qt::TabFocusReason);
}

void bjb::Command1_Click()
{
    if (!m_gh)
        return;
    // Box 5 is brought in line with box 4 even when the focus never left box 4 within the window.
    Text1[5]->setText(Text1[4]->text());
    QList<QLineEdit *> typed;
    // Box 5 is neither checked nor saved. Its column gets its value only from box 4.
    for (int i = 2; i <= 13; ++i)
        if (i != 5)
            typed << Text1[i];
    if (!typedAmountsOk(this, typed, kTitle))
        return;
    BackPaymentEntry e;
    e.gh = *m_gh;
    e.dwbm = m_dwbm;
    e.xm = xm->text();
    e.period = m_period;
    for (int i = 2; i <= 13; ++i)
        if (i != 5)
            e.amounts[kColumnOfBox[i]] = Text1[i]->text();
    BackPaymentSaved saved;
    if (!guarded(this, [&] { saved = saveBackPaymentEntry(g_conn(), e); }))
        return;
    if (saved.outcome != SaveOutcome::Saved) {
        // A refused save drops the person, so the next save needs a fresh look-up.
        forgetPerson();
        refusalMessage(this, saved.outcome);
        return;
    }
    notice(this,
           saved.row == BackPaymentOutcome::Added ? QStringLiteral("该人员补缴数据已添加！") : QStringLiteral("该人员补缴数据已修改！"),
           kTitle);
    // The unit stays for the next employee of the same unit; the staff number, name and figures
    // are cleared.
    forgetPerson();
    Text1[1]->clear();
    xm->clear();
    clearFigures();
    Text1[1]->setFocus(Qt::TabFocusReason);
}

} // namespace tas
