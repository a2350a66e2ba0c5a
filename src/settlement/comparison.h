#pragma once
// The month's declaration beside the sum of the month's unit settlements, and the
// archived settlements of the closed months.
#include "db/db.h"

#include <QString>
#include <optional>

namespace tas::settlement {

struct DeclarationTotals {
    QString pension, individual, unemployment; // a8, a6, a16 as stored
    QString medical;                           // jbeldw + fjeldw + qtyjel + sum_gr
};
// The first declaration row; none when the month has no declaration.
std::optional<DeclarationTotals> declarationTotals(const QSqlDatabase &db);

struct SettlementTotals {
    QString pension, medical, unemployment; // texts of the sums; empty without settlements
};
SettlementTotals settlementTotals(const QSqlDatabase &db);

// Archived settlements (sbbmx_V) of one unit code, or of the units whose name
// contains the text, or every row when the text is empty; by unit code, then month.
ResultSet settlementHistory(const QSqlDatabase &db, const QString &text, bool byName);

} // namespace tas::settlement
