#pragma once
// The units' prepaid accounts (DWje): the deposit and the other one-off outlay that
// the office records for the current month, the current and archived accounts.
#include "db/db.h"

#include <QString>
#include <optional>

namespace tas::settlement {

struct PrepaidAccount {
    QString syjy, byxz, qtzc, qtzcbz; // as stored
};
// The unit's account, none when the unit has no account row.
std::optional<PrepaidAccount> readPrepaidAccount(const QSqlDatabase &db, const QString &dwbm);

enum class PrepaidSave { Saved, BadDeposit, BadOutlay, PeriodChanged };
// Stores the deposit, the other outlay (each a typed amount, empty as 0), the note and
// the period into the unit's account, adding the account with a zero balance when
// there is none; the carried balance and the settled outlay stay as they are. Only
// while the period (the one the window read) is still the current one: another
// workstation may have rolled the accounts forward meanwhile.
PrepaidSave savePrepaidAccount(const QSqlDatabase &db, const QString &dwbm, const QString &deposit,
                               const QString &outlay, const QString &note, const QString &period);

// The current accounts (dwje_v) by unit code; the archived ones (dwje_bak) by unit
// code and month.
ResultSet currentAccounts(const QSqlDatabase &db);
ResultSet archivedAccounts(const QSqlDatabase &db);

} // namespace tas::settlement
