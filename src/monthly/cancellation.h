#pragma once
// Undoing what the month recorded for one employee: his back-payment row, his change
// records, his contribution flag for the month and, when a change brought him in as a
// new person, his employee row.
#include "monthly/month_person.h"

#include <QStringList>

namespace tas::monthly {

struct MonthRecordsOfPerson {
    int changes = 0;       // BGLSB rows
    int backPayments = 0;  // BJB rows
    bool hasEmployee = false;
    QString xm, sfzh, pjgz; // from grb_d, when there
    QStringList descriptions; // of the change records, in their order
};
MonthRecordsOfPerson monthRecordsOf(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

struct Cancelled {
    SaveOutcome outcome = SaveOutcome::Saved;
    bool backPaymentDeleted = false;
    int changesDeleted = 0;
    bool employeeRemoved = false;
};

// In one transaction: checks the period; deletes the back-payment row; when there are
// change records, gives bybz back the value of sybz, removes the employee when one of
// the changes brought him in, and deletes the change records. Works on the rows as
// they are now, not as a look-up saw them.
Cancelled cancelMonthRecords(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &period);

} // namespace tas::monthly
