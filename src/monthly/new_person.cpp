/*
 * Computes the amounts the new-person window shows, and stores a new employee. newPersonAmounts
 * and newPersonFund clamp a typed base to the limits in PersonRates and format every value with
 * numberText. idNumberHolder finds an employee already holding an identity number. addNewPerson
 * makes its checks and its two inserts inside one transaction, and commits only when every check
 * passes.
 */
#include "monthly/new_person.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/period.h"
#include "reference/contribution.h"

namespace tas::monthly {

BaseAmounts newPersonAmounts(const PersonRates &p, const QString &baseText)
{
    double b = val(QStringView(baseText));
    // The upper limit is applied first and the lower last, so inverted limits let the lower win.
    // With max 9000, min 10000 and 5000 typed, b becomes 10000.
    if (b > p.maxpjgz)
        b = p.maxpjgz;
    if (p.minpjgz > b)
        b = p.minpjgz;
    auto amount = [&](double rate) { return numberText(reference::F_grjfe(b, rate, p.maxpjgz, p.minpjgz)); };
    return {numberText(b), amount(p.ylgr), amount(p.elgr), amount(p.sygr), amount(p.ylgrjz)};
}

FundAmounts newPersonFund(const PersonRates &p, const QString &fundBaseText)
{
    double g = val(QStringView(fundBaseText));
    // A zero base stays zero, meaning no housing fund. Any other base is first raised to the lower
    // limit and then capped by the upper, so the upper wins here. With min 1000, 500 typed gives
    // 1000.
    if (p.fund.minpjgz2 > g && g != 0)
        g = p.fund.minpjgz2;
    if (p.fund.maxpjgz2 < g)
        g = p.fund.maxpjgz2;
    // This also catches a positive base that an upper limit of 0 cut to 0.
    if (g == 0)
        return {numberText(g), QStringLiteral("0"), QStringLiteral("0")};
    return {numberText(g), numberText(F_gjjjfe(g, p.fund.dwgjj, p.fund.maxpjgz2, p.fund.minpjgz2)),
            numberText(F_gjjjfe(g, p.fund.grgjj, p.fund.maxpjgz2, p.fund.minpjgz2))};
}

std::optional<IdNumberHolder> idNumberHolder(const QSqlDatabase &db, const QString &sfzh)
{
    // A number that normalizes to empty is never looked up.
    const QString number = typedKeyText(sfzh, KeyKind::IdNumber);
    if (number.isEmpty())
        return std::nullopt;
    // TRIM on the stored value makes blanks kept in grb_d irrelevant to the match.
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT dwbm, gh, xm FROM grb_d WHERE TRIM(sfzh) = ? ORDER BY rid"), {number});
    if (rs.rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rs.rows.first();
    return IdNumberHolder{cellText(r[0]), cellText(r[1]), cellText(r[2])};
}

SaveOutcome addNewPerson(const QSqlDatabase &db, const NewPerson &typed)
{
    // A key that differs only by blanks is the same key: "1 " is the employee "1".
    NewPerson p = typed;
    p.gh = typed.gh.trimmed();
    p.dwbm = typed.dwbm.trimmed();
    // The keys are normalized before the transaction, so the checks and the inserts all see the
    // same texts.
    p.sfzh = typedKeyText(typed.sfzh, KeyKind::IdNumber); // stored as the queries look it up
    TransactionGuard tx(db);
    // Every early return leaves the transaction uncommitted, so nothing written in it is kept.
    if (!periodStillIs(db, p.period))
        return SaveOutcome::PeriodChanged;
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM DWB WHERE DWBM = ?"), {p.dwbm}).toLongLong() == 0)
        return SaveOutcome::NoSuchUnit;
    // The stored keys are trimmed as well, so a stored "1 " blocks a new "1".
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d WHERE TRIM(gh) = ? AND TRIM(dwbm) = ?"), {p.gh, p.dwbm}).toLongLong() > 0)
        return SaveOutcome::PersonExists;
    // A null text is bound as "" rather than NULL.
    auto t = [](const QString &s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    exec(db,
         QStringLiteral("INSERT INTO grb_d (gh, xm, CJGZNY, gl92, sfzh, pjgz, yld, eld, SYD, yl2d, sybz, bybz, bm,"
                        " Y, e, s, dwbm, gjjpjgz, dwgjj, grgjj)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', '1', '00', 1, 1, 1, ?, ?, ?, ?)"),
         {t(p.gh), t(p.xm), t(p.CJGZNY), t(p.gl92), t(p.sfzh), t(p.pjgz), t(p.yld), t(p.eld), t(p.SYD), t(p.yl2d),
          t(p.dwbm), t(p.gjjpjgz), t(p.dwgjj), t(p.grgjj)});
    exec(db,
         QStringLiteral("INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm)"
                        " VALUES (?, ?, ?, '1', ?, ?, ?, ?, ?, ?)"),
         {t(p.gh), t(p.xm), t(p.bglx), val(QStringView(p.pjgz)), val(QStringView(p.yld)), val(QStringView(p.eld)),
          val(QStringView(p.SYD)), p.period, t(p.dwbm)});
    tx.commit();
    return SaveOutcome::Saved;
}

} // namespace tas::monthly
