#include "db/schema.h"
#include "schema/tables.h"

#include <algorithm>

namespace tas::schema {

// Version 4 adds no table or column: the server's functions (the exact money sums'
// valnum) and several stored queries are new. The sums the program forms itself call
// valnum, so a database of version 3 is upgraded by tas-setup, which installs them,
// before the program uses it; the start-up check asks for that.
constexpr int kServerFunctionsVersion = 4;
// Version 5 changes only stored queries (the settlement's money sums, same values).
// Version 6 adds no table or column either: the server's money sums refuse a total
// beyond the largest number, naming the sum, through new functions (money_total) that
// the program's own sums call, so a database of version 5 is upgraded first.
constexpr int kSumRangeVersion = 6;

const Definition &mainSchema()
{
    static const Definition def = [] {
        Definition d;
        addReferenceTables(d);
        addMonthlyTables(d);
        addDeclarationTables(d);
        addSettlementTables(d);
        addCalculatorTables(d);
        d.version = std::max(kServerFunctionsVersion, kSumRangeVersion);
        d.version = d.latestVersion();
        return d;
    }();
    return def;
}

} // namespace tas::schema
