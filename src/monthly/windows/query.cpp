/*
 * Builds the change-history search. The checkbox chooses whether the unit is given by its code or
 * by part of its name. 查询 passes that choice, the chosen unit text and the year-month to
 * changeHistory, and the rows it returns fill the grid. Enter in each box moves on toward 查询, so a
 * search needs no mouse.
 */
#include "monthly/windows/query.h"

#include "db/db.h"
#include "monthly/change_queries.h"
#include "monthly/windows/month_window.h"
#include "reference/units.h"
#include "ui/unit_pair.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/number_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

query::query() : TasDialog(QStringLiteral("query"))
{
    setWindowTitle(QStringLiteral("历史变更查询"));
    resize(900, 600);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    keyBox(Textdwbm);
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
    bgny = box(this, QStringLiteral("bgny"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("查询"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("退出"));
    auto *top = new QGridLayout;
    top->addWidget(Check1, 0, 0);
    top->addWidget(label(this, QStringLiteral("Label_dwbm"), QStringLiteral("单位编码")), 0, 1);
    top->addWidget(Textdwbm, 0, 2);
    top->addWidget(label(this, QStringLiteral("Label_dwmc"), QStringLiteral("单位名称")), 0, 3);
    top->addWidget(Textdwmc, 0, 4);
    top->addWidget(label(this, QStringLiteral("Label_bgny"), QStringLiteral("变更年月")), 0, 5);
    top->addWidget(bgny, 0, 6);
    top->addWidget(Command2, 0, 7);
    top->addWidget(Command1, 0, 8);
    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumns({{QStringLiteral("编码"), QStringLiteral("dwbm")},
                           {QStringLiteral("单位名称"), QStringLiteral("dwmc")},
                           {QStringLiteral("工号"), QStringLiteral("gh")},
                           {QStringLiteral("姓名"), QStringLiteral("xm")},
                           {QStringLiteral("变更"), QStringLiteral("bgsm")},
                           {QStringLiteral("缴费否"), QStringLiteral("jfbz")},
                           {QStringLiteral("平均工资"), QStringLiteral("pjgz")},
                           {QStringLiteral("养老"), QStringLiteral("yl")},
                           {QStringLiteral("医疗"), QStringLiteral("el")},
                           {QStringLiteral("失业"), QStringLiteral("sy")},
                           {QStringLiteral("年月"), QStringLiteral("bgny")}});
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DataGrid1, 1);

    // chooseMode receives the new check state on every click, and resetForm starts in code mode
    // with the name box disabled.
    connect(Check1, &QCheckBox::clicked, this, guardedSlot(this, [this] { UnitCodePair::chooseMode(this, Textdwbm, Textdwmc, Check1->isChecked()); }));
    // Enter in the code box looks the unit up through reference::unitName and also passes Command2
    // to the lookup.
    onEnter(Textdwbm, [this] { guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Command2); }); });
    // Keyboard alone: the name fragment and the year-month lead on to "查询" too.
    enterMovesTo(Textdwmc, bgny);
    enterMovesTo(bgny, Command2);
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, [this] { Command2_Click(); }));
    exitButton(Command1);
}

void query::resetForm()
{
    Check1->setChecked(false);
    for (QLineEdit *b : {Textdwbm, Textdwmc, bgny})
        b->clear();
    // An unchecked box means code mode, so only the code box is enabled, matching what
    // Command2_Click reads.
    Textdwmc->setEnabled(false);
    Textdwbm->setEnabled(true);
    DataGrid1->clearRows();
    Check1->setFocus();
}

void query::Command2_Click()
{
    // The checkbox alone decides which box is read: in name mode the code box is ignored even when
    // it holds text.
    const bool byName = Check1->isChecked();
    const QString unit = byName ? Textdwmc->text() : Textdwbm->text();
    ResultSet rs;
    // When guarded reports a failure, the grid keeps its previous rows and no count is shown.
    if (!guarded(this, [&] { rs = monthly::changeHistory(g_conn(), byName, unit, bgny->text()); }))
        return;
    cx_count(this, rs.rows.size());
    DataGrid1->setResult(rs);
    // Focus returns to the checkbox so the next search starts from the top of the form.
    Check1->setFocus(Qt::TabFocusReason);
}

} // namespace tas
