#pragma once
// The account years 1993 to 2002 of the account interest calculator: the month cap,
// the employee contribution and base credit as rate and monthly limits, the fixed
// social credit, the social-insurance interest rate of the year and its tooltip.
#include <QString>
#include <array>

namespace tas::calculators {

inline constexpr int kInterestYears = 10; // 1993..2002

struct InterestYear {
    int year;
    int monthCap;
    double employeeRate, employeeLower, employeeUpper;
    double creditRate, creditLower, creditUpper;
    double socialCredit;
    double interestRate; // fraction: 0.05 is 5 %; the carried balance earns twice it
    const char *tooltip;
};

const std::array<InterestYear, kInterestYears> &interestYears();

} // namespace tas::calculators
