#pragma once
// The two pension calculators: the parts of an enterprise retiree's monthly pension
// from the average wage, the service before 1993 and the account balances; and a
// public-institution retiree's pension from the items of the pay.
#include <QString>
#include <optional>

namespace tas::calculators {

// Whole years of service up to the end of 1992 from "YYMM": 7 months or more count
// as a year. Nothing when the trimmed text is not 4 characters long.
std::optional<int> serviceYears92(const QString &text);

double basePension(double wage);              // 20 % of the wage
double servicePerYear(double wage);           // 0.75 % of the wage raised to the next 0.1
double servicePension(int years, double wage); // years * servicePerYear
double accountPension(double balance);        // balance / 120 raised to the next 0.1
double holidayRaise(int year);                // 80 from 1999 on
// The total of the five parts (each as its box shows it).
double totalPension(double base, double account, double service, double subsidy, double holiday);

struct InstitutionPay {
    double items[11] = {}; // items 1 to 11, paid by percentage
    double pensionPercent = 0, favourPercent = 0; // items 13 and 14
    double basicWage = 0, serviceWage = 0, teachingAllowance = 0; // items 16 to 18
    double priceSubsidy = 0, housingSubsidy = 0; // items 21 and 22
    double contributions95 = 0, increasePercent = 0; // items 25 and 26
    double travel = 0; // item 29
};
struct InstitutionPension {
    double xj1 = 0, xj2 = 0, xj3 = 0, zfje = 0, yljze = 0;
};
InstitutionPension institutionPension(const InstitutionPay &p);

} // namespace tas::calculators
