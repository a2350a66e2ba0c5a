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

// The notices of the month's windows when the period is unusable.
QString noPeriodNotice();
QString periodChangedNotice();

} // namespace tas::monthly
