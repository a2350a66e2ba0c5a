#pragma once
// Each subsystem adds the tables and stored queries it specifies.
#include "db/dialect.h"
#include "db/schema.h"

#include <functional>

namespace tas::schema {

// Column kinds as the table definitions write them.
inline Column text(const char *name) { return Column{QString::fromUtf8(name), Type::Text}; }
inline Column number(const char *name) { return Column{QString::fromUtf8(name), Type::Number}; }
inline Column yesno(const char *name) { return Column{QString::fromUtf8(name), Type::YesNo, true, QStringLiteral("0")}; }

// A table with the hidden key `rid`, added in the given schema version.
inline Table keyedTable(const char *name, QList<Column> columns, int sinceVersion)
{
    Table t;
    t.name = QString::fromUtf8(name);
    t.columns = std::move(columns);
    t.surrogateKey = true;
    t.sinceVersion = sinceVersion;
    return t;
}

// A stored query whose text is written once for each engine's dialect (sums, byte
// order and the like differ in form between the engines, not in result).
inline View dialectView(const char *name, int sinceVersion, const std::function<QString(const Dialect &)> &sql)
{
    View v;
    v.name = QString::fromUtf8(name);
    v.sql = sql(sqliteDialect());
    const QString postgres = sql(postgresDialect());
    if (postgres != v.sql)
        v.postgresSql = postgres;
    v.sinceVersion = sinceVersion;
    return v;
}

// A stored query whose text may hold "%C" after a code it sorts or compares: the
// dialect's byte-order clause, so codes sort the same on both engines.
inline View codeOrderedView(const char *name, const QString &sql, int sinceVersion)
{
    return dialectView(name, sinceVersion, [&sql](const Dialect &d) {
        return QString(sql).replace(QStringLiteral("%C"), d.byteOrderClause());
    });
}

void addReferenceTables(Definition &d);   // parameters, units, departments, change types, employees
void addMonthlyTables(Definition &d);     // the month's changes, back payments, archives
void addDeclarationTables(Definition &d); // declaration sheets
void addSettlementTables(Definition &d);  // settlements, prepaid accounts, apportionment
void addCalculatorTables(Definition &d);  // yearly average wages; keys the calculators read and write by

} // namespace tas::schema
