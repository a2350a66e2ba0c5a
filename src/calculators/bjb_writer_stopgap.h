#pragma once
// Writes an employee's back-payment row of the month (BJB), one per staff number and
// unit: adds it when there is none (with the current period as its year-month) or
// updates it, setting the given columns, in one transaction. A second workstation
// adding the same row at the same time meets the table's unique key and updates the
// row instead.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tas::calculators {

struct BackPaymentColumn {
    QString name; // a BJB amount column
    double value = 0;
};

// Throws DbError, or std::invalid_argument for a column BJB does not have.
void writeBackPayment(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &xm,
                      const QList<BackPaymentColumn> &columns, const QString &period);

} // namespace tas::calculators
