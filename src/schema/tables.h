#pragma once
// Each subsystem adds the tables and stored queries it specifies.
#include "schema/schema.h"

namespace tas::schema {

void addReferenceTables(Definition &d);   // parameters, units, departments, change types, employees
void addMonthlyTables(Definition &d);     // the month's changes, back payments, archives
void addDeclarationTables(Definition &d); // declaration sheets
void addSettlementTables(Definition &d);  // settlements, prepaid accounts, apportionment

} // namespace tas::schema
