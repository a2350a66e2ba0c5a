/*
 * Rebuilds the pension account one year at a time from the texts in its boxes. gr prices a monthly
 * amount from a base and holds it between two limits. yearAmounts applies gr to one year's rates
 * and limits from interestYears, and capMonths holds a months box to that year's cap.
 * computeAccount chains the years so that each balance feeds the next.
 */
#include "calculators/account_interest.h"

#include "calculators/amounts.h"
#include "calculators/year_month.h"
#include "core/numbers.h"

#include <cmath>

namespace tas::calculators {

double gr(double base, double rate, double lower, double upper)
{
    // A product beyond the range of a double is above the upper limit.
    const double product = base * rate / 100;
    double r = std::isfinite(product) ? raiseToTenth(product) : product;
    if (r > upper)
        r = upper;
    // The lower limit is applied last, so it wins when a year's lower limit is above its upper
    // one.
    if (r < lower)
        r = lower;
    return r;
}

YearAmounts yearAmounts(int yearIndex, double base)
{
    // yearIndex must lie inside the interest table, which holds kInterestYears entries.
    const InterestYear &y = interestYears()[size_t(yearIndex)];
    return {gr(base, y.employeeRate, y.employeeLower, y.employeeUpper),
            gr(base, y.creditRate, y.creditLower, y.creditUpper), y.socialCredit};
}

MonthsEntry capMonths(int yearIndex, const QString &typed)
{
    const int cap = interestYears()[size_t(yearIndex)].monthCap;
    if (boxValue(typed) > cap)
        return {true, QString::number(cap)};
    return {false, typed};
}

void computeAccount(std::array<AccountYear, kInterestYears> &years, const std::array<double, kInterestYears> &rates)
{
    for (size_t i = 0; i < years.size(); ++i) {
        AccountYear &y = years[i];
        const double m = boxValue(y.months);
        const double e = boxValue(y.employee), b = boxValue(y.credit), s = boxValue(y.social);
        // Rates are fractions: a rate of 0.1 makes the year's new contributions grow by 1.1.
        const double grow = 1 + rates[i];
        if (i == 0) {
            if (m > 0) {
                y.cumulativeMonths = numberText(m);
                y.employeePart = numberText(raiseToTenth(m * e * grow));
                y.total = numberText(raiseToTenth(m * (e + b + s) * grow));
            } else {
                // A first year without months keeps the result texts it already has, only
                // rewritten in numberText form.
                y.cumulativeMonths = numberText(boxValue(y.cumulativeMonths));
                y.employeePart = numberText(boxValue(y.employeePart));
                y.total = numberText(boxValue(y.total));
            }
            continue;
        }
        // The years must be computed in order, because prev already holds the results written
        // earlier in this same pass.
        const AccountYear &prev = years[i - 1];
        // The carried balance earns the rate twice, so a rate of 0.1 gives a factor of 1.2.
        const double carried = (rates[i] + rates[i]) + 1;
        const double prevMonths = boxValue(prev.cumulativeMonths);
        const double prevEmployee = boxValue(prev.employeePart), prevTotal = boxValue(prev.total);
        if (m > 0) {
            y.cumulativeMonths = numberText(at15(prevMonths + m));
            y.employeePart = numberText(raiseToTenth(prevEmployee * carried + m * e * grow));
            y.total = numberText(raiseToTenth(prevTotal * carried + m * ((e + b) + s) * grow));
        } else if (boxValue(y.cumulativeMonths) == 0 || prevMonths > 0) {
            y.cumulativeMonths = prev.cumulativeMonths;
            y.employeePart = numberText(raiseToTenth(prevEmployee * carried));
            y.total = numberText(raiseToTenth(prevTotal * carried));
        }
    }
}

} // namespace tas::calculators
