#include "monthly/period.h"

#include "db/db.h"
#include "db/dialect.h"
#include "monthly/month_end_close.h"

namespace tas::monthly {

std::optional<QString> currentPeriod(const QSqlDatabase &db)
{
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = 'ny' ORDER BY rid"));
    if (rs.rows.size() != 1)
        return std::nullopt;
    return rs.rows.first().first().toString().trimmed();
}

QString periodCaption(const QString &period)
{
    return period.left(4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("月");
}

bool periodStillIs(const QSqlDatabase &db, const QString &period)
{
    if (period.isEmpty())
        return false;
    // A write to the row itself: the close, which moves the period on, waits for this
    // transaction, and this one for a close already under way.
    exec(db, QStringLiteral("UPDATE CSB SET Val = Val WHERE cs = 'ny'"));
    std::optional<QString> now = currentPeriod(db);
    return now && *now == period;
}

PeriodLock lockForPeriod(const QSqlDatabase &db, const QString &period, const QString &table, int lockWaitSeconds)
{
    if (period.isEmpty())
        return PeriodLock::PeriodChanged;
    const Dialect &dialect = dialectOf(db);
    // Where a share-locked read waits for the close's lock (PostgreSQL), the period
    // is compared before the table is locked: a close under way is waited for here,
    // and the work never holds a table that a waiting close needs. Where writers
    // exclude each other (SQLite), the table's lock is the first statement and keeps
    // a close out by itself.
    if (!dialect.rowShareLock().isEmpty() && currentPeriodForWrite(db) != period)
        return PeriodLock::PeriodChanged;
    if (!dialect.lockForWriting(db, table, lockWaitSeconds))
        return PeriodLock::Busy;
    return periodStillIs(db, period) ? PeriodLock::Held : PeriodLock::PeriodChanged;
}

QString noPeriodNotice()
{
    return QStringLiteral("参数表中没有唯一的当前年月（ny），请先设置参数！");
}

QString periodChangedNotice()
{
    return QStringLiteral("当前年月已改变（本月可能已结转），请退出本窗口后重新进入！");
}

} // namespace tas::monthly
