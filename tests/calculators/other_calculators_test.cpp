// The account interest and the two pension calculators against worked examples.
#include "calculators/account_interest.h"
#include "calculators/pension.h"
#include "calculators/subsidy_bands.h"

#include <gtest/gtest.h>

using namespace tas::calculators;

// Year amounts are tested against their limits, and typed month counts against each year's cap.
TEST(AccountAmounts, RaiseToTheNextTenthWithinTheYearsLimits)
{
    struct Case { int year; const char *base; double employee, credit, social; };
    const Case cases[] = {
        {1993, "", 6.4, 17.1, 17.8},
        {1993, "500", 15, 40, 17.8},
        {1993, "215", 6.5, 17.2, 17.8},
        {1993, "213", 6.4, 17.1, 17.8},
        {1993, "213.6", 6.4, 17.1, 17.8},
        {1998, "100000", 142.8, 171.4, 0},
        {1998, "1024.2", 51.3, 61.5, 0}, // 51.21 rises to 51.3
        {1993, "abc", 6.4, 17.1, 17.8},
        {1998, "1e308", 142.8, 171.4, 0}, // a product beyond any double: the upper limits
    };
    for (const Case &c : cases) {
        YearAmounts a = yearAmounts(c.year - 1993, QString::fromLatin1(c.base).toDouble());
        // EXPECT_EQ compares the doubles exactly, so each amount must come back as the exact tenth
        // shown, not merely near it.
        EXPECT_EQ(a.employee, c.employee) << c.year << " " << c.base;
        EXPECT_EQ(a.credit, c.credit) << c.year << " " << c.base;
        EXPECT_EQ(a.social, c.social) << c.year << " " << c.base;
    }
    // Each case gives a year index, the typed text, whether it went over that year's cap, and the
    // text kept. Index 0 caps at 15 and index 1 at 12, so "15.5" is over and kept as "15", while
    // "-3" at index 9 is not over and stays.
    struct Months { int index; const char *typed; bool over; const char *text; };
    for (Months m : {Months{0, "15", false, "15"}, Months{0, "15.5", true, "15"}, Months{0, "16", true, "15"},
                     Months{1, "13", true, "12"}, Months{1, "12", false, "12"}, Months{9, "-3", false, "-3"}}) {
        MonthsEntry e = capMonths(m.index, QString::fromLatin1(m.typed));
        EXPECT_EQ(e.over, m.over) << m.typed;
        EXPECT_EQ(e.text, QString::fromLatin1(m.text)) << m.typed;
    }
}

namespace {

// Collects each year's interestRate from interestYears() into one array, which the interest cases
// pass to computeAccount.
std::array<double, kInterestYears> socialRates()
{
    std::array<double, kInterestYears> r{};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = interestYears()[i].interestRate;
    return r;
}

} // namespace

TEST(AccountInterest, BuildsTheBalancesYearByYear)
{
    struct Case {
        const char *name;
        bool interest;
        // Each year is given as texts: months, employee, credit and social amounts. Each result is
        // cumulative months, employee part and total.
        std::vector<std::array<const char *, 4>> inputs; // months, employee, credit, social
        std::vector<std::array<const char *, 3>> results;
    };
    // In "no interest", 12 × 10.6 = 127.2 and 12 × (10.6 + 20 + 17.8) = 580.8. With interest,
    // 580.8 × 1.05 = 609.84 rises to 609.9. Negative months give zeros, and 6.5 months of 10 give
    // 65.
    const Case cases[] = {
        {"chain", true,
         {{"12", "10.6", "20", "17.8"}, {"", "", "", ""}, {"12", "12.4", "24.8", "30.9"}},
         {{"12", "133.6", "609.9"}, {"12", "149.7", "683.1"}, {"24", "325.4", "1631.3"}}},
        {"no interest", false, {{"12", "10.6", "20", "17.8"}}, {{"12", "127.2", "580.8"}}},
        // 122.2 * 1.05 is 128.31: the employee part rises to 128.4.
        {"edge", true, {{"13", "9.4", "0", "0"}}, {{"13", "128.4", "128.4"}}},
        {"empty first year", true, {{"", "", "", ""}, {"12", "10", "0", "0"}}, {{"0", "0", "0"}, {"12", "127.2", "127.2"}}},
        {"fraction", false, {{"6.5", "10", "0", "0"}}, {{"6.5", "65", "65"}}},
        {"negative months", false, {{"-2", "10", "0", "0"}}, {{"0", "0", "0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<AccountYear, kInterestYears> years{};
        for (size_t i = 0; i < c.inputs.size(); ++i)
            years[i] = {QString::fromUtf8(c.inputs[i][0]), QString::fromUtf8(c.inputs[i][1]),
                        QString::fromUtf8(c.inputs[i][2]), QString::fromUtf8(c.inputs[i][3]), {}, {}, {}};
        // All-zero rates stand for no interest.
        std::array<double, kInterestYears> rates{};
        if (c.interest)
            rates = socialRates();
        computeAccount(years, rates);
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(years[i].cumulativeMonths, QString::fromUtf8(c.results[i][0])) << i;
            EXPECT_EQ(years[i].employeePart, QString::fromUtf8(c.results[i][1])) << i;
            EXPECT_EQ(years[i].total, QString::fromUtf8(c.results[i][2])) << i;
        }
    }
}

// Year 0 is empty, so year 1's preset results stand and are carried into year 2.
TEST(AccountInterest, AYearWithoutMonthsKeepsItsResultsOnlyWhenNothingCameBefore)
{
    std::array<AccountYear, kInterestYears> years{};
    years[1].cumulativeMonths = QStringLiteral("7");
    years[1].employeePart = QStringLiteral("70");
    years[1].total = QStringLiteral("90");
    computeAccount(years, {});
    EXPECT_EQ(years[1].cumulativeMonths, QStringLiteral("7"));
    EXPECT_EQ(years[1].total, QStringLiteral("90"));
    EXPECT_EQ(years[2].cumulativeMonths, QStringLiteral("7"));
    EXPECT_EQ(years[2].total, QStringLiteral("90"));
}

TEST(EnterprisePension, PartsOfTheWorkedCase)
{
    struct Subsidy { double balance, subsidy; };
    // A balance of zero or below gets no subsidy. A balance up to 2438 gets 120, and one cent more
    // moves it to the next band. From 10082.5 on, the subsidy stays at 264.
    for (Subsidy s : {Subsidy{0, 0}, Subsidy{-5, 0}, Subsidy{0.01, 120}, Subsidy{2438, 120}, Subsidy{2438.01, 130},
                      Subsidy{10082, 258}, Subsidy{10082.5, 264}, Subsidy{10250, 264}, Subsidy{50000, 264}, Subsidy{5000, 180}})
        EXPECT_EQ(subsidyPension(s.balance), s.subsidy) << s.balance;

    struct Service { const char *text; std::optional<int> years; };
    // The text is four digits of years then months. A month count of 7 or more adds a year, so
    // "2506" gives 25 and "2507" gives 26. Fewer than four digits give no value, and surrounding
    // blanks are ignored.
    for (Service s : {Service{"2506", 25}, Service{"2507", 26}, Service{"0007", 1}, Service{"0000", 0}, Service{"3012", 31},
                      Service{"2513", 26}, Service{"251", std::nullopt}, Service{"", std::nullopt}, Service{" 2507 ", 26}})
        EXPECT_EQ(serviceYears92(QString::fromLatin1(s.text)), s.years) << s.text;

    struct Account { double balance, pension; };
    // Negative balances mirror positive ones: -12014 gives -100.2.
    for (Account a : {Account{12000, 100}, Account{12012, 100.1}, Account{12013, 100.1}, Account{12014, 100.2},
                      Account{24013, 200.1}, Account{-12014, -100.2}})
        EXPECT_EQ(accountPension(a.balance), a.pension) << a.balance;

    // 1480 gives 296 as a fifth and 11.1 per service year. Twenty-six years give 26 × 11.1 =
    // 288.6, and the parts sum to 1044.7.
    EXPECT_EQ(basePension(1480), 296);
    EXPECT_EQ(servicePerYear(1480), 11.1);
    EXPECT_EQ(servicePension(26, 1480), 288.6);
    EXPECT_EQ(holidayRaise(1998), 0);
    EXPECT_EQ(holidayRaise(1999), 80);
    EXPECT_EQ(totalPension(296, 200.1, 288.6, 180, 80), 1044.7);
    EXPECT_EQ(totalPension(296, 0, 0, 0, 80), 376);
}

TEST(InstitutionPension, SubtotalsIncreaseAndTotal)
{
    // In case a, (600 + 400) × 90% + 5% favour = 950. In case b, 234.56 × 85% = 199.376 → 199.4,
    // wages give 150.75, subsidies 12.5, and 1235 × 3% = 37.05 → 37.1. Travel 8 appears only in
    // the total: 399.75 + 8 = 407.75.
    struct Case { InstitutionPay pay; InstitutionPension expected; };
    InstitutionPay zero;
    InstitutionPay a;
    a.items[0] = 600; a.items[10] = 400; a.pensionPercent = 90; a.favourPercent = 5;
    InstitutionPay b;
    b.items[3] = 234.56; b.pensionPercent = 85;
    b.contributions95 = 1235; b.increasePercent = 3;
    b.basicWage = 120.5; b.serviceWage = 30.25;
    b.priceSubsidy = 10; b.housingSubsidy = 2.5; b.travel = 8;
    InstitutionPay c;
    c.items[0] = -234.56; c.pensionPercent = 85;
    const Case cases[] = {
        {zero, {0, 0, 0, 0, 0}},
        {a, {950, 0, 0, 0, 950}},
        {b, {199.4, 150.75, 12.5, 37.1, 407.75}},
        {c, {-199.4, 0, 0, 0, -199.4}},
    };
    for (const Case &k : cases) {
        InstitutionPension r = institutionPension(k.pay);
        EXPECT_EQ(r.xj1, k.expected.xj1);
        EXPECT_EQ(r.xj2, k.expected.xj2);
        EXPECT_EQ(r.xj3, k.expected.xj3);
        EXPECT_EQ(r.zfje, k.expected.zfje);
        EXPECT_EQ(r.yljze, k.expected.yljze);
    }
}
