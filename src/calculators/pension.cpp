/*
 * Computes the pension parts. The enterprise parts come from the average wage, the years of
 * service and the account balance, each rounded through at15 or raised to the next tenth. The
 * institution pension adds the pay items, with its percentage parts rounded through sswr to one
 * place before everything is summed.
 */
#include "calculators/pension.h"

#include "calculators/amounts.h"
#include "calculators/year_month.h"
#include "core/numbers.h"

namespace tas::calculators {

std::optional<int> serviceYears92(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 4)
        return std::nullopt;
    // The first two characters are the years and the last two the months. Example: "1507" gives 15
    // years and 7 months, so 16; "1506" gives 15.
    const int years = int(boxValue(t.left(2)));
    const double months = boxValue(t.mid(2, 2));
    return months >= 7 ? years + 1 : years;
}

double basePension(double wage) { return at15(wage * 0.2); }
double servicePerYear(double wage) { return raiseToTenth(wage * 0.75 / 100); }
double servicePension(int years, double wage) { return at15(years * servicePerYear(wage)); }
double accountPension(double balance) { return raiseToTenth(balance / 120); }
// Years up to 1998 get no holiday raise.
double holidayRaise(int year) { return year >= 1999 ? 80 : 0; }

double totalPension(double base, double account, double service, double subsidy, double holiday)
{
    return at15(at15(base) + at15(account) + at15(service) + at15(subsidy) + at15(holiday));
}

InstitutionPension institutionPension(const InstitutionPay &p)
{
    double s = 0;
    for (double v : p.items)
        s += v;
    InstitutionPension r;
    // The eleven percentage items are added first, then both percentages are applied to the
    // rounded sum.
    r.xj1 = sswr(at15((p.favourPercent + p.pensionPercent) * at15(s) / 100), 1);
    r.xj2 = at15(p.basicWage + p.serviceWage + p.teachingAllowance);
    r.xj3 = at15(p.priceSubsidy + p.housingSubsidy);
    // The increase is a percentage of the 1995 contributions, rounded separately.
    r.zfje = sswr(at15(p.increasePercent * p.contributions95 / 100), 1);
    r.yljze = at15(r.xj1 + r.xj2 + r.xj3 + r.zfje + p.travel);
    return r;
}

} // namespace tas::calculators
