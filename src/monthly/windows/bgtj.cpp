/*
 * Builds the change summary: four DataGrids in a tab widget, each with a fixed column design, and
 * refills each from its own monthly query on every Form_Load. Column designs, tab captions and
 * query functions are parallel arrays indexed 1 to 4. Slot 0 stays empty so each index matches the
 * DataGrid1 to DataGrid4 names.
 */
#include "monthly/windows/bgtj.h"

#include "db/db.h"
#include "monthly/change_queries.h"
#include "monthly/windows/month_window.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

// Turns caption and field pairs into GridColumns, the captions read as UTF-8 and the field names
// as Latin-1. Field names keep the case given, such as dwbm in one design and DWBM in another.
QList<GridColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<GridColumn> out;
    for (auto [caption, field] : list)
        out << GridColumn{QString::fromUtf8(caption), QString::fromLatin1(field)};
    return out;
}

} // namespace

bgtj::bgtj() : TasDialog(QStringLiteral("bgtj"))
{
    setWindowTitle(QStringLiteral("变更分类汇总查询"));
    resize(900, 600);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    const QList<GridColumn> designs[5] = {
        {},
        columns({{"编码", "dwbm"}, {"单位名称", "dwmc"}, {"工号", "gh"}, {"姓名", "xm"}, {"平均工资", "pjgz"},
                 {"养老", "yl"}, {"医疗", "el"}, {"失业", "sy"}}),
        columns({{"编码", "DWBM"}, {"单位名称", "DWMC"}, {"工号", "gh"}, {"姓名", "xm"}, {"平均工资", "pjgz"},
                 {"养老个人", "yl"}, {"医疗个人", "el"}, {"失业个人", "sy"}}),
        columns({{"编码", "DWBM"}, {"工号", "gh"}, {"姓名", "xm"}, {"变更说明", "bgsm"}, {"是否缴费", "jfbz"},
                 {"平均工资", "pjgz"}, {"养老个人", "yl"}, {"医疗个人", "el"}, {"失业个人", "sy"}}),
        columns({{"工号", "gh"}, {"姓名", "xm"}, {"帐户补缴月", "zhbjy"}, {"帐户补缴总额", "zhbjze"},
                 {"帐户补缴个人", "zhgrbj"}, {"医疗个人补缴", "grelbj"}, {"个人失业补缴", "grsybj"},
                 {"单位养老补缴", "dwylbj"}, {"单位医疗补缴", "dwelbj"}, {"单位失业补缴", "dwsybj"},
                 {"变更年月", "bgny"}, {"年度缴费月", "zryue"}, {"编码", "dwbm"}}),
    };
    const char *tabs[5] = {nullptr, "本月新增缴费人员", "本月减少缴费人员", "本月变更情况", "本月补缴情况"};
    for (int i = 1; i <= 4; ++i) {
        m_grids[i] = new tas::DataGrid(SSTab1);
        m_grids[i]->setObjectName(QStringLiteral("DataGrid%1").arg(i));
        m_grids[i]->setColumns(designs[i]);
        SSTab1->addTab(m_grids[i], QString::fromUtf8(tabs[i]));
    }
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral(" 退出"));
    QHBoxLayout *buttons = monthly::buttonRow({Command1});
    auto *main = new QVBoxLayout(this);
    main->addWidget(title(this, QStringLiteral("Label1"), QStringLiteral("变更汇总查询")), 0, Qt::AlignHCenter);
    main->addWidget(SSTab1, 1);
    main->addLayout(buttons);
    exitButton(Command1);
}

void bgtj::Form_Load()
{
    SSTab1->setCurrentIndex(0);
    // sources[i] feeds m_grids[i], in the same order as the designs and tabs.
    ResultSet (*sources[5])(const QSqlDatabase &) = {nullptr, monthly::monthAdditions, monthly::monthRemovals,
                                                     monthly::monthChanges, monthly::monthBackPayments};
    for (int i = 1; i <= 4; ++i) {
        // Each grid is emptied first and its query runs under its own guarded call. A failing
        // query leaves that tab empty rather than stale, and the other tabs still fill.
        m_grids[i]->clearRows();
        guarded(this, [&] { m_grids[i]->setResult(sources[i](g_conn())); });
    }
    Command1->setFocus();
}

} // namespace tas
