#pragma once
// Each subsystem adds the tables and stored queries it specifies.
#include "db/schema.h"

namespace tas::schema {

// Column kinds as the table definitions write them.
inline Column text(const char *name) { return Column{QString::fromUtf8(name), Type::Text}; }
inline Column number(const char *name) { return Column{QString::fromUtf8(name), Type::Number}; }
inline Column yesno(const char *name) { return Column{QString::fromUtf8(name), Type::YesNo, true, QStringLiteral("0")}; }

void addReferenceTables(Definition &d);   // parameters, units, departments, change types, employees
void addMonthlyTables(Definition &d);     // the month's changes, back payments, archives
void addDeclarationTables(Definition &d); // declaration sheets
void addSettlementTables(Definition &d);  // settlements, prepaid accounts, apportionment
void addCalculatorTables(Definition &d);  // yearly average wages; keys the calculators read and write by

} // namespace tas::schema
