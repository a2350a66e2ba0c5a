#pragma once
// A small month to close: three employees in two units (one leaving), two changes,
// a back payment, a declaration, two settlements, two prepaid accounts, an
// apportionment and last year's annual list.
#include "db/db.h"

#include <QString>

namespace tas::test {

void fillCloseFixture(const QSqlDatabase &db, const QString &ny, const QString &apportionedPeriod);

// Every row of every table of the main database, as text in key order: two
// snapshots are equal when the databases hold the same rows.
QString databaseSnapshot(const QSqlDatabase &db);

} // namespace tas::test
