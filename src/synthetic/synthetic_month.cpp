#include "synthetic/synthetic_month.h"

#include "core/numbers.h"
#include "db/bulk_insert.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/write_lock.h"
#include "declaration/declaration.h"
#include "monthly/month_end_close.h"
#include "monthly/period.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"

#include <cmath>
#include <stdexcept>

namespace tas::synthetic {

using monthly::CloseOutcome;
using monthly::MonthEndClose;

namespace {

// How long the generation waits for another workstation's write lock.
constexpr int kLockWaitSeconds = 10;

// The period n months before p.
QString periodBefore(const QString &p, int n)
{
    int months = p.left(4).toInt() * 12 + p.mid(4, 2).toInt() - 1 - n;
    return QStringLiteral("%1%2").arg(months / 12, 4, 10, QLatin1Char('0')).arg(months % 12 + 1, 2, 10, QLatin1Char('0'));
}

void setPeriod(const QSqlDatabase &db, const QString &ny)
{
    exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ny'"), {ny});
}

// Last month's leavers come back, transferred in: the rows the last close archived
// (after the given key), not contributing last month and contributing now.
void bringBackLeavers(const QSqlDatabase &db, qint64 archivedAfter)
{
    QStringList kept;
    for (const schema::Column &c : schema::mainSchema().table(QStringLiteral("grb_d"))->columns)
        if (c.name != QLatin1String("sybz") && c.name != QLatin1String("bybz"))
            kept << schema::quoted(c.name);
    exec(db, QStringLiteral("INSERT INTO grb_d (%1, sybz, bybz) SELECT %1, '0', '1' FROM grb_d_bak WHERE rid > ? ORDER BY rid")
                 .arg(kept.join(QStringLiteral(", "))),
         {archivedAfter});
}

// The highest key of the leavers' archive.
qint64 lastArchivedLeaver(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COALESCE(MAX(rid), 0) FROM grb_d_bak")).toLongLong();
}

// The month's changes and back payments; n is the month's distance from the current
// one. Who changes goes by the staff number, which a person keeps when he comes back
// under a new row (a lenient value: any text is a number, on both engines). Every change gets its record of a change type the office offers: 3A 停保 for a
// leaver, 1A 新参保 for a starter of the first month worked, 1B 调入 for one who comes
// back.
void recordChanges(const QSqlDatabase &db, const QString &ny, int n, bool first, qint64 archivedAfter)
{
    const QString staff = QStringLiteral("CAST(val(gh) AS BIGINT)");
    exec(db, QStringLiteral("UPDATE grb_d SET bybz = '0' WHERE %1 % 50 = ? AND bybz = '1' AND sybz = '1'").arg(staff),
         {(7 + n) % 50});
    if (first)
        exec(db, QStringLiteral("UPDATE grb_d SET sybz = '0' WHERE %1 % 40 = 11 AND bybz = '1'").arg(staff));
    else
        bringBackLeavers(db, archivedAfter);
    exec(db, QStringLiteral("INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm)"
                            " SELECT gh, xm, CASE WHEN bybz = '0' THEN '3A' ELSE ? END, bybz, val(pjgz), val(yld),"
                            " val(eld), val(SYD), ?, dwbm FROM grb_d WHERE sybz <> bybz ORDER BY rid"),
         {first ? QStringLiteral("1A") : QStringLiteral("1B"), ny});
    exec(db, QStringLiteral("INSERT INTO BJB (gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ, bgny,"
                            " zryue, dwbm, dwgjjbj, grgjjbj)"
                            " SELECT gh, xm, 2, val(pjgz) * 0.56, val(yld) * 2, val(eld) * 2, val(SYD) * 2, val(pjgz) * 0.45,"
                            " val(pjgz) * 0.24, val(pjgz) * 0.04, ?, 2, dwbm, val(dwgjj) * 2, val(grgjj) * 2"
                            " FROM grb_d WHERE (%1 + ?) % 25 = 3 ORDER BY rid").arg(staff),
         {ny, n % 25});
}

// A prepaid account for every unit without one, with an opening balance.
void openAccounts(const QSqlDatabase &db, const QString &ny)
{
    exec(db, QStringLiteral("INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny)"
                            " SELECT DWBM, numtext(val(DWBM) * 1000), '0', '0', '0', '', ? FROM DWB d"
                            " WHERE NOT EXISTS (SELECT 1 FROM DWje j WHERE j.dwbm = d.DWBM) ORDER BY DWBM"),
         {ny});
}

// Each unit's deposit of the month: its outlay raised to whole thousands.
void depositOutlays(const QSqlDatabase &db)
{
    const ResultSet accounts = fetchAll(db, QStringLiteral("SELECT dwbm, byzc FROM DWje"));
    QList<QVariantList> rows;
    rows.reserve(accounts.rows.size());
    for (const QVariantList &a : accounts.rows)
        rows << QVariantList{a.at(0), numberText(std::max(0.0, std::ceil(val(a.at(1)) / 1000) * 1000))};
    reference::insertRows(db, QStringLiteral("DWje"), {QStringLiteral("dwbm"), QStringLiteral("byxz")}, rows,
                          QStringLiteral("ON CONFLICT (dwbm) DO UPDATE SET byxz = excluded.byxz"));
}

// The month's apportionment, every unit's settlement and both declaration sheets, made
// and stored by the program's own routines.
void workMonth(const QSqlDatabase &db, const QString &ny, SyntheticMonthCounts *c)
{
    const settlement::RebuildResult fz = settlement::rebuildApportionment(db, ny);
    if (fz.busy || fz.periodChanged)
        throw std::runtime_error("another workstation is writing the apportionment");
    const settlement::GenerationResult units = settlement::generateSettlements(db, settlement::readSettlementParameters(db));
    if (units.busy || units.periodChanged)
        throw std::runtime_error("another workstation is writing the settlement");
    depositOutlays(db);
    declaration::savePensionSheet(db, declaration::computePensionSheet(db));
    declaration::saveMedicalSheet(db, declaration::computeMedicalSheet(db));
    c->apportioned = fz.rows;
    c->units = units.units;
}

// Whether a close has archived a month from first up to (not including) end already.
bool archivedAlready(const QSqlDatabase &db, const QString &first, const QString &end)
{
    return scalar(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM SBBBAK WHERE ny >= ? AND ny < ?)"
                                     " + (SELECT COUNT(*) FROM SBBMXBAK WHERE bgny >= ? AND bgny < ?)"
                                     " + (SELECT COUNT(*) FROM dwje_bak WHERE \"变更年月\" >= ? AND \"变更年月\" < ?)"),
                  {first, end, first, end, first, end})
               .toLongLong() > 0;
}

// The current period, when months of the history to be made are archived already
// refused: the closes would refuse such a month only after the period had been set back.
QString periodToWorkUpTo(const QSqlDatabase &db, const SyntheticMonthOptions &o)
{
    const QString current = monthly::currentPeriod(db).value_or(QString());
    if (!monthly::validPeriod(current))
        throw std::invalid_argument("the current period is not a valid YYYYMM");
    if (o.archiveMonths > 0 && archivedAlready(db, periodBefore(current, o.archiveMonths), current))
        throw std::invalid_argument("months before the current period are archived already: nothing was generated");
    return current;
}

void stepDone(const SyntheticMonthOptions &o, const QString &step)
{
    if (o.afterStep)
        o.afterStep(step);
}

} // namespace

SyntheticMonthCounts generateMonth(const QSqlDatabase &db, const SyntheticMonthOptions &o)
{
    // One transaction for the whole history; each routine's own transaction, the
    // closes' included, joins it and commits nothing by itself.
    WriteLockTransaction tx(db, kLockWaitSeconds);
    const QString current = periodToWorkUpTo(db, o);
    SyntheticMonthCounts c;
    qint64 leaversBefore = 0;
    for (int n = o.archiveMonths; n >= 0; --n) {
        const QString ny = periodBefore(current, n);
        if (n == o.archiveMonths) {
            setPeriod(db, ny);
            openAccounts(db, ny);
        }
        recordChanges(db, ny, n, n == o.archiveMonths, leaversBefore);
        workMonth(db, ny, &c);
        stepDone(o, ny + QStringLiteral(" worked"));
        if (n == 0)
            break;
        leaversBefore = lastArchivedLeaver(db);
        const CloseOutcome closed = MonthEndClose(db).run(ny, false);
        if (closed.status != CloseOutcome::Status::Closed)
            throw DbError(DbCause::Other, closed.message, closed.technical, QString());
        stepDone(o, ny + QStringLiteral(" closed"));
    }
    c.changes = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB")).toInt();
    c.backPayments = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BJB")).toInt();
    tx.commit();
    return c;
}

GenerationCounts generate(const QSqlDatabase &db, const reference::SyntheticOptions &installation, bool month,
                          const SyntheticMonthOptions &monthOptions)
{
    // The schema goes into the same transaction, so that a new database is not left
    // with empty tables either. The write lock's one snapshot (PostgreSQL) is asked for
    // before the first statement; the lock itself needs the parameter table, which
    // the schema may have yet to create.
    TransactionGuard whole(db);
    dialectOf(db).readOneSnapshot(db);
    schema::createOrUpgrade(db);
    WriteLockTransaction tx(db, kLockWaitSeconds);
    // Refused before the installation is added (a database without a period has no
    // archived months; generateMonth checks its period once the installation has one).
    if (month && monthly::validPeriod(monthly::currentPeriod(db).value_or(QString())))
        periodToWorkUpTo(db, monthOptions);
    GenerationCounts c;
    c.installation = reference::generateInstallation(db, installation);
    stepDone(monthOptions, QStringLiteral("installation"));
    if (month)
        c.month = generateMonth(db, monthOptions);
    tx.commit();
    whole.commit();
    return c;
}

} // namespace tas::synthetic
