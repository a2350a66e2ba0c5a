#include "schema/tables.h"

namespace tas::schema {

void addMonthlyTables(Definition &d)
{
    (void)d;
}

} // namespace tas::schema
