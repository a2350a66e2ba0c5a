/*
 * Reads the wage list offered as retirement years and picks the default selection.
 */
#include "calculators/average_wages.h"

#include "core/numbers.h"
#include "db/db.h"

#include <algorithm>

namespace tas::calculators {

QList<AverageWage> readAverageWages(const QSqlDatabase &db)
{
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT nd, pjgz FROM pjgz WHERE nd >= ? AND pjgz > 0 ORDER BY nd"),
                                  {QStringLiteral("1998")});
    QList<AverageWage> wages;
    for (const QVariantList &row : rs.rows)
        wages << AverageWage{row[0].toString().trimmed(), numberText(val(row[1]))};
    return wages;
}

int defaultRetirementYear(qsizetype count)
{
    // Returns an index, not a year: ten wages give 5 and three wages give 2.
    return count == 0 ? -1 : int(std::min<qsizetype>(5, count - 1));
}

} // namespace tas::calculators
