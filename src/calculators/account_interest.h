#pragma once
// The individual pension account rebuilt year by year, 1993 to 2002: the monthly
// amounts of a year from its base, the cap on its months, and the balances with the
// year's interest (new contributions earn the year's rate, the carried balance twice
// it).
#include "calculators/interest_years.h"

#include <QString>
#include <array>

namespace tas::calculators {

// base * rate / 100 raised to the next 0.1, held between the limits (upper first).
double gr(double base, double rate, double lower, double upper);

struct YearAmounts {
    double employee = 0; // employee contribution per month
    double credit = 0;   // base credit per month
    double social = 0;   // social credit per month
};
YearAmounts yearAmounts(int yearIndex, double base);

// The months box of a year after Enter: the cap when the value exceeds it.
struct MonthsEntry {
    bool over = false;
    QString text;
};
MonthsEntry capMonths(int yearIndex, const QString &typed);

// One year of the account as its boxes stand: the inputs read as texts, the three
// result texts both read (a year without months may keep them) and written.
struct AccountYear {
    QString months, employee, credit, social;
    QString cumulativeMonths, employeePart, total;
};

// Rebuilds the ten years in order with the ten interest rates.
void computeAccount(std::array<AccountYear, kInterestYears> &years, const std::array<double, kInterestYears> &rates);

} // namespace tas::calculators
