#pragma once
// The installation data that a new main database starts with: the parameter rows,
// the default department "00", a starting set of change types and the exportable
// employee columns. Rows already present are kept.
#include <QSqlDatabase>

namespace tas::reference {

void seedInstallation(const QSqlDatabase &db);

} // namespace tas::reference
