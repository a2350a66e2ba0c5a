/*
 * Builds the month's change-entry window: the unit code and staff number are looked up, the
 * employee's details fill the read-only boxes, and one button per offered change type records that
 * change for the current period. Form_Load reads the period and the change types, and buildButtons
 * then rebuilds the buttons, the last of which leaves the window. Text1_KeyPress decides which
 * type buttons are enabled: those with xzbz "1" when no employee matches, the others when exactly
 * one does. c_Click either hands the staff number, unit and period over through globals and opens
 * "ryadd", or saves a ChangeRecord built from m_person and the boxes. In both cases it then
 * forgets the person and disables the type buttons again.
 */
#include "monthly/windows/ylgrbg.h"

#include "core/globals.h"
#include "db/db.h"
#include "monthly/period.h"
#include "monthly/windows/month_window.h"
#include "reference/units.h"
#include "ui/unit_pair.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {

const QString kTitle = QStringLiteral("提示：");
constexpr int kButtonWidth = 81;  // 1212 twips
constexpr int kButtonHeight = 33; // 492 twips

// A caption as typed: "&" is shown, not taken as a keyboard shortcut.
QString literalCaption(const QString &s)
{
    QString out = s;
    // Every "&" is doubled, so a description "A&B" shows as "A&B" instead of underlining B as a
    // shortcut.
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QPoint ylgrbg::buttonPosition(int i)
{
    // Four to a row at Left 120, 1720, 3320, 4920 twips; rows 700 twips apart from Top 240.
    const int k = i - 1;
    // 8 and 16 are the 120 and 240 twip offsets in pixels. For example, i = 4 gives k = 3, x = 8 +
    // 4800 / 15 = 328, y = 16; i = 5 starts the second row, giving x = 8 and y = 16 + 700 / 15 =
    // 62 (integer division).
    return {8 + (k % 4) * 1600 / 15, 16 + (k / 4) * 700 / 15};
}

ylgrbg::ylgrbg() : TasDialog(QStringLiteral("ylgrbg"))
{
    setWindowTitle(QStringLiteral("在职职工当月变更"));
    resize(584, 420);

    auto *grid = new QGridLayout;
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    keyBox(Textdwbm);
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
    displayOnly(Textdwmc);
    grid->addWidget(label(this, QStringLiteral("Label_dwbm"), QStringLiteral("单位编码")), 0, 0);
    grid->addWidget(Textdwbm, 0, 1);
    grid->addWidget(label(this, QStringLiteral("Label_dwmc"), QStringLiteral("单位名称")), 0, 2);
    grid->addWidget(Textdwmc, 0, 3);
    const char *captions[8] = {nullptr, "工号", "姓名", "身份证号", "社保缴费基数", "养老个人缴费", "医疗个人缴费", "失业个人缴费"};
    for (int i = 1; i <= 7; ++i) {
        Text[i] = box(this, QStringLiteral("Text%1").arg(i));
        // Only the staff number is typed; boxes 2 to 7 are filled by the look-up in
        // Text1_KeyPress.
        if (i > 1)
            displayOnly(Text[i]);
        else
            keyBox(Text[i]);
        // There are two label and box pairs per row below the unit row. For example, i = 1 goes to
        // row 1, column 0; i = 2 to row 1, column 2; i = 3 to row 2, column 0; and i = 7 to row 4,
        // column 0.
        const int row = 1 + (i - 1) / 2, col = ((i - 1) % 2) * 2;
        grid->addWidget(label(this, QStringLiteral("Label%1").arg(i), QString::fromUtf8(captions[i])), row, col);
        grid->addWidget(Text[i], row, col + 1);
    }
    LAB_NY = label(this, QStringLiteral("LAB_NY"), QString());
    LAB_BGNY = label(this, QStringLiteral("LAB_BGNY"), QString());
    // The hidden label holds the raw period, while LAB_NY shows its caption.
    LAB_BGNY->hide();
    auto *period = new QHBoxLayout;
    period->addWidget(label(this, QStringLiteral("Label_ny"), QStringLiteral("变更年月：")));
    period->addWidget(LAB_NY);
    period->addStretch();

    // The frame keeps its size; its buttons scroll when there are more rows than fit.
    Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("变更类型"));
    Frame1->setFixedSize(537, 169); // 8052 x 2532 twips
    m_scroll = new QScrollArea(Frame1);
    m_scroll->setObjectName(QStringLiteral("Frame1_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The button area keeps the size buildButtons gives it, so extra rows scroll instead of being
    // squeezed into the fixed frame.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_scroll);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(period);
    main->addWidget(Frame1, 0, Qt::AlignHCenter);
    main->addStretch();

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onEnter(Text[1], [this] { Text1_KeyPress(); });
    // The last change-type button, "退出", closes the window (c_Click).
    escapeLeaves();
    // A changed key no longer names the employee that was looked up.
    withdrawOnEdit({Textdwbm, Text[1]}, [this] {
        m_person.reset();
        disableTypes();
    });
    // Emptying the staff number also disables the type buttons; the exit button is never affected,
    // because disableTypes stops before max_count.
    connect(Text[1], &QLineEdit::textChanged, this, guardedSlot(this, [this](const QString &t) {
                if (t.isEmpty())
                    disableTypes();
            }));
}

void ylgrbg::resetForm()
{
    Textdwbm->clear();
    Textdwmc->clear();
    for (int i = 1; i <= 7; ++i)
        Text[i]->clear();
    m_person.reset();
    Textdwbm->setFocus();
}

void ylgrbg::Form_Load()
{
    m_period = loadPeriod(this);
    LAB_NY->setText(m_period.isEmpty() ? QString() : periodCaption(m_period));
    LAB_BGNY->setText(m_period);
    m_types.clear();
    // m_types is cleared first, so a failed query leaves no types from an earlier opening, and
    // only the exit button is built.
    guarded(this, [this] { m_types = offeredChangeTypes(g_conn()); });
    if (m_types.isEmpty())
        notice(this, QStringLiteral("没有可用的变更类型，请先在“变更类型”中设置！"), kTitle);
    buildButtons();
}

void ylgrbg::buildButtons()
{
    // Built afresh at every opening from the change types as they now stand.
    delete m_buttonArea;
    m_buttonArea = new QWidget;
    m_buttonArea->setObjectName(QStringLiteral("Frame1_buttons"));
    c.clear();
    // The placeholder makes c[i] button number i, matching m_types[i - 1].
    c << nullptr;
    const int n = int(m_types.size());
    // n types give buttons 1 to n, plus the exit button at n + 1; with no types, c[1] is the exit
    // button.
    for (int i = 1; i <= n + 1; ++i) {
        const bool exit = i == n + 1;
        QPushButton *b = button(m_buttonArea, element("c", i),
                                exit ? QStringLiteral("退出") : literalCaption(m_types[i - 1].bgsm));
        b->setGeometry(QRect(buttonPosition(i), QSize(kButtonWidth, kButtonHeight)));
        // Only the exit button starts enabled; type buttons wait for a look-up to choose among
        // them.
        b->setEnabled(exit);
        connect(b, &QPushButton::clicked, this, guardedSlot(this, [this, i] { c_Click(i); }));
        c << b;
    }
    // max_count is the index of the exit button, and the loops over type buttons stop below it.
    max_count = n + 1;
    const QPoint last = buttonPosition(max_count);
    // The width is four columns wide: 328 + 81 + 8 = 417. The height follows the last row; for
    // example, with five buttons the last is at y = 62, giving 62 + 33 + 8 = 103.
    m_buttonArea->resize(buttonPosition(4).x() + kButtonWidth + 8, last.y() + kButtonHeight + 8);
    m_scroll->setWidget(m_buttonArea);
}

void ylgrbg::disableTypes()
{
    for (int i = 1; i < max_count; ++i)
        c[i]->setEnabled(false);
}

void ylgrbg::enable_bg()
{
    // After exactly one employee is found, only types that do not bring a new person in are
    // enabled.
    for (int i = 1; i < max_count; ++i)
        c[i]->setEnabled(m_types[i - 1].xzbz != QLatin1String("1"));
}

void ylgrbg::enable_xz()
{
    // Only the types that bring a new person in can act on a staff number not found.
    for (int i = 1; i < max_count; ++i)
        c[i]->setEnabled(m_types[i - 1].xzbz == QLatin1String("1"));
}

void ylgrbg::Textdwbm_KeyPress()
{
    guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Text[1]); });
}

void ylgrbg::Text1_KeyPress()
{
    // A blank staff number is ignored and leaves the form as it is.
    if (Text[1]->text().trimmed().isEmpty())
        return;
    MonthPersonFound f;
    // When the query fails, guarded returns false and the boxes and buttons stay unchanged.
    if (!guarded(this, [&] { f = findMonthPerson(g_conn(), Text[1]->text(), Textdwbm->text()); }))
        return;
    if (f.rows != 1) {
        // The person shown before is no longer the one looked up: only the staff
        // number typed stays.
        for (int i = 2; i <= 7; ++i)
            Text[i]->clear();
    }
    // No match: the types that add a new person become available for this staff number.
    if (f.rows == 0) {
        m_person.reset();
        notice(this, QStringLiteral("此工号人员不存在!"), QStringLiteral("人员新增？"));
        enable_xz();
        Text[1]->setFocus(Qt::TabFocusReason);
        return;
    }
    // More than one match: no type can act, since the employee is not known.
    if (f.rows > 1) {
        m_person.reset();
        disableTypes();
        notice(this, QStringLiteral("此工号人员不止一个，请重新输入！"), kTitle);
        return;
    }
    // m_person is set only for exactly one match; c_Click saves only through it.
    m_person = f.person;
    enable_bg();
    const QString *values[8] = {nullptr, &f.person.gh, &f.person.xm, &f.person.sfzh, &f.person.pjgz,
                                &f.person.yl, &f.person.el, &f.person.sy};
    for (int i = 1; i <= 7; ++i)
        Text[i]->setText(*values[i]);
    // The first change type stays disabled for a found employee whatever its flag; the max_count
    // test keeps the exit button untouched when there are no types.
    if (max_count > 1)
        c[1]->setEnabled(false);
    // Focus moves to the exit button, from where the type buttons are reached by tabbing.
    c[max_count]->setFocus(Qt::TabFocusReason);
}

void ylgrbg::clearPerson()
{
    for (int i = 1; i <= 7; ++i)
        Text[i]->clear();
    m_person.reset();
    disableTypes();
    Text[1]->setFocus(Qt::TabFocusReason);
}

void ylgrbg::c_Click(int i)
{
    // The last button only leaves; it never reaches m_types, which has no entry for it.
    if (i == max_count) {
        leave();
        return;
    }
    const OfferedChangeType &type = m_types[i - 1];
    if (type.xzbz == QLatin1String("1")) {
        // The globals are set before the new-person window opens, so they hold this window's staff
        // number, unit, type and period at that time.
        g_bglx = type.bglx;
        g_gh2 = Text[1]->text();
        g_bgny = m_period;
        g_dwbm = Textdwbm->text();
        const bool added = showWindow(QStringLiteral("ryadd"), QStringLiteral("  人员增加（数据输入）")) == QDialog::Accepted;
        Text[1]->clear();
        clearPerson();
        // The new person is stored (the entry closes by accepting only after its save):
        // nothing typed here is left to lose.
        if (added)
            inputSaved();
        return;
    }
    // No employee from a single-match look-up means nothing is saved; the form is only cleared.
    if (!m_person) {
        clearPerson();
        return;
    }
    ChangeRecord r;
    // rid and the staff number come from the look-up; the name and amounts come from the
    // display-only boxes that the same look-up filled.
    r.rid = m_person->rid;
    r.gh = m_person->gh;
    r.dwbm = Textdwbm->text();
    r.xm = Text[2]->text();
    r.bglx = type.bglx;
    r.jfbz = type.jfbz;
    r.pjgz = Text[4]->text();
    r.yl = Text[5]->text();
    r.el = Text[6]->text();
    r.sy = Text[7]->text();
    r.period = m_period;
    SaveOutcome outcome = SaveOutcome::Saved;
    bool ok = true;
    try {
        outcome = recordChange(g_conn(), r);
    } catch (const DbError &e) {
        logFailure(e);
        ok = false;
    }
    if (!ok)
        notice(this, QStringLiteral("保存时发现错误！！"), kTitle);
    else if (outcome != SaveOutcome::Saved)
        refusalMessage(this, outcome);
    else
        plain(this,
              QStringLiteral("         ") + r.xm + QStringLiteral("  ") + type.bgsm + QStringLiteral(" ") +
                  QStringLiteral("变更已完成！            "),
              kTitle);
    // The person is cleared whatever the outcome, so the next change needs a fresh look-up.
    clearPerson();
    // Only a successful save counts as stored input.
    if (ok && outcome == SaveOutcome::Saved)
        inputSaved();
}

} // namespace tas
