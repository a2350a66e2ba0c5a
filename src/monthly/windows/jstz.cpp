/*
 * Builds the base-adjustment dialog. Its boxes are created from the BoxDesign tables and reached
 * by name through m_boxes. Enter in Text1 loads one employee with findAdjustedEmployee. Enter in
 * newjs fills the figure boxes with computeAdjustment from m_params. Enter in newjsgjj recomputes
 * the two fund amounts with adjustFund and enables Command1. Command1 checks the typed amounts and
 * saves them with saveAdjustment. forgetPerson drops m_employee, m_baseComputed and Command1's
 * enabled state together. Editing newjs or newjsgjj clears m_baseComputed and disables Command1,
 * and Command1_Click refuses to save while m_baseComputed is false.
 */
#include "monthly/windows/jstz.h"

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
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {

const QString kTitle = QStringLiteral("提示：");

// typed false makes the box display-only. A typed box other than the two key boxes also becomes an
// amount box.
struct BoxDesign {
    const char *name;
    const char *caption;
    bool typed;
};

const BoxDesign kEmployee[] = {
    {"Textdwbm", "单位编码", true},        {"Textdwmc", "单位名称", false},       {"Text1", "工号", true},
    {"xm", "姓名", false},                 {"js", "社保缴费基数", false},         {"ys", "当年缴费月数", false},
    {"ylze", "养老当年帐户总额", false},   {"ylgr", "养老当年帐户个人", false},   {"jsgjj", "公积金缴费基数", false},
    {"newjs", "调整后社保基数", true},     {"newjsgjj", "调整后公积金基数", true},
};
// All display-only: these boxes are filled by computeAdjustment and adjustFund.
const BoxDesign kAmounts[] = {
    {"Text7", "养老个人缴费", false},  {"Text8", "养老个人记帐", false},     {"Text9", "医疗个人缴费", false},
    {"Text10", "失业个人缴费", false}, {"Text4", "当年缴费月数", false},     {"Text2", "养老当年帐户总额", false},
    {"Text3", "养老当年帐户个人", false}, {"t_dwgjj", "单位公积金", false}, {"t_grgjj", "个人公积金", false},
};
const BoxDesign kBackPayments[] = {
    {"bjdwyl", "养老单位补缴", true}, {"bjdwel", "医疗单位补缴", true}, {"bjdwsy", "失业单位补缴", true},
    {"bjgryl", "养老个人补缴", true}, {"bjgrel", "医疗个人补缴", true}, {"bjgrsy", "失业个人补缴", true},
};

// The unit code and the staff number; every other box typed into holds an amount.
bool isKeyBox(const char *name)
{
    return qstrcmp(name, "Textdwbm") == 0 || qstrcmp(name, "Text1") == 0;
}

// The boxes whose typed amounts the save stores, in the order the user fills them.
const char *const kTypedAmounts[] = {"newjs", "newjsgjj", "bjdwyl", "bjdwel", "bjdwsy", "bjgryl", "bjgrel", "bjgrsy"};

// Boxes of the figures, in the order of AdjustmentFigures' members.
const char *const kFigureBoxes[] = {"newjs",  "Text7",  "Text8",  "Text9",  "Text10", "t_dwgjj", "t_grgjj", "bjdwyl",
                                    "bjdwel", "bjdwsy", "bjgryl", "bjgrel", "bjgrsy", "Text4",  "Text2",   "Text3"};

// Returns the member in the same position as kFigureBoxes. Both lists hold 16 entries, so i must
// be 0 to 15; for example, i = 5 gives t_dwgjj.
QString *figure(AdjustmentFigures &f, int i)
{
    QString *members[] = {&f.newjs,  &f.Text7,  &f.Text8,  &f.Text9,  &f.Text10, &f.t_dwgjj, &f.t_grgjj, &f.bjdwyl,
                          &f.bjdwel, &f.bjdwsy, &f.bjgryl, &f.bjgrel, &f.bjgrsy, &f.Text4,  &f.Text2,   &f.Text3};
    return members[i];
}

} // namespace

// Each box is registered under its own name, which the rest of the class uses to reach it.
QLineEdit *jstz::add(const char *name, bool typed)
{
    QLineEdit *b = box(this, QString::fromLatin1(name));
    if (!typed)
        displayOnly(b);
    m_boxes.insert(QString::fromLatin1(name), b);
    return b;
}

jstz::jstz() : TasDialog(QStringLiteral("jstz"))
{
    setWindowTitle(QStringLiteral("个人基数调整"));
    resize(760, 560);

    // Lays out n boxes, columns per row, each label in an even column and its box in the next. For
    // example, js, i = 4 with 3 columns, takes row 1, label column 2, box column 3.
    auto fill = [this](QWidget *parent, QGridLayout *grid, const BoxDesign *design, int n, int columns) {
        for (int i = 0; i < n; ++i) {
            QLineEdit *b = add(design[i].name, design[i].typed);
            if (design[i].typed && !isKeyBox(design[i].name))
                amountBox(b, QString::fromUtf8(design[i].caption));
            b->setParent(parent);
            const int row = i / columns, col = (i % columns) * 2;
            grid->addWidget(label(parent, QStringLiteral("Label_") + b->objectName(), QString::fromUtf8(design[i].caption)),
                            row, col);
            grid->addWidget(b, row, col + 1);
        }
    };
    auto *employee = new QGridLayout;
    fill(this, employee, kEmployee, int(std::size(kEmployee)), 3);
    // These boxes stay out of every layout. They only carry the employee's values from the
    // look-up.
    for (const char *hidden : {"oylgr", "oelgr", "osygr"})
        add(hidden, false)->hide();
    QGroupBox *amounts = frame(this, QStringLiteral("Frame1"), QStringLiteral("调整后个人缴费"));
    auto *amountGrid = new QGridLayout(amounts);
    fill(amounts, amountGrid, kAmounts, int(std::size(kAmounts)), 3);
    QGroupBox *back = frame(this, QStringLiteral("Frame2"), QStringLiteral("调整后当年补缴"));
    auto *backGrid = new QGridLayout(back);
    fill(back, backGrid, kBackPayments, int(std::size(kBackPayments)), 3);

    // The named pointers can be taken only after fill has created and registered the boxes.
    Textdwbm = m_boxes.value("Textdwbm");
    Textdwmc = m_boxes.value("Textdwmc");
    Text1 = m_boxes.value("Text1");
    keyBox(Textdwbm);
    keyBox(Text1);
    newjs = m_boxes.value("newjs");
    newjsgjj = m_boxes.value("newjsgjj");

    LAB_NY = label(this, QStringLiteral("LAB_NY"), QString());
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("确认"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LAB_NY);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto *main = new QVBoxLayout(this);
    main->addWidget(title(this, QStringLiteral("Label_title"), QStringLiteral("职工个人缴费基数调整")), 0, Qt::AlignHCenter);
    main->addLayout(employee);
    main->addWidget(amounts);
    main->addWidget(back);
    main->addStretch();
    main->addLayout(buttons);

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onEnter(Text1, [this] { Text1_KeyPress(); });
    onEnter(newjs, [this] { newjs_KeyPress(); });
    onEnter(newjsgjj, [this] { newjsgjj_KeyPress(); });
    const char *chain[] = {"bjdwyl", "bjdwel", "bjdwsy", "bjgryl", "bjgrel", "bjgrsy"};
    // Enter walks the six back-payment boxes in order, then the last one moves to Command1.
    for (int i = 0; i + 1 < 6; ++i)
        enterMovesTo(m_boxes.value(chain[i]), m_boxes.value(chain[i + 1]));
    enterMovesTo(m_boxes.value("bjgrsy"), Command1);

    // A changed key no longer names the employee looked up; a changed base makes the
    // computed figures stale until Enter computes them again.
    withdrawOnEdit({Textdwbm, Text1}, [this] { forgetPerson(); });
    withdrawOnEdit({newjs, newjsgjj}, [this] {
        m_baseComputed = false;
        Command1->setEnabled(false);
    });
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void jstz::resetForm()
{
    // Every registered box is cleared, the hidden ones included.
    for (QLineEdit *b : std::as_const(m_boxes))
        b->clear();
    forgetPerson();
    Textdwbm->setFocus();
}

void jstz::Form_Load()
{
    // The parameters are emptied before the read, so a failed read leaves none and newjs_KeyPress
    // shows the parameter message.
    m_params.reset();
    guarded(this, [this] { m_params = readAdjustmentParameters(g_conn()); });
    m_period = loadPeriod(this);
    // Without a period, the label stays empty.
    LAB_NY->setText(m_period.isEmpty() ? QString() : periodCaption(m_period));
}

void jstz::forgetPerson()
{
    m_employee.reset();
    m_baseComputed = false;
    Command1->setEnabled(false);
}

void jstz::clearComputed()
{
    // newjs is one of the figures but holds the typed base, so it is kept.
    for (const char *name : kFigureBoxes)
        if (qstrcmp(name, "newjs") != 0)
            m_boxes.value(name)->clear();
}

void jstz::Textdwbm_KeyPress()
{
    guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Text1); });
}

void jstz::Text1_KeyPress()
{
    AdjustedFound f;
    if (!guarded(this, [&] { f = findAdjustedEmployee(g_conn(), Text1->text(), Textdwbm->text()); }))
        return;
    // Zero or several rows both drop any earlier employee, each with its own notice.
    if (f.rows != 1) {
        forgetPerson();
        if (f.rows == 0)
            notice(this, QStringLiteral("此工号人员不存在！"), QStringLiteral("查找...."));
        else
            notice(this, QStringLiteral("此工号人员不止一个，请重新输入！"), kTitle);
        Text1->setFocus(Qt::TabFocusReason);
        return;
    }
    const AdjustedEmployee &e = f.employee;
    // Finding the employee drops the earlier one first, so Command1 stays disabled until Enter in
    // newjsgjj.
    forgetPerson();
    clearComputed(); // figures of an earlier employee are never saved for this one
    // newjs and newjsgjj start at the current bases, pjgz and gjjpjgz, so Enter without an edit
    // computes with the unchanged bases.
    const std::pair<const char *, const QString *> shown[] = {
        {"xm", &e.xm},       {"js", &e.pjgz},     {"ys", &e.dnjfy},       {"ylze", &e.dnjfze},
        {"ylgr", &e.dngrjf}, {"oylgr", &e.yld},   {"oelgr", &e.eld},      {"osygr", &e.SYD},
        {"jsgjj", &e.gjjpjgz}, {"newjs", &e.pjgz}, {"newjsgjj", &e.gjjpjgz}};
    for (auto [name, value] : shown)
        m_boxes.value(name)->setText(*value);
    m_employee = e;
    // The staff number and unit come from the boxes as queried and are what the save keys on.
    m_gh = Text1->text();
    m_dwbm = Textdwbm->text();
    newjs->setFocus(Qt::TabFocusReason);
}

void jstz::showFigures(const AdjustmentFigures &f)
{
    // figure needs a modifiable object, so the figures are read from a copy.
    AdjustmentFigures copy = f;
    for (int i = 0; i < int(std::size(kFigureBoxes)); ++i)
        m_boxes.value(kFigureBoxes[i])->setText(*figure(copy, i));
}

AdjustmentFigures jstz::figuresFromBoxes() const
{
    AdjustmentFigures f;
    for (int i = 0; i < int(std::size(kFigureBoxes)); ++i)
        *figure(f, i) = m_boxes.value(kFigureBoxes[i])->text();
    return f;
}

void jstz::newjs_KeyPress()
{
    // Without an employee the key does nothing. Only missing parameters get a message.
    if (!m_params || !m_employee) {
        if (!m_params)
            parameterMessage(this, QStringLiteral("参数不全，不能计算调整数据！"));
        return;
    }
    if (!typedAmountsOk(this, {newjs}, kTitle, Refused::NotComputed))
        return;
    showFigures(computeAdjustment(*m_params, *m_employee, newjs->text(), newjsgjj->text()));
    m_baseComputed = true;
    newjsgjj->setFocus(Qt::TabFocusReason);
}

void jstz::newjsgjj_KeyPress()
{
    if (!m_params || !m_employee)
        return;
    if (!typedAmountsOk(this, {newjs, newjsgjj}, kTitle, Refused::NotComputed))
        return;
    // A base edit clears m_baseComputed. Enter in newjsgjj after editing newjs, but without Enter
    // there, first computes all the figures here.
    if (!m_baseComputed) {
        showFigures(computeAdjustment(*m_params, *m_employee, newjs->text(), newjsgjj->text()));
        m_baseComputed = true;
    }
    // adjustFund works on the figures as shown, and only its two fund amounts are written back.
    AdjustmentFigures f = figuresFromBoxes();
    adjustFund(*m_params, newjsgjj->text(), &f);
    m_boxes.value("t_dwgjj")->setText(f.t_dwgjj);
    m_boxes.value("t_grgjj")->setText(f.t_grgjj);
    Command1->setEnabled(true);
    m_boxes.value("bjdwyl")->setFocus(Qt::TabFocusReason);
}

void jstz::Command1_Click()
{
    // An employee and figures computed from the current bases are both required.
    if (!m_employee || !m_baseComputed)
        return;
    QList<QLineEdit *> typed;
    for (const char *name : kTypedAmounts)
        typed << m_boxes.value(name);
    if (!typedAmountsOk(this, typed, kTitle))
        return;
    AdjustmentSave s;
    s.rid = m_employee->rid;
    s.gh = m_gh;
    s.dwbm = m_dwbm;
    s.xm = m_boxes.value("xm")->text();
    s.period = m_period;
    s.newjsgjj = newjsgjj->text();
    // The saved figures are what the boxes show, including the back-payment amounts typed after
    // the computation.
    s.figures = figuresFromBoxes();
    SaveOutcome outcome = SaveOutcome::Saved;
    if (!guarded(this, [&] { outcome = saveAdjustment(g_conn(), s); }))
        return;
    if (outcome != SaveOutcome::Saved) {
        forgetPerson();
        refusalMessage(this, outcome);
        return;
    }
    notice(this, QStringLiteral("调整数据已保存！"), kTitle);
    // The unit boxes are left as they are, so the next employee of the same unit needs only a new
    // staff number.
    for (const char *name : {"Text1", "xm", "js", "ys", "ylze", "ylgr", "newjs", "newjsgjj"})
        m_boxes.value(name)->clear();
    clearComputed();
    forgetPerson();
    inputSaved();
    Text1->setFocus(Qt::TabFocusReason);
}

} // namespace tas
