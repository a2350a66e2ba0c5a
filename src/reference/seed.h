#pragma once
// The installation data that a new main database starts with: the parameter rows,
// the default department "00", a starting set of change types and the exportable
// employee columns. Rows already present are kept: seeding twice changes nothing.
#include <QDate>
#include <QSqlDatabase>

namespace tas::reference {

// The current period and year of the parameters are taken from today's date.
void seedInstallation(const QSqlDatabase &db);
// The same with the date given (tests, installations set up ahead of time).
void seedInstallation(const QSqlDatabase &db, const QDate &today);

} // namespace tas::reference
