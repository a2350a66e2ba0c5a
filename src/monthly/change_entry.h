#pragma once
// The month's change of one employee: the change types offered, and the change
// record with the employee's contribution flag for the month, written together.
#include "monthly/month_person.h"

#include <QList>

namespace tas::monthly {

struct OfferedChangeType {
    QString bglx, bgsm, jfbz, xzbz; // an empty value as ""
};

// The rows of the stored query bglx in its order (by code).
QList<OfferedChangeType> offeredChangeTypes(const QSqlDatabase &db);

struct ChangeRecord {
    qint64 rid = 0;       // the grb_d row looked up
    QString gh, dwbm, xm; // as looked up
    QString bglx, jfbz;   // the change type
    QString pjgz, yl, el, sy; // the amounts shown, as texts
    QString period;       // the period the window loaded
};

// In one transaction: checks the period and that the employee is still there, appends
// the change record (amounts as their lenient values) and sets bybz to the type's
// flag when it differs. Nothing is written unless the outcome is Saved.
SaveOutcome recordChange(const QSqlDatabase &db, const ChangeRecord &c);

} // namespace tas::monthly
