#include "db/schema.h"
#include "schema/tables.h"

namespace tas::schema {

const Definition &mainSchema()
{
    static const Definition def = [] {
        Definition d;
        addReferenceTables(d);
        addMonthlyTables(d);
        addDeclarationTables(d);
        addSettlementTables(d);
        addCalculatorTables(d);
        d.version = d.latestVersion();
        return d;
    }();
    return def;
}

} // namespace tas::schema
