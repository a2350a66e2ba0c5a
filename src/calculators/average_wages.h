#pragma once
// The yearly average monthly wages (table pjgz) the enterprise pension calculator
// offers as retirement years.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tas::calculators {

struct AverageWage {
    QString nd;   // retirement year YYYY
    QString pjgz; // the wage as text
};

// The years from 1998 on with a wage above 0, in year order.
QList<AverageWage> readAverageWages(const QSqlDatabase &db);

// The year the window selects when it opens: the sixth, or the last when there are
// fewer; -1 when there is none.
int defaultRetirementYear(qsizetype count);

} // namespace tas::calculators
