#pragma once
// The current period (the parameter `ny`, YYYYMM) as the month's entry windows load
// it, and the check every save of the month makes inside its transaction: another
// workstation may have closed the month since the window was opened.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tas::monthly {

// The trimmed value of the one CSB row `ny`; nothing when there is no such row, or
// more than one.
std::optional<QString> currentPeriod(const QSqlDatabase &db);

// "2003年12月" for "200312".
QString periodCaption(const QString &period);

// Inside the caller's transaction: holds the period row against a concurrent close
// until the transaction ends, and tells whether the period is still the one given.
// An empty period never holds.
bool periodStillIs(const QSqlDatabase &db, const QString &period);

// The same check for work that also takes a table's write lock with a bounded wait
// (the apportionment, the settlement), inside the caller's transaction: waits for a
// close under way, takes the table's lock (Busy when another writer keeps it past the
// wait) and holds the period row. The work never holds its table while waiting for a
// close that needs that table.
enum class PeriodLock { Held, PeriodChanged, Busy };
PeriodLock lockForPeriod(const QSqlDatabase &db, const QString &period, const QString &table, int lockWaitSeconds);

// The notices of the month's windows when the period is unusable.
QString noPeriodNotice();
QString periodChangedNotice();

} // namespace tas::monthly
