#pragma once
// The printed forms of the settlement window: a unit's statement (单位表2) from its
// stored settlement and prepaid account, and the four-fund breakdown (四金分解表) of
// a unit's persons from the apportionment.
#include "db/db.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace tas {
class Worksheet;
}

namespace tas::settlement {

enum class StatementForm {
    AllText,     // printing the shown unit: every amount as text with its sign position
    StoredValues // printing all units: stored values unchanged, sums as numbers
};

// Whether the unit has a stored settlement row.
bool hasSettlement(const QSqlDatabase &db, const QString &dwbm);

// Fills the statement of the unit (which must have a settlement row). The prepaid
// account's cells keep the template's content when the unit has no account.
void writeStatement(const QSqlDatabase &db, Worksheet &sheet, const QString &dwbm, const QString &dwmc,
                    const QString &period, StatementForm form);

// Fills the four-fund breakdown of the unit's persons; returns the number of persons.
int writeFourFundBreakdown(const QSqlDatabase &db, Worksheet &sheet, const QString &dwbm, const QString &dwmc,
                           const QString &period);

// The period YYYYMM as YYYY年MM月 (from the trimmed text).
QString periodCaption(const QString &period);

} // namespace tas::settlement
