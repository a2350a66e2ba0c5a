#include "reference/seed.h"

namespace tas::reference {

void seedInstallation(const QSqlDatabase &db)
{
    (void)db;
}

} // namespace tas::reference
