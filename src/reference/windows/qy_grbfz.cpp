/*
 * Supplies the monthly contribution query to the employee query dialog. It defines a grid of
 * fifteen columns, takes its rows from the monthly contribution query for the current criteria,
 * and fills the worksheet with the monthly sheet layout.
 */
#include "reference/windows/qy_grbfz.h"

#include "ui/data_grid.h"

namespace tas {

qy_grbfz::qy_grbfz()
    : EmployeeQueryDialog(QStringLiteral("qy_grbfz"), QStringLiteral("职工缴费情况按月查询"),
                          QStringLiteral("个人历月信息.xlsx"))
{
    QList<GridColumn> columns;
    // Each header text serves as both of the column's first two fields.
    for (const char *c : {"单位号", "单位名称", "年月", "工号", "姓名", "单位养老", "个人养老", "单位医疗", "个人医疗",
                          "单位失业", "个人失业", "单位公积金", "个人公积金", "备注", "身份证号"})
        columns << GridColumn{QString::fromUtf8(c), QString::fromUtf8(c), true};
    DataGrid1->setColumns(columns);
}

PackedRows qy_grbfz::runQuery() const
{
    return reference::queryMonthlyContributions(g_conn(), m_criteria);
}

void qy_grbfz::fill(Worksheet &ws, const PackedRows &rs) const
{
    reference::fillMonthlySheet(ws, rs);
}

} // namespace tas
