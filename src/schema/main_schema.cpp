#include "db/schema.h"
#include "schema/tables.h"

namespace tas::schema {

const Definition &mainSchema()
{
    static const Definition def = [] {
        Definition d;
        addReferenceTables(d);
        addMonthlyTables(d);
        addMonthlyEntryTables(d);
        addDeclarationTables(d);
        addSettlementTables(d);
        for (const Table &t : d.tables)
            d.version = std::max(d.version, t.sinceVersion);
        for (const View &v : d.views)
            d.version = std::max(d.version, v.sinceVersion);
        return d;
    }();
    return def;
}

} // namespace tas::schema
