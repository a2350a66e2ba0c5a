/*
 * Enters a new person through nine labelled boxes and three fund boxes. Form_Load sets the staff
 * number and reads the rates. Enter on the base fills the pension, medical and unemployment
 * amounts; Enter on the fund base fills both fund amounts and only then enables 保存. A user edit of
 * either base disables 保存 again. The save warns about an ID number already on file, then calls
 * addNewPerson with the hand-over globals.
 */
#include "monthly/windows/ryadd.h"

#include "core/globals.h"
#include "core/numbers.h"
#include "db/db.h"
#include "monthly/windows/month_window.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {
const QString kTitle = QStringLiteral("提示：");
}

ryadd::ryadd() : TasDialog(QStringLiteral("ryadd"))
{
    setWindowTitle(QStringLiteral("  人员增加（数据输入）"));
    resize(520, 460);
    // Lengths passed to box() by index are nonzero only for the work-start year-month (6), the 92
    // seniority (4) and the ID number (18).
    const int lengths[9] = {0, 0, 6, 4, 18, 0, 0, 0, 0};
    auto *grid = new QGridLayout;
    for (int i = 0; i <= 8; ++i) {
        Text1[i] = box(this, element("Text1", i), lengths[i]);
        Label1[i] = label(this, element("Label1", i), QString());
        grid->addWidget(Label1[i], i, 0);
        grid->addWidget(Text1[i], i, 1);
    }
    // Box 0, the staff number, and the computed amounts 6–8 are display-only; the program writes
    // them.
    for (int i : {0, 6, 7, 8})
        displayOnly(Text1[i]);
    idNumberBox(Text1[4]); // the ID number, looked up among the employees on file
    amountBox(Text1[5], QStringLiteral("社会保险基数"));
    T_pjgz_gjj = box(this, QStringLiteral("T_pjgz_gjj"));
    amountBox(T_pjgz_gjj, QStringLiteral("公积金缴费基数"));
    t_dwgjj = box(this, QStringLiteral("t_dwgjj"));
    t_grgjj = box(this, QStringLiteral("t_grgjj"));
    displayOnly(t_dwgjj);
    displayOnly(t_grgjj);
    const std::pair<const char *, QLineEdit *> fund[] = {
        {"公积金缴费基数", T_pjgz_gjj}, {"单位公积金", t_dwgjj}, {"个人公积金", t_grgjj}};
    // The fund rows continue the grid below the nine Text1 rows, at rows 9–11.
    int row = 9;
    for (auto [caption, b] : fund) {
        grid->addWidget(label(this, QStringLiteral("Label_") + b->objectName(), QString::fromUtf8(caption)), row, 0);
        grid->addWidget(b, row++, 1);
    }
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("保存"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("取消"));
    QHBoxLayout *buttons = monthly::buttonRow({Command1, Command2});
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);

    enterMovesTo(Text1[1], Text1[2]);
    onEnter(Text1[2], [this] {
        // Only Enter fills an empty box with a default: the period g_bgny here, and 0000 for the
        // seniority below.
        if (Text1[2]->text().isEmpty())
            Text1[2]->setText(g_bgny);
        Text1[3]->setFocus(Qt::TabFocusReason);
    });
    onEnter(Text1[3], [this] {
        if (Text1[3]->text().isEmpty())
            Text1[3]->setText(QStringLiteral("0000"));
        Text1[4]->setFocus(Qt::TabFocusReason);
    });
    enterMovesTo(Text1[4], Text1[5]);
    onEnter(Text1[5], [this] { Text1_5_KeyPress(); });
    onEnter(T_pjgz_gjj, [this] { T_pjgz_gjj_KeyPress(); });
    // "保存" opens only by the step of the fund base: Tab there takes that step too,
    // instead of skipping the closed "保存" for "取消".
    tabDoesEnter(T_pjgz_gjj);
    // The filter watches FocusOut, so leaving the base box computes it as well (see eventFilter).
    Text1[5]->installEventFilter(this);
    // An edited base makes the amounts shown stale: the save waits for Enter.
    withdrawOnEdit({Text1[5]}, [this] {
        // With the flag cleared, T_pjgz_gjj_KeyPress recomputes the base before it computes the
        // fund.
        m_baseComputed = false;
        withdraw();
    });
    withdrawOnEdit({T_pjgz_gjj}, [this] { withdraw(); });
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void ryadd::resetForm()
{
    for (QLineEdit *b : Text1)
        b->clear();
    // The computed boxes restart at 0 rather than empty, and 保存 stays closed until the fund step.
    for (int i : {6, 7, 8})
        Text1[i]->setText(QStringLiteral("0"));
    T_pjgz_gjj->clear();
    t_dwgjj->setText(QStringLiteral("0"));
    t_grgjj->setText(QStringLiteral("0"));
    ylgrjz.clear();
    m_baseComputed = false;
    Command1->setEnabled(false);
}

void ryadd::Form_Load()
{
    // The staff number comes from the hand-over global g_gh2, and the box is display-only.
    Text1[0]->setText(g_gh2);
    const char *captions[9] = {"工号", "姓名", "参加工作年月", "92年底前工龄", "身份证号",
                               "社会保险基数", "个人养老保险", "个人医疗保险", "个人失业保险"};
    for (int i = 0; i <= 8; ++i)
        Label1[i]->setText(QString::fromUtf8(captions[i]));
    // m_rates is reset first so that a failed read leaves it empty, which blocks both
    // computations.
    m_rates.reset();
    guarded(this, [this] { m_rates = readPersonRates(g_conn()); });
    Text1[1]->setFocus();
}

void ryadd::withdraw()
{
    Command1->setEnabled(false);
}

bool ryadd::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the base box computes its amounts, as Enter does, without moving on.
    if (watched == Text1[5] && event->type() == QEvent::FocusOut &&
        focusMovedWithinWindow(static_cast<QFocusEvent *>(event)) && isVisible())
        guarded(this, [this] { computeBase(); });
    // The event is always passed on, so the focus change itself goes ahead.
    return TasDialog::eventFilter(watched, event);
}

void ryadd::computeBase()
{
    // A base that is no number stays as typed: Enter and the save name the box.
    const TypedAmount typed = readTypedAmount(Text1[5]->text());
    // Without rates, or with text that is neither a number nor empty, the boxes keep their values
    // and m_baseComputed is left unchanged.
    if (!m_rates || (typed != TypedAmount::Number && typed != TypedAmount::Empty))
        return;
    const BaseAmounts a = newPersonAmounts(*m_rates, Text1[5]->text());
    // The base box is rewritten with the normalised base that newPersonAmounts returns.
    Text1[5]->setText(a.base);
    Text1[6]->setText(a.yl);
    Text1[7]->setText(a.el);
    Text1[8]->setText(a.sy);
    // ylgrjz has no box of its own; it is kept here only for the save, as yl2d.
    ylgrjz = a.ylgrjz;
    m_baseComputed = true;
}

void ryadd::Text1_5_KeyPress()
{
    if (!typedAmountsOk(this, {Text1[5]}, kTitle, Refused::NotComputed))
        return;
    computeBase();
    // Every Enter on the base resets the fund base to 0, so the fund amounts must be computed
    // again before a save.
    T_pjgz_gjj->setText(QStringLiteral("0"));
    withdraw(); // the fund amounts shown belong to another fund base now
    T_pjgz_gjj->setFocus(Qt::TabFocusReason);
}

void ryadd::T_pjgz_gjj_KeyPress()
{
    // Missing rates are reported here, because computeBase returns without any notice.
    if (!m_rates) {
        parameterMessage(this, QStringLiteral("参数不全，不能计算缴费额！"));
        return;
    }
    if (!typedAmountsOk(this, {Text1[5], T_pjgz_gjj}, kTitle, Refused::NotComputed))
        return;
    // The base is recomputed only when it was edited after its last computation or never computed.
    if (!m_baseComputed)
        computeBase();
    const FundAmounts f = newPersonFund(*m_rates, T_pjgz_gjj->text());
    T_pjgz_gjj->setText(f.base);
    t_dwgjj->setText(f.dwgjj);
    t_grgjj->setText(f.grgjj);
    // 保存 is enabled here and nowhere else in this window.
    Command1->setEnabled(true);
    Command1->setFocus(Qt::TabFocusReason);
}

void ryadd::Command1_Click()
{
    // The amounts are checked again at save time, since the save can be reached without going
    // through the Enter steps.
    if (!typedAmountsOk(this, {Text1[5], T_pjgz_gjj}, kTitle))
        return;
    NewPerson p;
    p.gh = Text1[0]->text();
    p.xm = Text1[1]->text();
    p.CJGZNY = Text1[2]->text();
    p.gl92 = Text1[3]->text();
    p.sfzh = Text1[4]->text();
    p.pjgz = Text1[5]->text();
    p.yld = Text1[6]->text();
    p.eld = Text1[7]->text();
    p.SYD = Text1[8]->text();
    p.yl2d = ylgrjz;
    p.gjjpjgz = T_pjgz_gjj->text();
    p.dwgjj = t_dwgjj->text();
    p.grgjj = t_grgjj->text();
    p.dwbm = g_dwbm;
    p.bglx = g_bglx;
    // Unit, change type and period come from the hand-over globals, not from this window's boxes.
    p.period = g_bgny;
    // An identity number already on file is most often a person entered twice.
    std::optional<IdNumberHolder> holder;
    // A failed look-up stops the save; an empty holder means the ID number is not on file.
    if (!guarded(this, [&] { holder = idNumberHolder(g_conn(), p.sfzh); }))
        return;
    // Answering no returns with 保存 still enabled, so the user can correct the data and save again.
    if (holder
        && !question(this,
                     QStringLiteral("身份证号%1已是单位%2工号%3（%4）的身份证号，确实要保存吗？")
                         .arg(p.sfzh.trimmed(), holder->dwbm, holder->gh, holder->xm),
                     kTitle))
        return;
    SaveOutcome outcome = SaveOutcome::Saved;
    try {
        outcome = addNewPerson(g_conn(), p);
    } catch (const DbError &e) {
        logFailure(e);
        // After a failed or refused save, 保存 stays closed until the fund base is entered again.
        Command1->setEnabled(false);
        notice(this, QStringLiteral("核准输入是否正确？请重新输入！"), kTitle);
        Text1[1]->setFocus(Qt::TabFocusReason);
        return;
    }
    if (outcome != SaveOutcome::Saved) {
        Command1->setEnabled(false);
        refusalMessage(this, outcome);
        return;
    }
    plain(this, QStringLiteral("     ") + p.gh + QStringLiteral("  ") + p.xm + QStringLiteral("  人员新增变更已完成！"), kTitle);
    // The window closes only after a successful save and its message.
    accept();
}

} // namespace tas
