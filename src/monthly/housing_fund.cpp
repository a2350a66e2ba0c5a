/*
 * Computes an employee's housing-fund proposals from a base, saves the two amounts once the period
 * and row are confirmed, and lists grb_gjj narrowed by unit and staff number.
 */
#include "monthly/housing_fund.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "monthly/period.h"

namespace tas::monthly {

FundProposal fundProposal(const FundRates &p, const QString &base)
{
    // The typed base is read leniently; each rate then goes through F_gjjjfe with the maxpjgz2 and
    // minpjgz2 limits.
    const double b = val(QStringView(base));
    auto amount = [&](double rate) {
        const double a = F_gjjjfe(b, rate, p.maxpjgz2, p.minpjgz2);
        // A negative zero compares equal to 0, so it is replaced by 0.0 and never shown with a
        // minus sign.
        return amountText(a == 0 ? 0.0 : a);
    };
    return {amount(p.dwgjj), amount(p.grgjj)};
}

SaveOutcome saveFundAmounts(const QSqlDatabase &db, qint64 rid, const QString &gh, const QString &dwbm,
                            const QString &period, const QString &dwgjj, const QString &grgjj)
{
    TransactionGuard tx(db);
    if (!periodStillIs(db, period))
        return SaveOutcome::PeriodChanged;
    if (!employeeStillThere(db, rid, gh, dwbm))
        return SaveOutcome::PersonGone;
    // A null amount is stored as an empty text, not as NULL.
    auto t = [](const QString &s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    exec(db, QStringLiteral("UPDATE grb_d SET dwgjj = ?, grgjj = ? WHERE rid = ?"), {t(dwgjj), t(grgjj), rid});
    tx.commit();
    return SaveOutcome::Saved;
}

ResultSet fundList(const QSqlDatabase &db, const QString &dwbm, const QString &gh)
{
    // The stored query's own order: unit code, staff number's value, then the row.
    const QString select = QStringLiteral("SELECT DWBM, DWMC, GH, XM, gjjPJGZ, DWGJJ, GRGJJ FROM grb_gjj");
    const QString order = QStringLiteral(" ORDER BY %1, val(GH), rid").arg(dialectOf(db).byteOrder(QStringLiteral("DWBM")));
    // An empty unit code lists everything even when gh is set; gh narrows only within a given
    // unit.
    if (dwbm.isEmpty())
        return fetchAll(db, select + order);
    if (gh.isEmpty())
        return fetchAll(db, select + QStringLiteral(" WHERE DWBM = ?") + order, {dwbm});
    return fetchAll(db, select + QStringLiteral(" WHERE GH = ? AND DWBM = ?") + order, {gh, dwbm});
}

} // namespace tas::monthly
