#include "core/numbers.h"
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
// Version 7 adds no table or column: an ID number that an older release stored as it
// was typed (a full-width check letter "Ｘ", a lower-case "x", full-width digits, blanks
// around it) is rewritten in the form the key reader gives ("11010119900101123X") in
// every table that holds ID numbers, so that the queries and the check of a new
// person's ID find it by the ID typed.
constexpr int kIdNumberFormVersion = 7;

namespace {

bool holdsIdNumbers(const Column &c)
{
    return c.name.compare(QLatin1String("sfzh"), Qt::CaseInsensitive) == 0;
}

void rewriteIdNumbers(const QSqlDatabase &db, const Definition &def)
{
    for (const Table &t : def.tables) {
        for (const Column &c : t.columns) {
            if (!holdsIdNumbers(c))
                continue;
            const QString table = quoted(t.name), column = quoted(c.name);
            const ResultSet stored =
                fetchAll(db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
            for (const QVariantList &row : stored.rows) {
                const QString was = row.at(0).toString();
                const QString key = typedKeyText(was, KeyKind::IdNumber);
                if (!key.isEmpty() && key != was) // a text of blanks only names no ID: it stays
                    exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {key, was});
            }
        }
    }
}

} // namespace

const Definition &mainSchema()
{
    static const Definition def = [] {
        Definition d;
        addReferenceTables(d);
        addMonthlyTables(d);
        addDeclarationTables(d);
        addSettlementTables(d);
        addCalculatorTables(d);
        d.rewrites << RowRewrite{kIdNumberFormVersion, rewriteIdNumbers};
        d.version = std::max({kServerFunctionsVersion, kSumRangeVersion, kIdNumberFormVersion});
        d.version = d.latestVersion();
        return d;
    }();
    return def;
}

} // namespace tas::schema
