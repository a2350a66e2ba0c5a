#include "schema/tables.h"

namespace tas::schema {

void addDeclarationTables(Definition &d)
{
    (void)d;
}

} // namespace tas::schema
