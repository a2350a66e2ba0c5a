#include "schema/tables.h"

namespace tas::schema {

void addReferenceTables(Definition &d)
{
    (void)d;
}

} // namespace tas::schema
