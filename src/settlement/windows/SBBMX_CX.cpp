/*
 * Queries the archived settlements of closed months, either by unit code or, with Check1 ticked,
 * by the text of the unit name. Enter on the code looks the unit up through the code/name pair,
 * and ticking the box switches the pair's mode. The query button passes the chosen text and the
 * mode flag to settlementHistory, reports the row count and fills the grid.
 */
#include "settlement/windows/SBBMX_CX.h"

#include "reference/units.h"
#include "settlement/comparison.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/unit_pair.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

SBBMX_CX::SBBMX_CX() : TasDialog(QStringLiteral("SBBMX_CX"))
{
    setWindowTitle(QStringLiteral("结算查询（按单位）"));
    resize(960, 560);
    m_unit = std::make_unique<UnitCodePair>(this, reference::unitName, true);
    Textdwbm = m_unit->code();
    Textdwmc = m_unit->name();
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("查询"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    QList<GridColumn> columns;
    for (const char *c : {"单位编码", "单位名称", "变更年月", "养老保险月工资总额", "养老保险单位缴费率", "养老保险补缴总额",
                          "养老保险单位缴纳总额", "养老保险个人缴费率", "养老保险个人缴费总额", "养老保险个人补缴总额",
                          "养老保险缴纳合计", "医疗保险月工资总额", "医疗保险单位缴费率", "地方附加医疗保险单位缴费率",
                          "医疗保险补缴总额", "医疗保险单位缴纳总额", "医疗保险个人缴费率", "医疗保险个人缴费总额",
                          "医疗保险个人补缴总额", "医疗保险缴纳合计", "失业保险月工资总额", "失业保险单位缴费率",
                          "失业保险补缴总额", "失业保险单位缴纳总额", "失业保险个人缴费率", "失业保险个人缴费总额",
                          "失业保险个人补缴总额", "失业保险缴纳合计", "单位公积金", "个人公积金"})
        columns << GridColumn{QString::fromUtf8(c), QString::fromUtf8(c)};
    DataGrid1->setColumns(columns);

    auto *frame1 = frame(this, QStringLiteral("Frame1"), QString());
    auto *top = new QGridLayout(frame1);
    top->addWidget(label(frame1, QStringLiteral("Label14"), QStringLiteral("单位编码")), 0, 0);
    top->addWidget(Textdwbm, 0, 1);
    top->addWidget(label(frame1, QStringLiteral("Label15"), QStringLiteral("单位名称")), 0, 2);
    top->addWidget(Check1, 0, 3);
    top->addWidget(Textdwmc, 0, 4);
    top->setColumnStretch(4, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *head = new QHBoxLayout;
    head->addWidget(frame1, 1);
    head->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(DataGrid1, 1);
    // The tab order starts at the name field, where resetForm puts the focus.
    setTabOrder(Textdwmc, Textdwbm);
    setTabOrder(Textdwbm, DataGrid1);
    setTabOrder(DataGrid1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Check1);

    onEnter(Textdwbm, [this] { m_unit->lookUp(Command1); });
    enterMovesTo(Textdwmc, Command1);
    // The pair's mode follows the box state after each click, so the query's byName flag and the
    // pair agree.
    connect(Check1, &QCheckBox::clicked, this, guardedSlot(this, [this] { m_unit->chooseMode(this, Check1->isChecked()); }));
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

SBBMX_CX::~SBBMX_CX() = default;

void SBBMX_CX::resetForm()
{
    Check1->setChecked(false);
    m_unit->reset();
    // The name field is enabled again whatever mode was chosen before, matching the box unticked
    // above.
    Textdwmc->setEnabled(true);
    DataGrid1->clearRows();
    Textdwmc->setFocus(Qt::OtherFocusReason);
}

void SBBMX_CX::Command1_Click()
{
    // Shown before every query because the archive holds only closed months, not the current one.
    notice(this, QStringLiteral("历史单位明细帐查询（不含当月） "), QStringLiteral("提示："));
    const bool byName = Check1->isChecked();
    // By name only the name text is sent, and by code only the code text, so the field not in use
    // has no effect.
    const ResultSet rs = settlement::settlementHistory(g_conn(), byName ? Textdwmc->text() : Textdwbm->text(), byName);
    cx_count(this, rs.rows.size());
    DataGrid1->setResult(rs);
    // The focus goes to the box, ready to switch mode for the next query.
    Check1->setFocus(Qt::OtherFocusReason);
}

} // namespace tas
