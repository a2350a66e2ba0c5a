#include "reference/windows/csb.h"

#include "core/globals.h"
#include "ui/busy.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"
#include "ui/step_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace tas {

using namespace controls;

namespace {

const QString kTitle = QStringLiteral("提示信息");
// The parameter window pages through positions 0 to 18: the table holds 19 rows.
constexpr int kLastPosition = 18;

} // namespace

csb::csb() : TasDialog(QStringLiteral("csb"))
{
    setWindowTitle(QStringLiteral("参数表"));
    Label2 = title(this, QStringLiteral("Label2"), QStringLiteral("基本参数表修改"));
    Label2->setToolTip(QStringLiteral("基本参数修改，涉及个人养老、医疗、失业的缴费率，单位养老、医疗、失业的统筹率，"
                                      "一般在社会保险年度开始时进行。"));

    auto *grid = new QGridLayout;
    const char *captions[3] = {"参数名", "参数说明", "参数值"};
    QList<Field> fields;
    for (int i = 0; i < 3; ++i)
        fields << Field{.box = &Text1[i], .name = element("Text1", i), .caption = QString::fromUtf8(captions[i]),
                        .labelName = element("Label1", i), .label = &Label1[i]};
    addFields(grid, this, fields);
    for (QWidget *w : {static_cast<QWidget *>(Label1[0]), static_cast<QWidget *>(Text1[0])})
        w->setToolTip(QStringLiteral("参数名不可更改"));
    displayOnly(Text1[0]);

    // The bar is a Tab stop: the arrow, Page, Home and End keys step through the
    // parameters.
    HScroll1 = new StepBar(this, QStringLiteral("HScroll1"));
    HScroll1->setRange(0, kLastPosition);
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("前一个"));
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("下一个"));
    auto *scroll = new QHBoxLayout;
    scroll->addWidget(Label3);
    scroll->addWidget(HScroll1, 1);
    scroll->addWidget(Label4);

    const QString buttons[3] = {QStringLiteral("保存"), QStringLiteral("取消"), QStringLiteral("退出")};
    auto *row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Command1[i] = button(this, element("Command1", i), buttons[i]);
        row->addWidget(Command1[i]);
    }

    auto *main = new QVBoxLayout(this);
    main->addWidget(Label2, 0, Qt::AlignHCenter);
    main->addLayout(grid);
    main->addLayout(scroll);
    main->addLayout(row);
    resize(460, 260);

    connect(HScroll1, &QScrollBar::valueChanged, this, guardedSlot(this, &csb::HScroll1_Change));
    onEnter(Text1[1], [this] { Text1_KeyPress(1); });
    onEnter(Text1[2], [this] { Text1_KeyPress(2); });
    // Only a move of the focus from another control counts: the focus coming back
    // when a message box closes must not take a refused or unconfirmed text as the
    // box's starting text.
    onFocusArrived(Text1[1], [this] { old = Text1[1]->text(); });
    onFocusArrived(Text1[2], [this] { m_valueAtFocus = Text1[2]->text(); });
    connect(Command1[0], &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(0); }));
    connect(Command1[1], &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(1); }));
    exitButton(Command1[2]);
}

void csb::resetForm()
{
    for (QLineEdit *e : Text1)
        e->clear();
    const QSignalBlocker block(HScroll1);
    HScroll1->setValue(0);
    csb_rec = 0;
    m_rows.clear();
    setEditable(false);
}

void csb::Form_Load()
{
    ischange = 0;
    m_recomputePending = false;
    t_cont1 = 0;
    t_cont2 = 0;
    HScroll1->setMaximum(kLastPosition);
    m_refused = !isAdministrator();
    if (m_refused) {
        warning(this, QStringLiteral("只有系统管理员才能修改参数表！"), kTitle);
        // The window closes as soon as it is on screen, without the exit's work.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    Form_Activate();
}

void csb::Form_Activate()
{
    try {
        const reference::MonthRecordCounts counts = reference::monthRecordCounts(g_conn());
        t_cont1 = counts.changes;
        t_cont2 = counts.backPayments;
        if (t_cont1 + t_cont2 > 0)
            warning(this, QStringLiteral("本月已有变更或补缴，要修改参数必须删除变更和补缴！"), kTitle);
        m_rows = reference::readParameters(g_conn());
    } catch (const DbError &e) {
        logFailure(e);
        m_rows.clear();
        warning(this, e.message(), kTitle);
    }
    setEditable(t_cont1 + t_cont2 == 0 && !m_rows.isEmpty());
    // A table with fewer rows than positions shows only the rows it has.
    {
        const QSignalBlocker block(HScroll1);
        HScroll1->setMaximum(std::clamp(int(m_rows.size()) - 1, 0, kLastPosition));
    }
    showRow(0);
    if (m_editable)
        Text1[1]->setFocus();
}

void csb::setEditable(bool on)
{
    m_editable = on;
    Command1[0]->setEnabled(on);
    Text1[1]->setEnabled(on);
    Text1[2]->setEnabled(on);
}

void csb::HScroll1_Change(int value)
{
    csb_rec = value;
    showRow(value);
}

// Shows the row at the position; what was typed and not confirmed is discarded.
void csb::showRow(int position)
{
    csb_rec = position;
    if (position >= 0 && position < m_rows.size()) {
        const reference::Parameter &p = m_rows[position];
        // A number, period or year reads what a Chinese input method types as ASCII;
        // the employer's name is taken as typed.
        if (reference::numericParameter(p.cs))
            controls::numberBox(Text1[2]);
        else
            controls::textBox(Text1[2]);
        Text1[0]->setText(p.cs);
        Text1[1]->setText(p.sm);
        Text1[2]->setText(p.val);
    } else {
        for (QLineEdit *e : Text1)
            e->clear();
    }
    old = Text1[1]->text();
    m_valueAtFocus = Text1[2]->text();
    inputSaved(); // the row as stored
}

void csb::Text1_KeyPress(int index)
{
    if (index == 1) {
        if (Text1[1]->text() != old)
            warning(this, QStringLiteral("参数说明不得随意修改,更不可修改其原意！"), kTitle);
        Text1[2]->setFocus();
    } else if (index == 2) {
        if (confirmValue())
            Command1[0]->setFocus();
    }
}

bool csb::confirmValue()
{
    if (!m_editable || csb_rec < 0 || csb_rec >= m_rows.size())
        return true;
    const QString value = Text1[2]->text();
    if (value == m_valueAtFocus)
        return true;
    reference::Parameter &row = m_rows[csb_rec];
    const QString refused = reference::checkParameterValue(row.cs, value);
    if (!refused.isEmpty()) {
        warning(this, refused, kTitle);
        Text1[2]->setFocus();
        return false;
    }
    const QString description = Text1[1]->text();
    information(this, description + QStringLiteral("   ") + value, QStringLiteral("关键参数，请仔细核对 ！"));
    try {
        // A value stored with the recomputation leaves every employee following the
        // parameters as they now stand, earlier changes included. Over many employees
        // that takes seconds: the window shows itself busy.
        BusyWork busy(this);
        m_recomputePending = !reference::storeParameter(g_conn(), row.rid, description, value);
    } catch (const DbError &e) {
        logFailure(e);
        warning(this, e.message(), kTitle);
        Text1[2]->setFocus();
        return false;
    }
    ++ischange;
    row.sm = description;
    row.val = value;
    old = description;
    m_valueAtFocus = value;
    inputSaved();
    return true;
}

void csb::Command1_Click(int index)
{
    // "保存" stores what Enter in the value box stores; "取消" does nothing.
    if (index == 0 && confirmValue())
        Command1[0]->setFocus();
}

void csb::reject()
{
    if (m_refused || ischange <= 0) {
        if (!m_refused)
            warning(this, QStringLiteral("参数值未作修改！"), kTitle);
        QDialog::reject();
        return;
    }
    warning(this, QStringLiteral("参数值已作修改，现在进行个人基本信息初始化！"), kTitle);
    // A rate or limit was stored together with the recomputation of every employee:
    // the employees already follow it, and the clerk does not wait for it twice.
    if (m_recomputePending) {
        try {
            BusyWork busy(this);
            reference::recomputeEmployees(g_conn());
            m_recomputePending = false;
        } catch (const DbError &e) {
            logFailure(e);
            warning(this, e.message() + QStringLiteral("\n职工缴费未重新计算，已保存的参数值仍然有效。"), kTitle);
        }
    }
    QDialog::reject();
}

} // namespace tas
