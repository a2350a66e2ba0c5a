#pragma once
// The apportionment workbook: every unit's persons with their contributions, the
// manual adjustments applied, totals per unit and over all units; the persons and
// the units whose charged shares differ from the three-decimal shares.
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tas {
class Worksheet;
}

namespace tas::settlement {

// Fills the template's three sheets ("sheet1" is given; "sheet2" and "sheet3" are
// found in its workbook) and renames them "单位个人分解表", "个人分解差异表" and
// "单位分解差异表". periodText is the period as YYYY年MM月; progress receives the
// unit or row being written.
void writeApportionmentWorkbook(const QSqlDatabase &db, Worksheet &sheet1, const QString &periodText,
                                const std::function<void(const QString &)> &progress);

} // namespace tas::settlement
