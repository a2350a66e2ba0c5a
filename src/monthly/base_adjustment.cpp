/*
 * Computes and saves an employee's base adjustment. The rates are read and the employee's grb_d
 * row is found. computeAdjustment clamps the new base to the limits, recomputes the monthly
 * contributions, and works out the differences over the months already paid (dnjfy).
 * saveAdjustment then, in one transaction, adds a JSTZB record, rewrites the grb_d row and adds
 * the differences to BJB. Amounts travel between these steps as texts.
 */
#include "monthly/base_adjustment.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/back_payment_row.h"
#include "monthly/period.h"
#include "reference/contribution.h"

namespace tas::monthly {

namespace {

double v(const QString &s)
{
    return val(QStringView(s));
}

// Never "-0": an amount of nothing is 0.
QString amount(double x)
{
    // x == 0 also holds for -0.0, which is replaced by +0.0.
    return amountText(x == 0 ? 0.0 : x);
}

} // namespace

AdjustmentParameters readAdjustmentParameters(const QSqlDatabase &db)
{
    AdjustmentParameters p;
    p.person = readPersonRates(db);
    p.dwyl = rateParameter(db, QStringLiteral("dwyl"));
    p.dwel1 = rateParameter(db, QStringLiteral("dwel1"));
    p.dwel2 = rateParameter(db, QStringLiteral("dwel2"));
    p.dwsy = rateParameter(db, QStringLiteral("dwsy"));
    return p;
}

AdjustedFound findAdjustedEmployee(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    ResultSet rs = fetchAll(db,
                            QStringLiteral("SELECT rid, xm, pjgz, dnjfy, dnjfze, dngrjf, yld, eld, SYD, gjjpjgz FROM grb_d"
                                           " WHERE gh = ? AND dwbm = ? ORDER BY rid"),
                            {gh, dwbm});
    AdjustedFound f;
    // rows counts every match, but only the first by rid is used, so the caller can notice
    // duplicates.
    f.rows = int(rs.rows.size());
    if (f.rows == 0)
        return f;
    const QVariantList &r = rs.rows.first();
    AdjustedEmployee &e = f.employee;
    e.rid = r[0].toLongLong();
    QString *texts[] = {&e.xm, &e.pjgz, &e.dnjfy, &e.dnjfze, &e.dngrjf, &e.yld, &e.eld, &e.SYD, &e.gjjpjgz};
    int c = 1;
    for (QString *t : texts)
        *t = cellText(r[c++]);
    return f;
}

void adjustFund(const AdjustmentParameters &p, const QString &fundBase, AdjustmentFigures *f)
{
    const double g = v(fundBase);
    const FundRates &r = p.person.fund;
    f->t_dwgjj = amount(F_gjjjfe(g, r.dwgjj, r.maxpjgz2, r.minpjgz2));
    f->t_grgjj = amount(F_gjjjfe(g, r.grgjj, r.maxpjgz2, r.minpjgz2));
}

AdjustmentFigures computeAdjustment(const AdjustmentParameters &p, const AdjustedEmployee &e,
                                    const QString &newBase, const QString &newFundBase)
{
    AdjustmentFigures f;
    const PersonRates &r = p.person;
    f.newjs = newBase;
    // The typed base is clamped: with maxpjgz 20000, a typed 25000 becomes amount(20000); the
    // minimum works the same way from below.
    if (v(f.newjs) > r.maxpjgz)
        f.newjs = amount(r.maxpjgz);
    if (v(f.newjs) < r.minpjgz)
        f.newjs = amount(r.minpjgz);
    const double b = v(f.newjs);
    auto monthly = [&](double rate) { return amount(reference::F_grjfe(b, rate, r.maxpjgz, r.minpjgz)); };
    f.Text7 = monthly(r.ylgr);
    f.Text8 = monthly(r.ylgrjz);
    f.Text9 = monthly(r.elgr);
    f.Text10 = monthly(r.sygr);
    adjustFund(p, newFundBase, &f);

    const double n = b, o = v(e.pjgz), m = v(e.dnjfy);
    auto employer = [&](double rate) {
        // Employer difference is the base change × months paid × rate percent, plus 0.04, passed
        // to sswr with 1. The magnitude is computed the same way in both directions and only its
        // sign flips. Example: n = 5000, o = 4000, m = 3 and rate 20 give 1000 × 3 × 20 / 100 +
        // 0.04 = 600.04 before sswr.
        const double r = n > o ? sswr((n - o) * m * rate / 100 + 0.04, 1) : -sswr((o - n) * m * rate / 100 + 0.04, 1);
        return amount(r);
    };
    f.bjdwyl = employer(p.dwyl);
    // The medical employer rate is the sum of dwel2 and dwel1.
    f.bjdwel = employer(p.dwel2 + p.dwel1);
    f.bjdwsy = employer(p.dwsy);
    // Each employee difference is the new monthly contribution minus the one on file (yld, eld,
    // SYD), times the months paid.
    f.bjgryl = amount(sswr((v(f.Text7) - v(e.yld)) * m, 2));
    f.bjgrel = amount(sswr((v(f.Text9) - v(e.eld)) * m, 2));
    f.bjgrsy = amount(sswr((v(f.Text10) - v(e.SYD)) * m, 2));
    f.Text4 = e.dnjfy;
    // Text2 and Text3 replace dnjfze and dngrjf, the year's totals recomputed at the new monthly
    // amounts for m months.
    f.Text2 = amount(sswr((v(f.Text8) + v(f.Text7)) * m, 2));
    f.Text3 = amount(sswr(m * v(f.Text7), 2));
    return f;
}

SaveOutcome saveAdjustment(const QSqlDatabase &db, const AdjustmentSave &s)
{
    const AdjustmentFigures &f = s.figures;
    TransactionGuard tx(db);
    if (!periodStillIs(db, s.period))
        return SaveOutcome::PeriodChanged;
    if (!employeeStillThere(db, s.rid, s.gh, s.dwbm))
        return SaveOutcome::PersonGone;
    // The JSTZB record is tagged bglx 'TZ' and jfbz '1'. It stores the new base and the new
    // monthly amounts, not the differences.
    exec(db,
         QStringLiteral("INSERT INTO JSTZB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm, pjgzgjj, dwgjj, grgjj)"
                        " VALUES (?, ?, 'TZ', '1', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.gh, s.xm, v(f.newjs), v(f.Text7), v(f.Text9), v(f.Text10), s.period, s.dwbm, v(s.newjsgjj), v(f.t_dwgjj),
          v(f.t_grgjj)});
    exec(db,
         QStringLiteral("UPDATE grb_d SET pjgz = ?, yld = ?, yl2d = ?, eld = ?, SYD = ?, dnjfy = ?, dnjfze = ?,"
                        " dngrjf = ?, gjjpjgz = ?, dwgjj = ?, grgjj = ? WHERE rid = ?"),
         {numberText(v(f.newjs)), f.Text7, f.Text8, f.Text9, f.Text10, f.Text4.isNull() ? QStringLiteral("") : f.Text4,
          f.Text2, f.Text3, numberText(v(s.newjsgjj)), f.t_dwgjj, f.t_grgjj, s.rid});
    BackPaymentWrite w;
    w.gh = s.gh;
    w.dwbm = s.dwbm;
    w.xm = s.xm;
    w.bgny = s.period;
    auto cents = [](const QString &t) { return AmountWrite::add(sswr(v(t), 2)); };
    // ZHBJY receives the month count Text4 unrounded; withinBoxLimit caps its sum at
    // kMostMonthsSoFar.
    w.amounts[ZHBJY] = AmountWrite::add(v(f.Text4));
    w.amounts[ZHGRBJ] = cents(f.bjgryl);
    w.amounts[GRELBJ] = cents(f.bjgrel);
    w.amounts[GRSYBJ] = cents(f.bjgrsy);
    w.amounts[DWYLBJ] = cents(f.bjdwyl);
    w.amounts[DWELBJ] = cents(f.bjdwel);
    w.amounts[DWSYBJ] = cents(f.bjdwsy);
    // Returning here skips tx.commit, so the JSTZB insert and grb_d update of this transaction
    // stay uncommitted together with the BJB write.
    if (writeBackPaymentRow(db, w, s.period) == BackPaymentOutcome::SumTooLarge)
        return SaveOutcome::SumTooLarge;
    tx.commit();
    return SaveOutcome::Saved;
}

} // namespace tas::monthly
