/*
 * Prices a back payment period by period from the tables in back_payment_periods. computeKind sums
 * employer lines priced on the wage boxes and employee lines priced on the yearly bases.
 * yearWithoutBase uses the same months to find the earliest base still missing. baseBoxes and
 * enterBase drive the base boxes: which ones are open, and which wage boxes a base is copied into.
 */
#include "calculators/back_payment.h"

#include "calculators/amounts.h"
#include "calculators/year_month.h"
#include "core/numbers.h"

#include <algorithm>

namespace tas::calculators {

namespace {

// The multiplication sign placed between the factors of a caption.
const QString kTimes = QString(QChar(0x00D7));

QString caption(const Period &p, double value, double months, double amount)
{
    return p.text + captionNumber(value) + kTimes + captionNumber(months) + kTimes + captionNumber(p.rate) +
           QStringLiteral("% = ") + captionNumber(amount);
}

} // namespace

QString effectiveStart(Kind kind, const QString &start)
{
    const QString s = start.trimmed();
    const QString &first = kindTable(kind).insuranceStart;
    // Six-digit year-month texts compare as strings in date order, so a pension start of "199001"
    // becomes "199301". An empty start sorts below every date and is raised as well.
    return s < first ? first : s;
}

KindResult computeKind(Kind kind, const QString &start, const QString &end, const BackPaymentInputs &in,
                       const QString &settlementYear)
{
    const KindTable &t = kindTable(kind);
    const QString s = effectiveStart(kind, start);
    const QString e = end.trimmed();
    KindResult r;
    if (!settlementYear.isEmpty())
        r.settlementMonths = periodMonths(s, e, settlementYear + QStringLiteral("01"), settlementYear + QStringLiteral("12"));

    double employerSum = 0, employeeSum = 0, accountSum = 0;
    for (const Period &p : t.employer) {
        PeriodLine l;
        l.label = p.label;
        l.months = periodMonths(s, e, p.first, p.last);
        const double wage = in.wages[size_t(p.box)];
        // Employer amounts are not raised: the wage times the months times the rate, held at 15
        // digits.
        l.amount = at15(wage * l.months * p.rate / 100);
        l.caption = caption(p, wage, l.months, l.amount);
        employerSum += l.amount;
        r.employer << l;
    }
    for (const Period &p : t.employee) {
        PeriodLine l;
        l.label = p.label;
        l.months = periodMonths(s, e, p.first, p.last);
        const double base = in.base(p.box);
        // Employee amounts raise the monthly contribution to the tenth first and then multiply it
        // by the months.
        l.amount = at15(raiseToTenth(base * p.rate / 100) * l.months);
        if (kind == Kind::Pension) {
            double monthly = raiseToTenth(base * p.accountRate / 100);
            // A cap of 0 means no cap, so from s01 on the full raised account share is credited.
            if (p.accountCap > 0 && monthly > p.accountCap)
                monthly = p.accountCap;
            l.account = at15((monthly + p.socialPart) * l.months);
            accountSum += l.account;
        }
        l.caption = caption(p, base, l.months, l.amount);
        employeeSum += l.amount;
        r.employeeMonths += l.months;
        r.employee << l;
    }
    // Only the employer total is rounded, to one decimal; the employee and account totals stay at
    // 15 digits.
    r.employerTotal = sswr(at15(employerSum), 1);
    r.employeeTotal = at15(employeeSum);
    r.accountTotal = at15(accountSum);
    return r;
}

namespace {

// The contribution year whose base feeds a unit average-wage box (up to March 2000
// the base of the following contribution year).
int baseYearOfWage(int box)
{
    // The wage of box 3 covers 1996 and feeds the 1997 base. Boxes 6 and 11 both feed the 2000
    // base.
    switch (box) {
    case 6:
    case kWage2000AprDec: return 2000;
    case 7:
    case 8: return 2001;
    case 9: return 2002;
    case 10: return 2003;
    default: return 1994 + box;
    }
}

} // namespace

int yearWithoutBase(Kind kind, const QString &start, const QString &end, const BackPaymentInputs &in)
{
    const KindTable &t = kindTable(kind);
    const QString s = effectiveStart(kind, start);
    const QString e = end.trimmed();
    int year = 0;
    auto need = [&year](int y) { year = year == 0 ? y : std::min(year, y); };
    for (const Period &p : t.employee)
        if (periodMonths(s, e, p.first, p.last) > 0 && in.base(p.box) == 0)
            need(p.box);
    for (const Period &p : t.employer)
        if (periodMonths(s, e, p.first, p.last) > 0 && in.wages[size_t(p.box)] == 0)
            need(baseYearOfWage(p.box));
    return year;
}

BaseBoxes baseBoxes(const QString &ylStart, const QString &ylEnd, const QString &elStart, const QString &elEnd,
                    const QString &syStart, const QString &syEnd)
{
    auto startOf = [](Kind kind, const QString &start, const QString &end) {
        // A kind with an end begins at its effective start. Without an end the raw start is used,
        // and an empty start stands for 200202.
        const double v = boxValue(boxValue(end) != 0 ? effectiveStart(kind, start) : start);
        return v == 0 ? 200202.0 : v;
    };
    auto endOf = [](const QString &t) { double v = boxValue(t); return v == 0 ? 199301.0 : v; };
    const double qs = std::min({startOf(Kind::Pension, ylStart, ylEnd), startOf(Kind::Medical, elStart, elEnd),
                                startOf(Kind::Unemployment, syStart, syEnd)});
    const double zz = std::max({endOf(ylEnd), endOf(elEnd), endOf(syEnd)});
    const QString qsText = numberText(qs), zzText = numberText(zz);
    // Box numbers count years from 1990, so 1993 is 3. A start month of January to March belongs
    // to the previous contribution year, unless the end year is 1993. For example, 199502 to
    // 200106 gives ks 4 and js 12, which opens the boxes for 1994 to 2002 and puts the focus on
    // 1994.
    int ks = int(boxValue(qsText.left(4))) - 1990;
    const int js = int(boxValue(zzText.left(4))) - 1990 + 1;
    if (boxValue(qsText.mid(4, 2)) <= 3 && qsText.size() >= 6 && zzText.left(4) != QStringLiteral("1993"))
        --ks;
    if (ks <= 3)
        ks = 3;
    BaseBoxes b;
    for (int i = 3; i <= 12; ++i)
        b.enabled[size_t(i - 3)] = ks <= i && i <= js;
    b.enabled[size_t(13 - 3)] = true;
    // Only a box that exists and is open takes the focus.
    if (ks <= 13 && b.enabled[size_t(ks - 3)])
        b.focusYear = 1990 + ks;
    return b;
}

BaseEntry enterBase(int year, const QString &typed)
{
    BaseEntry e;
    const QString typedValue = numberText(boxValue(typed));
    e.limited = limitBaseText(year, typed);
    const QString limitedValue = numberText(boxValue(e.limited));
    // The wage boxes are the inverse of baseYearOfWage. 1997 writes box 3, and 2000 writes the
    // typed value to boxes 6 and 11. 2001 writes the typed value to box 7 and the limited text to
    // box 8. 2002 and 2003 write the limited value, and 1993 writes nothing.
    switch (year) {
    case 1993: break;
    case 2000: e.wages = {{6, typedValue}, {kWage2000AprDec, typedValue}}; break;
    case 2001: e.wages = {{7, typedValue}, {8, e.limited}}; break;
    case 2002: e.wages = {{9, limitedValue}}; break;
    case 2003: e.wages = {{10, limitedValue}}; break;
    default: e.wages = {{year - 1994, typedValue}}; break;
    }
    return e;
}

} // namespace tas::calculators
