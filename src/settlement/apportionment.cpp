/*
 * Rebuilds and reads the month's apportionment of employer contributions kept in grb_fz. The four
 * rates come from the parameter table CSB. rebuildApportionment computes the shares once per
 * distinct base into a temporary table, then copies every GRB employee whose bybz is '1' together
 * with those shares, all inside one transaction under the period lock. The grid, difference and
 * total readers query grb_fz, grb_fz_err, grb_fz_err_dwbm and grb_fz_check. saveAdjustment writes
 * one adjustment cell at a time and rechecks the period inside its own transaction. A rebuild
 * empties grb_fz, so typedAdjustmentRows lets a caller count the typed adjustments that would be
 * lost.
 */
#include "settlement/apportionment.h"

#include "core/numbers.h"
#include "db/bulk_insert.h"
#include "db/dialect.h"
#include "monthly/period.h"
#include "reference/parameters.h"
#include "settlement/money.h"

#include <QSqlQuery>

namespace tas::settlement {

using reference::ParameterError;

namespace {

// The grid's columns in display order; gridRows appends rid after them, so callers find the key in
// the last column.
QStringList gridTexts()
{
    return {"dwbm", "dwmc", "gh",    "xm", "pjgz", "dwyl", "SB_DWYL", "TZ_YB", "dwel",  "SB_DWEL",
            "TZ_EL", "dwsy", "SB_DWSY", "TZ_SY", "yl",  "el",  "sy",      "dwgjj", "grgjj"};
}

} // namespace

// Each share is the base times the rate divided by 100; for example, base 5000 at a pension rate
// of 16 gives yl = 800. That amount is stored twice, through F2j as the charged share and through
// sswr to three places. Both medical shares convert the two parts separately and then add them, so
// they can differ from converting the combined amount.
EmployerShares employerShares(double base, const EmployerRates &rates)
{
    const double yl = base * (rates.pension / 100);
    const double el1 = base * (rates.medical / 100);
    const double el2 = base * (rates.supplementary / 100);
    const double sy = base * (rates.unemployment / 100);
    EmployerShares s;
    s.dwyl = numberText(F2j(yl));
    s.dwel = numberText(F2j(el1) + F2j(el2));
    s.dwsy = numberText(F2j(sy));
    s.sbDwyl = numberText(sswr(yl, 3));
    s.sbDwel = numberText(sswr(el1, 3) + sswr(el2, 3));
    s.sbDwsy = numberText(sswr(sy, 3));
    return s;
}

QString currentPeriod(const QSqlDatabase &db)
{
    // With several ny rows, ORDER BY rid fixes which one is read. A missing row gives an empty
    // period, which rebuildApportionment then rejects.
    const QVariant v = scalar(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = 'ny' ORDER BY rid"));
    return v.isValid() ? v.toString().trimmed() : QString();
}

EmployerRates readEmployerRates(const QSqlDatabase &db)
{
    // A missing row or a value that plainDecimal rejects throws before any transaction starts, and
    // the message names the parameter code.
    auto rate = [&db](const char *code) {
        const QString c = QString::fromLatin1(code);
        const QVariant v = scalar(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = ? ORDER BY rid"), {c});
        if (!v.isValid())
            throw ParameterError(QStringLiteral("参数表中没有参数“%1”，不能分解到个人！").arg(c));
        double r = 0;
        if (!plainDecimal(v.toString(), &r))
            throw ParameterError(QStringLiteral("参数“%1”的值“%2”不是数字，不能分解到个人！").arg(c, v.toString()));
        return r;
    };
    EmployerRates r;
    // Rates are read in this order, so when several are unusable the pension rate is the one
    // reported.
    r.pension = rate("dwyl");
    r.medical = rate("dwel1");
    r.supplementary = rate("dwel2");
    r.unemployment = rate("dwsy");
    return r;
}

int typedAdjustmentRows(const QSqlDatabase &db)
{
    // NULL and blank-only cells count as empty alike, and a row with several typed kinds is
    // counted once.
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_fz WHERE TRIM(COALESCE(TZ_YB, '')) <> ''"
                                     " OR TRIM(COALESCE(TZ_EL, '')) <> '' OR TRIM(COALESCE(TZ_SY, '')) <> ''"))
        .toInt();
}

RebuildResult rebuildApportionment(const QSqlDatabase &db, const QString &period, int lockWaitSeconds)
{
    // The period goes through the same check the parameter table applies to ny, so an empty or
    // malformed period throws before the rates are read or the transaction opens.
    if (period.isEmpty() || !reference::checkParameterValue(QStringLiteral("ny"), period).isEmpty())
        throw ParameterError(QStringLiteral("参数表中的当前年月“%1”不是六位年月（YYYYMM），不能分解到个人！").arg(period));
    const EmployerRates rates = readEmployerRates(db);
    const Dialect &dialect = dialectOf(db);

    RebuildResult result;
    // The transaction opens before the lock, so the delete, the shares table and the insert commit
    // together or not at all.
    TransactionGuard guard(db);
    const monthly::PeriodLock lock = monthly::lockForPeriod(db, period, QStringLiteral("grb_fz"), lockWaitSeconds);
    result.periodChanged = lock == monthly::PeriodLock::PeriodChanged;
    result.busy = lock == monthly::PeriodLock::Busy;
    // When the lock is Busy or PeriodChanged, the result carries only that flag, with zero rows
    // and zero totals, and grb_fz is left untouched.
    if (lock != monthly::PeriodLock::Held)
        return result;
    // Every row goes, typed TZ_YB, TZ_EL and TZ_SY adjustments included; the new rows carry none.
    exec(db, QStringLiteral("DELETE FROM grb_fz"));

    // The shares depend on the base alone: compute them once per distinct base text in
    // the program (the one rounding), then copy every person with his base's shares
    // in one statement.
    const QString shares = dialect.temporaryTable(QStringLiteral("fz_shares"));
    // A table left over on this connection is dropped first, so the create cannot collide with it.
    exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(shares));
    exec(db, dialect.createTemporaryTable(shares, QStringLiteral("pjgz text PRIMARY KEY, base text, dwyl text, dwel text, dwsy text,"
                                                                 " sb_dwyl text, sb_dwel text, sb_dwsy text")));
    QList<QVariantList> rows;
    // The bases as the employee table holds them (GRB shows grb_d's own column).
    QSqlQuery bases = exec(db, QStringLiteral("SELECT DISTINCT COALESCE(pjgz, '') FROM grb_d WHERE bybz = '1'"));
    // One row per distinct base text; for example, fifty employees with pjgz '5000' share a single
    // computation. A NULL base is folded to '' here and again in the join, so those employees
    // still match a row.
    while (bases.next()) {
        const QString text = bases.value(0).toString();
        const double base = val(QStringView(text));
        const EmployerShares s = employerShares(base, rates);
        // The key keeps the original text so the join matches it exactly, while base holds the
        // normalised numberText, which fills pjgzyl, pjgzel and pjgzsy.
        rows << QVariantList{text, numberText(base), s.dwyl, s.dwel, s.dwsy, s.sbDwyl, s.sbDwel, s.sbDwsy};
    }
    // The read is released before insertRows writes to the same connection.
    bases.finish();
    reference::insertRows(db, shares, {"pjgz", "base", "dwyl", "dwel", "dwsy", "sb_dwyl", "sb_dwel", "sb_dwsy"}, rows);

    // The period is bound once as bgny for every row, and Y, e and s are cast to text for grb_fz's
    // text columns.
    QSqlQuery insert = exec(
        db,
        QStringLiteral("INSERT INTO grb_fz (xm, gh, sfzh, dwbm, dwmc, pjgz, pjgzyl, yl, pjgzel, el, pjgzsy, sy, sybz, bybz,"
                       " bm, Y, e, s, dwgjj, grgjj, bgny, dwyl, dwel, dwsy, SB_DWYL, SB_DWEL, SB_DWSY)"
                       " SELECT g.xm, g.gh, g.sfzh, g.dwbm, g.dwmc, g.pjgz, r.base, g.yl, r.base, g.el, r.base, g.sy, g.sybz, g.bybz, g.bm, CAST(g.Y AS TEXT), CAST(g.e AS TEXT),"
                       " CAST(g.s AS TEXT), g.dwgjj, g.grgjj, ?, r.dwyl, r.dwel, r.dwsy, r.sb_dwyl, r.sb_dwel, r.sb_dwsy"
                       " FROM GRB g JOIN %1 r ON r.pjgz = COALESCE(g.pjgz, '') WHERE g.bybz = '1' ORDER BY g.rid")
            .arg(shares),
        {period});
    // Qt reports -1 when the driver cannot tell the count, so the table is counted afterwards
    // instead.
    result.rows = insert.numRowsAffected();
    insert.finish();
    exec(db, QStringLiteral("DROP TABLE %1").arg(shares));
    if (result.rows < 0)
        result.rows = scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_fz")).toInt();
    // The totals the window shows, summed before the commit: a base out of all measure
    // whose sums are beyond the largest number fails the rebuild here, leaving the
    // apportionment as it was, instead of after a rebuild that could not be shown.
    result.totals = apportionmentTotals(db);
    guard.commit();
    return result;
}

// The grid's rows, packed: the texts and the hidden key last (its text; read it
// with toLongLong).
static PackedRows gridRows(const QSqlDatabase &db, const QString &rest, const QVariantList &values = {})
{
    return fetchPacked(db, gridTexts() << QStringLiteral("rid"), rest, values);
}

PackedRows apportionmentRows(const QSqlDatabase &db)
{
    // Units sort by the dialect's byte order so both engines agree, then by val(gh), with rid
    // breaking ties.
    return gridRows(db, QStringLiteral("FROM grb_fz ORDER BY %1, val(gh), rid").arg(dialectOf(db).byteOrder(QStringLiteral("dwbm"))));
}

PackedRows apportionmentRow(const QSqlDatabase &db, qint64 rid)
{
    return gridRows(db, QStringLiteral("FROM grb_fz WHERE rid = ?"), {rid});
}

PackedRows personDifferences(const QSqlDatabase &db)
{
    const Dialect &d = dialectOf(db);
    return fetchPacked(db,
                       {"DWBM", "DWMC", "GH", "XM", "sfzh", "pjgz", "DWYL", "SB_DWYL", "DWEL", "SB_DWEL", "DWSY", "SB_DWSY"},
                       QStringLiteral("FROM grb_fz_err ORDER BY %1, %2, rid")
                           .arg(d.byteOrder(QStringLiteral("DWBM")), d.byteOrder(QStringLiteral("GH"))));
}

ResultSet unitDifferences(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT DWBM, DWMC, dwyl1, sb_dwyl1, dwEL1, sb_dwel1, dwsy1, sb_dwsy1"
                                       " FROM grb_fz_err_dwbm ORDER BY %1")
                            .arg(dialectOf(db).byteOrder(QStringLiteral("DWBM"))));
}

ApportionmentTotals apportionmentTotals(const QSqlDatabase &db)
{
    // grb_fz_check is read as a single row, and an empty result leaves all ten totals at zero.
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT pjgz, dwyl1, gryl, dwEL1, grel, dwsy1, grsy, dwyl2, DWEL2, dwsy2"
                                                     " FROM grb_fz_check"));
    ApportionmentTotals t;
    if (rs.rows.isEmpty())
        return t;
    const QVariantList &r = rs.rows.first();
    // The pointers must follow the SELECT's column order, because value i is stored through
    // pointer i.
    double *fields[] = {&t.pjgz, &t.dwyl1, &t.gryl, &t.dwel1, &t.grel, &t.dwsy1, &t.grsy, &t.dwyl2, &t.dwel2, &t.dwsy2};
    for (int i = 0; i < 10; ++i)
        *fields[i] = val(r[i]);
    return t;
}

AdjustmentOutcome saveAdjustment(const QSqlDatabase &db, qint64 rid, AdjustmentKind kind, const QString &typed,
                                 const QString &period)
{
    QString stored;
    // A text that typedAmount rejects returns before any transaction opens; otherwise stored holds
    // the form to write.
    if (!typedAmount(typed, &stored))
        return AdjustmentOutcome::NotAnAmount;
    // Any kind other than Pension or Medical writes TZ_SY.
    const char *column = kind == AdjustmentKind::Pension ? "TZ_YB" : kind == AdjustmentKind::Medical ? "TZ_EL" : "TZ_SY";
    TransactionGuard tx(db);
    // Checking the period inside the transaction ties the check to the write, so a month closed
    // meanwhile rejects the save.
    if (!monthly::periodStillIs(db, period))
        return AdjustmentOutcome::PeriodChanged;
    QSqlQuery q = exec(db, QStringLiteral("UPDATE grb_fz SET %1 = ? WHERE rid = ?").arg(QLatin1String(column)),
                       {stored, rid});
    // Zero affected rows means the key no longer exists, for example after a rebuild elsewhere;
    // the empty transaction still commits.
    const bool gone = q.numRowsAffected() == 0;
    q.finish();
    tx.commit();
    return gone ? AdjustmentOutcome::RowGone : AdjustmentOutcome::Saved;
}

QStringList apportionmentPeriods(const QSqlDatabase &db)
{
    QStringList out;
    // A NULL bgny shows up as '', and an empty grb_fz gives an empty list.
    QSqlQuery q = exec(db, QStringLiteral("SELECT DISTINCT COALESCE(bgny, '') FROM grb_fz ORDER BY 1"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tas::settlement
