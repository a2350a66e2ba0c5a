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
        for (const Table &t : d.tables) {
            d.version = std::max(d.version, t.sinceVersion);
            for (const Index &i : t.indexes)
                d.version = std::max(d.version, i.sinceVersion);
        }
        for (const View &v : d.views)
            d.version = std::max(d.version, v.sinceVersion);
        return d;
    }();
    return def;
}

} // namespace tas::schema
