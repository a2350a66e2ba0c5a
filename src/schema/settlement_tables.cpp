#include "schema/tables.h"

namespace tas::schema {

void addSettlementTables(Definition &d)
{
    (void)d;
}

} // namespace tas::schema
