#pragma once
// Each subsystem adds the tables and stored queries it specifies.
#include "db/schema.h"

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

// A stored query whose text may hold "%C" after a code it sorts or compares: nothing on
// SQLite, the byte-order collation on PostgreSQL, so codes sort the same on both.
inline View codeOrderedView(const char *name, const QString &sql, int sinceVersion)
{
    View v;
    v.name = QString::fromUtf8(name);
    v.sql = QString(sql).replace(QStringLiteral("%C"), QString());
    if (sql.contains(QStringLiteral("%C")))
        v.postgresSql = QString(sql).replace(QStringLiteral("%C"), QStringLiteral(" COLLATE \"C\""));
    v.sinceVersion = sinceVersion;
    return v;
}

void addReferenceTables(Definition &d);   // parameters, units, departments, change types, employees
void addMonthlyTables(Definition &d);     // the month's changes, back payments, archives
void addMonthlyEntryTables(Definition &d); // what the month's entry windows read and write besides
void addDeclarationTables(Definition &d); // declaration sheets
void addSettlementTables(Definition &d);  // settlements, prepaid accounts, apportionment
void addCalculatorTables(Definition &d);  // yearly average wages; keys the calculators read and write by

} // namespace tas::schema
