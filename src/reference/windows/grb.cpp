/*
 * Builds the employee correction window and drives it as a chain of Enter presses. The unit code
 * is looked up first, then the staff number within that unit. A staff number that matches exactly
 * one employee fills boxes 1 to 16 and the three insurance ticks from the stored row, enables
 * boxes 2 to 11 and settles m_lookup in edit mode. Saving copies the boxes onto m_person, checks
 * the formatted boxes and the amounts, and writes the record. Continue then clears the boxes so
 * another staff number can be typed.
 */
#include "reference/windows/grb.h"

#include "core/numbers.h"
#include "db/db.h"
#include "reference/units.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

// The caption of most notices in this window. The not-found notice on the staff number uses a
// caption of its own.
const QString kTitle = QStringLiteral("提示：");

} // namespace

grb::grb() : TasDialog(QStringLiteral("grb"))
{
    setWindowTitle(QStringLiteral("个人基本信息修改"));
    resize(640, 520);

    // design is indexed like Text: entry i gives the label and length of box i. Entry 0 is unused,
    // and entry 13 has no label because Text13 is placed apart as a display-only box.
    struct BoxDesign { const char *label; int maxLength; };
    const BoxDesign design[17] = {
        {nullptr, 0},          {"工号", 0},        {"姓名", 0},         {"参加工作年月", 6},  {"92年底前工龄", 4},
        {"身份证号", 18},      {"累计缴费月", 0},  {"累计缴费总额", 0}, {"累计个人缴费", 0},  {"当年缴费月", 0},
        {"当年缴费总额", 0},   {"当年个人缴费", 0}, {"部门", 2},        {nullptr, 0},         {"联系电话", 20},
        {"联系地址", 30},      {"邮政编码", 6},
    };

    auto *grid = new QGridLayout;
    m_unit = std::make_unique<UnitCodePair>(this, reference::unitName);
    Textdwbm = m_unit->code();
    Textdwmc = m_unit->name();
    addFields(grid, this,
              {{&Textdwbm, "Textdwbm", "单位编码", "Label_dwbm"}, {&Textdwmc, "Textdwmc", "单位名称", "Label_dwmc"}},
              {.row = 0, .perRow = 2});

    // field(i) turns design entry i into a Field naming box Text<i> and label Label<i>. For
    // example, field(5) gives Text5, Label5 and a length of 18.
    auto field = [&](int i) {
        return Field{&Text[i], QStringLiteral("Text%1").arg(i), QString::fromUtf8(design[i].label),
                     QStringLiteral("Label%1").arg(i), design[i].maxLength};
    };
    // Personal and counter boxes in two columns.
    QList<Field> personal;
    for (int i = 1; i <= 11; ++i)
        personal << field(i);
    // At two per row, boxes 1 to 11 fill rows 1 to 6, which is why the check boxes go in row 7.
    addFields(grid, this, personal, {.row = 1, .perRow = 2});
    // Periods and years of service are numbers; the counters and amounts are checked
    // at the save.
    for (int i : {3, 4})
        numberBox(Text[i]);
    idNumberBox(Text[5]); // the ID number: the key the queries and the new persons' check find
    for (int i = 6; i <= 11; ++i)
        amountBox(Text[i], QString::fromUtf8(design[i].label));
    // The months contributed so far: whole months of a working life.
    monthsBox(Text[6], QString::fromUtf8(design[6].label), kMostMonthsSoFar);

    Check1 = new QCheckBox(QStringLiteral("养老个人缴费"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("医疗个人缴费"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check3 = new QCheckBox(QStringLiteral("失业个人缴费"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(Check1);
    checks->addWidget(Check2);
    checks->addWidget(Check3);
    grid->addLayout(checks, 7, 0, 1, 4);

    addFields(grid, this, {field(12)}, {.row = 8});
    // Text13 shows the department name for the code in Text12. It is filled from the database, not
    // typed, and has no design entry.
    Text[13] = box(this, QStringLiteral("Text13"));
    displayOnly(Text[13]);
    grid->addWidget(Text[13], 8, 2, 1, 2);
    // The phone, address and post code boxes each stretch over three columns.
    addFields(grid, this, {field(14), field(15), field(16)}, {.row = 9, .boxSpan = 3});

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("保存"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("继续"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);

    // Enter chain.
    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    // Enter in the staff number box runs the look-up that fills the rest of the form.
    onEnter(Text[1], [this] { Text1_KeyPress(); });
    enterMovesTo(Text[2], Text[3]);
    // Boxes 3 to 5 keep the focus until fieldProblem accepts their text. The save checks them
    // again.
    onEnter(Text[3], [this] { checkedMoveOn(Text[3], reference::EmployeeField::StartOfWork, Text[4]); });
    onEnter(Text[4], [this] { checkedMoveOn(Text[4], reference::EmployeeField::Service92, Text[5]); });
    onEnter(Text[5], [this] { checkedMoveOn(Text[5], reference::EmployeeField::IdentityNumber, Text[6]); });
    for (int i = 6; i <= 10; ++i)
        enterMovesTo(Text[i], Text[i + 1]);
    enterMovesTo(Text[11], Check1);
    // Each check box passes the focus on after a click or after any key. The chain ends at the
    // department code.
    const std::pair<QCheckBox *, QWidget *> checkChain[] = {{Check1, Check2}, {Check2, Check3}, {Check3, Text[12]}};
    for (auto [check, next] : checkChain) {
        anyKeyMovesTo(check, next);
        connect(check, &QCheckBox::clicked, this, guardedSlot(this, [next] { next->setFocus(Qt::TabFocusReason); }));
    }
    onEnter(Text[12], [this] { Text12_KeyPress(); });
    enterMovesTo(Text[14], Text[15]);
    enterMovesTo(Text[15], Text[16]);
    onEnter(Text[16], [this] { Text16_KeyPress(); });

    // A changed key no longer names the employee that was looked up: saving waits for
    // the next look-up.
    m_lookup = std::make_unique<KeyLookup>(QList<QLineEdit *>{Textdwbm, Text[1]}, Command1);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command3, &QPushButton::clicked, this, guardedSlot(this, [this] { Command3_Click(); }));
    exitButton(Command2);
}

// Opening empties every box and tick, locks boxes 2 to 11 until a look-up finds one employee,
// drops the remembered person and keeps Continue off until a save is tried.
void grb::resetForm()
{
    Textdwbm->clear();
    Textdwmc->clear();
    for (int i = 1; i <= 16; ++i)
        Text[i]->clear();
    for (QCheckBox *c : {Check1, Check2, Check3})
        c->setChecked(false);
    text_disable();
    forgetPerson();
    Command3->setEnabled(false);
    Textdwbm->setFocus();
}

void grb::forgetPerson()
{
    m_lookup->forget();
}

void grb::text_disable()
{
    // Only boxes 2 to 11 are locked and unlocked. Boxes 12 to 16 stay editable throughout.
    for (int i = 2; i <= 11; ++i)
        Text[i]->setEnabled(false);
}

void grb::text_enable()
{
    for (int i = 2; i <= 11; ++i)
        Text[i]->setEnabled(true);
}

void grb::Textdwbm_KeyPress()
{
    m_unit->lookUp(Text[1]);
}

void grb::Text1_KeyPress()
{
    // The search uses the staff number and the unit code together. f.rows counts the matches, so
    // the branches below handle none, several and exactly one.
    reference::EmployeeFound f = reference::findEmployee(g_conn(), Text[1]->text(), Textdwbm->text());
    if (f.rows == 0) {
        notice(this, QStringLiteral("此工号人员不存在！"), QStringLiteral("查找...."));
        text_disable();
        forgetPerson();
        Text[1]->setFocus(Qt::TabFocusReason);
        // At most the first nine characters are selected. For example, for a 12-character entry
        // characters 0 to 8 are selected, so typing replaces them.
        Text[1]->setSelection(0, qMin(9, int(Text[1]->text().size())));
        return;
    }
    // With several matches the boxes keep what they showed, but the remembered person is dropped,
    // so a save needs another look-up.
    if (f.rows > 1) {
        notice(this, QStringLiteral("此工号人员不止一个，请重新输入！"), kTitle);
        forgetPerson();
        return;
    }
    text_enable();
    showPerson(f.record);
    // What the boxes and check boxes show now is the stored row: a change of it (a tick
    // taken off) is the user's input from here on.
    inputSaved();
    // m_person keeps the whole stored row. recordFromBoxes starts from it, so fields without a box
    // are written back as they were.
    m_person = f.record;
    m_lookup->settle(KeyLookup::Mode::Edit);
    Text[2]->setFocus(Qt::TabFocusReason);
}

void grb::showPerson(const reference::EmployeeRecord &r)
{
    // values is laid out like Text. Its null entries skip box 0 and box 13, which shows a
    // department name rather than a field. The ID number is cut to 18 characters, the box's
    // length.
    const QString *values[17] = {nullptr,   &r.gh,     &r.xm,     &r.CJGZNY, &r.gl92, &r.sfzh,  &r.LJJFY,
                                 &r.LJJFZE, &r.LJGRJF, &r.dnjfy, &r.dnjfze, &r.dngrjf, &r.bm,  nullptr,
                                 &r.lxdh,   &r.lxdz,   &r.yzbm};
    for (int i = 1; i <= 16; ++i)
        if (values[i])
            Text[i]->setText(i == 5 ? values[i]->left(18) : *values[i]);
    Check1->setChecked(r.Y);
    Check2->setChecked(r.e);
    Check3->setChecked(r.s);
    // Selecting both characters of the department code lets typing replace it.
    Text[12]->setSelection(0, 2);
    // value_or leaves Text13 empty when no name is found for the code.
    Text[13]->setText(reference::departmentText(g_conn(), Text[12]->text()).value_or(QString()));
}

void grb::checkedMoveOn(QLineEdit *box, reference::EmployeeField field, QWidget *next)
{
    // fieldProblem returns a message only when it refuses the text, and the focus then stays in
    // the box.
    if (auto problem = reference::fieldProblem(field, box->text())) {
        notice(this, *problem, kTitle);
        box->setFocus(Qt::TabFocusReason);
        return;
    }
    next->setFocus(Qt::TabFocusReason);
}

// An empty code becomes 00. A code of any length but 2 leaves the focus in the box and Text13 as
// it was. A two-character code with no department shows 无 and is reset to 00.
void grb::Text12_KeyPress()
{
    QString code = Text[12]->text().trimmed();
    if (code.isEmpty()) {
        Text[12]->setText(QStringLiteral("00"));
        code = QStringLiteral("00");
    }
    if (code.size() != 2)
        return;
    if (auto text = reference::departmentText(g_conn(), code.left(2).trimmed())) {
        Text[13]->setText(*text);
    } else {
        Text[13]->setText(QStringLiteral("无"));
        Text[12]->setText(QStringLiteral("00"));
    }
    Text[14]->setFocus(Qt::TabFocusReason);
}

void grb::Text16_KeyPress()
{
    // Save takes the focus only while it is enabled. Otherwise Enter returns to the staff number
    // to start a look-up.
    if (Command1->isEnabled())
        Command1->setFocus(Qt::TabFocusReason);
    else
        Text[1]->setFocus(Qt::TabFocusReason);
}

reference::EmployeeRecord grb::recordFromBoxes() const
{
    // Starting from m_person keeps the fields that have no box, such as its key, as looked up.
    reference::EmployeeRecord r = m_person;
    QString *targets[17] = {nullptr,   &r.gh,     &r.xm,     &r.CJGZNY, &r.gl92, &r.sfzh,  &r.LJJFY,
                            &r.LJJFZE, &r.LJGRJF, &r.dnjfy, &r.dnjfze, &r.dngrjf, &r.bm,  nullptr,
                            &r.lxdh,   &r.lxdz,   &r.yzbm};
    for (int i = 1; i <= 16; ++i)
        if (targets[i])
            *targets[i] = i >= 6 && i <= 11 ? storedAmountText(Text[i]) : Text[i]->text();
    r.Y = Check1->isChecked();
    r.e = Check2->isChecked();
    r.s = Check3->isChecked();
    return r;
}

void grb::Command1_Click()
{
    bool saved = false;
    if (m_lookup->ready()) {
        reference::EmployeeRecord r = recordFromBoxes();
        // The formatted boxes are checked again: a box may have been changed without Enter.
        if (auto problem = reference::recordProblem(r)) {
            // recordProblem names the field it refused. Any field other than the start of work or
            // Service92 is shown in the ID number box.
            QLineEdit *box = problem->field == reference::EmployeeField::StartOfWork ? Text[3]
                             : problem->field == reference::EmployeeField::Service92 ? Text[4]
                                                                           : Text[5];
            notice(this, problem->notice, kTitle);
            box->setFocus(Qt::TabFocusReason);
            return;
        }
        // The six counter and amount boxes are checked as typed. A refusal returns before anything
        // is written.
        if (!typedAmountsOk(this, {Text[6], Text[7], Text[8], Text[9], Text[10], Text[11]}, kTitle))
            return;
        // saved stays false when m_lookup is not ready, and then the error notice below is shown.
        saved = reference::saveEmployee(g_conn(), r) == reference::EmployeeSaved::Saved;
    }
    if (saved) {
        notice(this, QStringLiteral("该人员基本信息已修改 ！"), kTitle);
        // After a save, the stored values count as the saved state, as they do after a look-up.
        inputSaved();
    } else
        notice(this, QStringLiteral("保存时发现错误！请核准输入数据是否正确无误？"), kTitle);
    // After any save attempt, the person is dropped and Continue takes the focus. The next save
    // therefore needs a new look-up.
    forgetPerson();
    Command3->setEnabled(true);
    Command3->setFocus(Qt::TabFocusReason);
}

void grb::Command3_Click()
{
    // Continue clears boxes 1 to 16 only. The unit code, the ticks and which boxes are enabled all
    // stay as they were.
    for (int i = 1; i <= 16; ++i)
        Text[i]->clear();
    Text[1]->setFocus(Qt::TabFocusReason);
}

} // namespace tas
