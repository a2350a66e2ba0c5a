#pragma once
// numtext(x): the plain 15-significant-digit text of a number inside SQL, the same
// bytes on both engines, so that counters and balances updated by a statement are
// stored as the program itself would write them ("9000", never "9000.0").
#include <QSqlDatabase>

namespace tas::monthly {

// Installs numtext() on the connection: a connection function on SQLite, a function
// of the current schema on PostgreSQL. Throws DbError.
void installNumberText(const QSqlDatabase &db);

} // namespace tas::monthly
