#pragma once
// The annual list built by the December close: reading it in unit and staff-number
// order (both as text), its wage total, and the two columns the office types into
// it, the unit and the monthly average wage.
#include "db/db.h"

namespace tas::monthly {

// Every row of the list: rid, dwbm, gh, xm, sfzh, zryue, pjgz; ordered by dwbm, then
// gh, each by the bytes of its text.
ResultSet readAnnualList(const QSqlDatabase &db);

// The wage total of the list as a number text ("0" for an empty list).
QString annualListTotal(const QSqlDatabase &db);

enum class ListEdit { Saved, ChangedMeanwhile, Gone, NotEditable, PeriodChanged, NoSuchUnit };

// Stores a typed value of dwbm or pjgz into the row with the hidden key rid, only
// when the current period is still the one the window read (a December close
// rebuilds the list), the row still holds the value read before (another
// workstation may have changed it meanwhile; a missing value reads as empty text)
// and, for dwbm, a unit with that code is on file (NoSuchUnit otherwise: a wage typed
// into the unit column must not become a unit code). The value is stored as typed. *current receives what the row holds when it changed
// meanwhile.
ListEdit setAnnualListValue(const QSqlDatabase &db, const QString &period, qint64 rid, const QString &column,
                            const QString &readValue, const QString &newValue, QString *current = nullptr);

} // namespace tas::monthly
