#include "reference/windows/dw_query.h"

#include "ui/form_controls.h"
#include "reference/windows/unit_controls.h"
#include "reference/units.h"
#include "ui/data_grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

dw_query::dw_query() : TasDialog(QStringLiteral("dw_query"))
{
    setWindowTitle(QStringLiteral("单位信息查询"));
    resize(760, 480);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("单位编码"));
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("单位名称"));
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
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
    top->addWidget(Label1, 0, 0);
    top->addWidget(Textdwbm, 0, 1);
    top->addWidget(Command2, 0, 3);
    top->addWidget(Label2, 1, 0);
    top->addWidget(Textdwmc, 1, 1);
    top->addWidget(Check1, 1, 2);
    top->addWidget(Command1, 1, 3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DataGrid1);

    onEnter(Textdwbm, [this] { dwbm_lookup(Textdwbm, Textdwmc, Command2); });
    enterMovesTo(Textdwmc, Command2);
    connect(Check1, &QCheckBox::clicked, this, [this] { cx_mode(this, Check1, Textdwbm, Textdwmc); });
    connect(Command2, &QPushButton::clicked, this, &dw_query::Command2_Click);
    exitButton(Command1);
}

void dw_query::resetForm()
{
    // Every opening starts in code mode with both boxes empty and no rows.
    Check1->setChecked(false);
    for (QLineEdit *e : {Textdwbm, Textdwmc}) {
        e->clear();
        e->setEnabled(true);
    }
    DataGrid1->clearRows();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void dw_query::Command2_Click()
{
    const bool byName = Check1->isChecked();
    const ResultSet rs = queryUnits(g_conn(), byName, byName ? Textdwmc->text() : Textdwbm->text());
    cx_count(this, rs.rows.size());
    DataGrid1->setResult(rs);
    Check1->setFocus(Qt::OtherFocusReason);
}

} // namespace tas
