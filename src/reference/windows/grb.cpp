#include "reference/windows/grb.h"

#include "ui/form_controls.h"
#include "reference/windows/unit_controls.h"
#include "db/db.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

const QString kTitle = QStringLiteral("提示：");

} // namespace

grb::grb() : TasDialog(QStringLiteral("grb"))
{
    setWindowTitle(QStringLiteral("个人基本信息修改"));
    resize(640, 520);

    struct BoxDesign { const char *label; int maxLength; };
    const BoxDesign design[17] = {
        {nullptr, 0},          {"工号", 0},        {"姓名", 0},         {"参加工作年月", 6},  {"92年底前工龄", 4},
        {"身份证号", 18},      {"累计缴费月", 0},  {"累计缴费总额", 0}, {"累计个人缴费", 0},  {"当年缴费月", 0},
        {"当年缴费总额", 0},   {"当年个人缴费", 0}, {"部门", 2},        {nullptr, 0},         {"联系电话", 20},
        {"联系地址", 30},      {"邮政编码", 6},
    };

    auto *grid = new QGridLayout;
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
    displayOnly(Textdwmc);
    grid->addWidget(label(this, QStringLiteral("Label_dwbm"), QStringLiteral("单位编码")), 0, 0);
    grid->addWidget(Textdwbm, 0, 1);
    grid->addWidget(label(this, QStringLiteral("Label_dwmc"), QStringLiteral("单位名称")), 0, 2);
    grid->addWidget(Textdwmc, 0, 3);

    for (int i = 1; i <= 16; ++i)
        Text[i] = box(this, QStringLiteral("Text%1").arg(i), design[i].maxLength);
    displayOnly(Text[13]);
    // Periods, years of service and the counters are numbers.
    for (int i : {3, 4, 6, 7, 8, 9, 10, 11})
        numberBox(Text[i]);

    // Personal and counter boxes in two columns.
    for (int i = 1; i <= 11; ++i) {
        int row = 1 + (i - 1) / 2, col = ((i - 1) % 2) * 2;
        grid->addWidget(label(this, QStringLiteral("Label%1").arg(i), QString::fromUtf8(design[i].label)), row, col);
        grid->addWidget(Text[i], row, col + 1);
    }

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

    grid->addWidget(label(this, QStringLiteral("Label12"), QStringLiteral("部门")), 8, 0);
    grid->addWidget(Text[12], 8, 1);
    grid->addWidget(Text[13], 8, 2, 1, 2);
    for (int i = 14; i <= 16; ++i) {
        grid->addWidget(label(this, QStringLiteral("Label%1").arg(i), QString::fromUtf8(design[i].label)), 9 + i - 14, 0);
        grid->addWidget(Text[i], 9 + i - 14, 1, 1, 3);
    }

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
    onEnter(Text[1], [this] { Text1_KeyPress(); });
    enterMovesTo(Text[2], Text[3]);
    onEnter(Text[3], [this] { checkedMoveOn(Text[3], EmployeeField::StartOfWork, Text[4]); });
    onEnter(Text[4], [this] { checkedMoveOn(Text[4], EmployeeField::Service92, Text[5]); });
    onEnter(Text[5], [this] { checkedMoveOn(Text[5], EmployeeField::IdentityNumber, Text[6]); });
    for (int i = 6; i <= 10; ++i)
        enterMovesTo(Text[i], Text[i + 1]);
    enterMovesTo(Text[11], Check1);
    const std::pair<QCheckBox *, QWidget *> checkChain[] = {{Check1, Check2}, {Check2, Check3}, {Check3, Text[12]}};
    for (auto [check, next] : checkChain) {
        anyKeyMovesTo(check, next);
        connect(check, &QCheckBox::clicked, this, [next] { next->setFocus(Qt::TabFocusReason); });
    }
    onEnter(Text[12], [this] { Text12_KeyPress(); });
    enterMovesTo(Text[14], Text[15]);
    enterMovesTo(Text[15], Text[16]);
    onEnter(Text[16], [this] { Text16_KeyPress(); });

    // A changed key no longer names the employee that was looked up: saving waits for
    // the next look-up.
    for (QLineEdit *key : {Textdwbm, Text[1]})
        connect(key, &QLineEdit::textChanged, this, [this] {
            if (!m_showing)
                forgetPerson();
        });

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    exitButton(Command2);
}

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
    m_lookedUp.reset();
    Command1->setEnabled(false);
}

void grb::text_disable()
{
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
    dwbm_lookup(Textdwbm, Textdwmc, Text[1]);
}

void grb::Text1_KeyPress()
{
    EmployeeFound f = findEmployee(g_conn(), Text[1]->text(), Textdwbm->text());
    if (f.rows == 0) {
        notice(this, QStringLiteral("此工号人员不存在！"), QStringLiteral("查找...."));
        text_disable();
        forgetPerson();
        Text[1]->setFocus(Qt::TabFocusReason);
        Text[1]->setSelection(0, qMin(9, int(Text[1]->text().size())));
        return;
    }
    if (f.rows > 1) {
        notice(this, QStringLiteral("此工号人员不止一个，请重新输入！"), kTitle);
        forgetPerson();
        return;
    }
    text_enable();
    showPerson(f.record);
    m_lookedUp = f.record;
    Command1->setEnabled(true);
    Text[2]->setFocus(Qt::TabFocusReason);
}

void grb::showPerson(const EmployeeRecord &r)
{
    m_showing = true;
    const QString *values[17] = {nullptr,   &r.gh,     &r.xm,     &r.CJGZNY, &r.gl92, &r.sfzh,  &r.LJJFY,
                                 &r.LJJFZE, &r.LJGRJF, &r.dnjfy, &r.dnjfze, &r.dngrjf, &r.bm,  nullptr,
                                 &r.lxdh,   &r.lxdz,   &r.yzbm};
    for (int i = 1; i <= 16; ++i)
        if (values[i])
            Text[i]->setText(i == 5 ? values[i]->left(18) : *values[i]);
    Check1->setChecked(r.Y);
    Check2->setChecked(r.e);
    Check3->setChecked(r.s);
    Text[12]->setSelection(0, 2);
    Text[13]->setText(departmentText(g_conn(), Text[12]->text()).value_or(QString()));
    m_showing = false;
}

void grb::checkedMoveOn(QLineEdit *box, EmployeeField field, QWidget *next)
{
    if (auto problem = fieldProblem(field, box->text())) {
        notice(this, *problem, kTitle);
        box->setFocus(Qt::TabFocusReason);
        return;
    }
    next->setFocus(Qt::TabFocusReason);
}

void grb::Text12_KeyPress()
{
    QString code = Text[12]->text().trimmed();
    if (code.isEmpty()) {
        Text[12]->setText(QStringLiteral("00"));
        code = QStringLiteral("00");
    }
    if (code.size() != 2)
        return;
    if (auto text = departmentText(g_conn(), code.left(2).trimmed())) {
        Text[13]->setText(*text);
    } else {
        Text[13]->setText(QStringLiteral("无"));
        Text[12]->setText(QStringLiteral("00"));
    }
    Text[14]->setFocus(Qt::TabFocusReason);
}

void grb::Text16_KeyPress()
{
    if (Command1->isEnabled())
        Command1->setFocus(Qt::TabFocusReason);
    else
        Text[1]->setFocus(Qt::TabFocusReason);
}

EmployeeRecord grb::recordFromBoxes() const
{
    EmployeeRecord r = *m_lookedUp;
    QString *targets[17] = {nullptr,   &r.gh,     &r.xm,     &r.CJGZNY, &r.gl92, &r.sfzh,  &r.LJJFY,
                            &r.LJJFZE, &r.LJGRJF, &r.dnjfy, &r.dnjfze, &r.dngrjf, &r.bm,  nullptr,
                            &r.lxdh,   &r.lxdz,   &r.yzbm};
    for (int i = 1; i <= 16; ++i)
        if (targets[i])
            *targets[i] = Text[i]->text();
    r.Y = Check1->isChecked();
    r.e = Check2->isChecked();
    r.s = Check3->isChecked();
    return r;
}

void grb::Command1_Click()
{
    bool saved = false;
    if (m_lookedUp) {
        EmployeeRecord r = recordFromBoxes();
        // The formatted boxes are checked again: a box may have been changed without Enter.
        if (auto problem = recordProblem(r)) {
            QLineEdit *box = problem->field == EmployeeField::StartOfWork ? Text[3]
                             : problem->field == EmployeeField::Service92 ? Text[4]
                                                                           : Text[5];
            notice(this, problem->notice, kTitle);
            box->setFocus(Qt::TabFocusReason);
            return;
        }
        try {
            saved = saveEmployee(g_conn(), r);
        } catch (const DbError &) {
            saved = false;
        }
    }
    if (saved)
        notice(this, QStringLiteral("该人员基本信息已修改 ！"), kTitle);
    else
        notice(this, QStringLiteral("保存时发现错误！请核准输入数据是否正确无误？"), kTitle);
    forgetPerson();
    Command3->setEnabled(true);
    Command3->setFocus(Qt::TabFocusReason);
}

void grb::Command3_Click()
{
    for (int i = 1; i <= 16; ++i)
        Text[i]->clear();
    Text[1]->setFocus(Qt::TabFocusReason);
}

} // namespace tas
