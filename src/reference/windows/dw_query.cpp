/*
 * Shows a unit query window with a code box and a name box, both taken from a UnitCodePair, a
 * check box that picks which of the two the query reads, and a grid of the units found. Enter in
 * the code box looks the unit up, and Enter in the name box moves to the query button. The query
 * passes the check box state and the matching box's text to reference::queryUnits, reports the row
 * count and loads the whole result into the grid. resetForm puts every opening back in code mode,
 * with empty boxes and no rows.
 */
#include "reference/windows/dw_query.h"

#include "reference/units.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

dw_query::dw_query() : TasDialog(QStringLiteral("dw_query"))
{
    setWindowTitle(QStringLiteral("单位信息查询"));
    resize(760, 480);

    // The code and name boxes come from m_unit. The two members below are taken from it so the
    // layout and the query can reach the boxes.
    m_unit = std::make_unique<UnitCodePair>(this, reference::unitName, true);
    Textdwbm = m_unit->code();
    Textdwmc = m_unit->name();
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("查询"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("返回"));

    // Nothing is saved from this list: every column is locked.
    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumns({{QStringLiteral("单位编码"), QStringLiteral("DWBM")},
                           {QStringLiteral("单位名称"), QStringLiteral("DWMC")},
                           {QStringLiteral("联系人"), QStringLiteral("LXR")},
                           {QStringLiteral("联系电话"), QStringLiteral("LXDH")},
                           {QStringLiteral("联系地址"), QStringLiteral("lxdz")},
                           {QStringLiteral("邮编"), QStringLiteral("yzbm")},
                           {QStringLiteral("人数"), QStringLiteral("jfrs")},
                           {QStringLiteral("备注"), QStringLiteral("BZ")}});

    auto *top = new QGridLayout;
    addFields(top, this, {{&Textdwbm, "Textdwbm", "单位编码", "Label1"}, {&Textdwmc, "Textdwmc", "单位名称", "Label2"}});
    top->addWidget(Command2, 0, 3);
    top->addWidget(Check1, 1, 2);
    top->addWidget(Command1, 1, 3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DataGrid1);

    onEnter(Textdwbm, [this] { m_unit->lookUp(Command2); });
    enterMovesTo(Textdwmc, Command2);
    // The pair is told the check box state on every click. Command2_Click reads the same state to
    // choose which box's text becomes the query key.
    connect(Check1, &QCheckBox::clicked, this, guardedSlot(this, [this] { m_unit->chooseMode(this, Check1->isChecked()); }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, &dw_query::Command2_Click));
    exitButton(Command1);
}

void dw_query::resetForm()
{
    // Every opening starts in code mode with both boxes empty and no rows.
    Check1->setChecked(false);
    m_unit->reset();
    DataGrid1->clearRows();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void dw_query::Command2_Click()
{
    const bool byName = Check1->isChecked();
    // byName sets both the query mode and the text sent. Ticked, the name box text goes to the
    // query; unticked, the code box text does.
    const ResultSet rs = reference::queryUnits(g_conn(), byName, byName ? Textdwmc->text() : Textdwbm->text());
    // cx_count reports how many rows were found, zero included, before the grid takes the whole
    // result.
    cx_count(this, rs.rows.size());
    DataGrid1->setResult(rs);
    Check1->setFocus(Qt::OtherFocusReason);
}

} // namespace tas
