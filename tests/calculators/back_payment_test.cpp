// The back-payment calculator's computations against worked examples: months per
// period, the pension, medical and unemployment amounts and captions, the year-month
// checks, the enabling of the base boxes and the base entry.
#include "calculators/amounts.h"
#include "calculators/back_payment.h"
#include "calculators/year_month.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tas::calculators;

namespace {

// Collects the months of each line in order, so whole period lists can be compared at once.
std::vector<double> months(const QList<PeriodLine> &lines)
{
    std::vector<double> m;
    for (const PeriodLine &l : lines)
        m.push_back(l.months);
    return m;
}

// Finds a period line by label. A missing label adds a non-fatal failure and returns a static
// empty line, because the returned reference must still refer to something.
const PeriodLine &line(const QList<PeriodLine> &lines, const char *label)
{
    for (const PeriodLine &l : lines)
        if (l.label == QLatin1String(label))
            return l;
    static PeriodLine none;
    ADD_FAILURE() << "no line " << label;
    return none;
}

// A base year goes to index year - kFirstBaseYear, and a wage box number is its own index, except
// 71, which stands for kWage2000AprDec.
BackPaymentInputs inputs(std::initializer_list<std::pair<int, double>> bases,
                         std::initializer_list<std::pair<int, double>> wages)
{
    BackPaymentInputs in;
    for (auto [year, v] : bases)
        in.bases[size_t(year - kFirstBaseYear)] = v;
    for (auto [box, v] : wages)
        in.wages[size_t(box == 71 ? kWage2000AprDec : box)] = v;
    return in;
}

} // namespace

TEST(PensionMonths, CountsTheRangeInEveryPeriodAndTheSettlementYear)
{
    struct Case {
        const char *start, *end, *year;
        std::vector<double> employee, employer;
        double settlement, total;
    };
    // Employee periods follow contribution years and employer periods differ. For example,
    // 199305-199402 puts 10 months into the employee period 199301-199403, but 8 into the
    // employer's 1993 and 2 into 1994. An empty start counts from 199301. Settlement months are
    // the months inside the given year: 12 for 2003 and none for 2004. An empty end, or an end
    // before the start, counts nothing.
    const Case cases[] = {
        {"199305", "199402", "2003", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {8, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 10},
        {"", "199512", "2003", {15, 12, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {12, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 36},
        {"200201", "200312", "2003", {0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 10, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 12, 9}, 12, 24},
        {"200201", "200312", "2004", {0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 10, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 12, 9}, 0, 24},
        {"200305", "200312", "2003", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}, 8, 8},
        {"199301", "200312", "2003", {15, 12, 12, 12, 12, 12, 12, 12, 12, 2, 10, 4, 5}, {12, 12, 12, 12, 12, 12, 12, 3, 8, 4, 12, 12, 9}, 12, 132},
        {"200206", "200206", "2002", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 1, 1},
        {"199301", "199403", "2003", {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {12, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 15},
        {"199505", "", "1995", std::vector<double>(13, 0), std::vector<double>(13, 0), 0, 0},
        {"199805", "199801", "1998", std::vector<double>(13, 0), std::vector<double>(13, 0), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end + " in " + c.year);
        KindResult r = computeKind(Kind::Pension, QString::fromLatin1(c.start), QString::fromLatin1(c.end), {},
                                   QString::fromLatin1(c.year));
        EXPECT_EQ(months(r.employee), c.employee);
        EXPECT_EQ(months(r.employer), c.employer);
        EXPECT_EQ(r.settlementMonths, c.settlement);
        EXPECT_EQ(r.employeeMonths, c.total);
    }
}

TEST(PensionBackPayment, PricesThePeriodsAndKeepsTheTotalsExact)
{
    KindResult r = computeKind(Kind::Pension, QStringLiteral("199301"), QStringLiteral("199312"),
                               inputs({{1993, 712}}, {{0, 712}}), QStringLiteral("2003"));
    // The caption shows the unrounded product 2178.72, while the total is kept to one decimal as
    // 2178.7.
    EXPECT_EQ(line(r.employer, "L93").caption, QStringLiteral("199301-199312 712× 12× 25.5% =  2178.72"));
    // 712 × 3% is 21.36 a month, rounded up to 21.4; times 12 this gives 256.8 rather than 256.32.
    EXPECT_EQ(line(r.employee, "s93").caption, QStringLiteral("199301-199403年度 712× 12× 3% =  256.8"));
    EXPECT_EQ(line(r.employer, "l94").caption, QStringLiteral("199401-199412 0× 0× 25.5% =  0"));
    EXPECT_EQ(line(r.employee, "s032").caption, QStringLiteral("200308-200403年度 0× 0× 8% =  0"));
    // The account part 727.2 is 12 × (42.8 + 17.8): the capped 42.8 plus the 1993 social part.
    EXPECT_DOUBLE_EQ(line(r.employee, "s93").account, 727.2);
    EXPECT_EQ(r.employerTotal, 2178.7);
    EXPECT_EQ(totalNumber(r.employerTotal), QStringLiteral("2178.7"));
    // 21.4 a month over 12 months is exactly 256.8, not a hair below it.
    EXPECT_EQ(r.employeeTotal, 256.8);
    EXPECT_EQ(r.accountTotal, 727.2);
    EXPECT_EQ(r.employeeMonths, 12);
}

TEST(PensionBackPayment, RoundsEachMonthUpAndCapsTheAccount)
{
    // The employee's 3% is rounded up to one decimal each month: 535 gives 16.05 → 16.1, 710 gives
    // exactly 21.3, and 711 gives 21.33 → 21.4. The account part is capped at 42.8 a month in
    // 1993, plus the social part of 17.8, or 23.4 in 1994.
    struct Case { int year; double base; double employeeAmount; double account; };
    // 12 months of the year; the account part includes the social part.
    const Case cases[] = {
        {1993, 535, 16.1 * 12, (42.8 + 17.8) * 12}, // account 42.84 + .04 -> 42.8, not above the cap
        {1993, 536, 16.1 * 12, (42.8 + 17.8) * 12}, // 42.9 held at 42.8
        {1993, 710, 21.3 * 12, (42.8 + 17.8) * 12},
        {1993, 711, 21.4 * 12, (42.8 + 17.8) * 12},
        {1994, 0, 0, 23.4 * 12},                   // the social part whatever the base
        {1993, -711, -21.4 * 12, (-56.9 + 17.8) * 12}, // a negative base rounds like a positive one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        // Both ranges cover twelve months inside one employee period, s93 or s94.
        const QString first = c.year == 1993 ? QStringLiteral("199304") : QStringLiteral("199404");
        const QString last = c.year == 1993 ? QStringLiteral("199403") : QStringLiteral("199503");
        KindResult r = computeKind(Kind::Pension, first, last, inputs({{c.year, c.base}}, {}));
        const PeriodLine &l = line(r.employee, c.year == 1993 ? "s93" : "s94");
        EXPECT_EQ(l.months, 12);
        EXPECT_EQ(l.amount, at15(c.employeeAmount));
        EXPECT_EQ(l.account, at15(c.account));
    }
    // Without a 1993 base, the employer line takes wage box 0: 213.6 × 12 × 25.5% = 653.616, shown
    // unrounded.
    KindResult wage = computeKind(Kind::Pension, QStringLiteral("199301"), QStringLiteral("199312"), inputs({}, {{0, 213.6}}));
    EXPECT_EQ(line(wage.employer, "L93").caption, QStringLiteral("199301-199312 213.6× 12× 25.5% =  653.616"));
}

TEST(MedicalBackPayment, WorkedExample)
{
    // The employer total 6624 is 1200 × 4 × 12% = 576 from wage box 71 for 200012-200103, plus
    // 1872, 2016 and 2160 for 1300, 1400 and 1500 over 12 months. The employee total 1040.8 starts
    // with 1201 × 2% = 24.02, rounded up to 24.1, × 4 = 96.4, then adds 295.2, 312 and 337.2 for
    // 1230, 1300 and 1401.
    KindResult r = computeKind(Kind::Medical, QStringLiteral("200012"), QStringLiteral("200403"),
                               inputs({{2000, 1201}, {2001, 1230}, {2002, 1300}, {2003, 1401}},
                                      {{71, 1200}, {8, 1300}, {9, 1400}, {10, 1500}}));
    EXPECT_EQ(months(r.employer), (std::vector<double>{0, 0, 0, 0, 4, 12, 12, 12}));
    EXPECT_EQ(months(r.employee), (std::vector<double>{0, 0, 0, 4, 12, 12, 12}));
    EXPECT_EQ(r.employerTotal, 6624);
    EXPECT_EQ(r.employeeTotal, 1040.8);
    EXPECT_EQ(totalNumber(r.employeeTotal), QStringLiteral("1040.8"));
    EXPECT_EQ(line(r.employer, "el0012_0103").caption, QStringLiteral("200012-200103 1200× 4× 12% =  576"));
    // Lines before the medical start are still listed, with zero months.
    EXPECT_EQ(line(r.employee, "y98").caption, QStringLiteral("1998年度(199810-199903) 0× 0× 1% =  0"));
    EXPECT_EQ(line(r.employee, "y01").caption, QStringLiteral("2000年度2(200012-200103) 1201× 4× 2% =  96.4"));
    EXPECT_EQ(line(r.employer, "el9810_9812").caption, QStringLiteral("199810-199812 0× 0× 5.5% =  0"));
}

TEST(BackPayment, EveryKindStartsNoEarlierThanItsInsurance)
{
    // Employer months are counted from each insurance's first month, whatever the start: 199301
    // for pension, 199810 for unemployment and 200012 for medical.
    struct Case { Kind kind; const char *start, *end; double employerMonths; };
    const Case cases[] = {
        {Kind::Medical, "", "199812", 0},          // medical began in 200012
        {Kind::Medical, "199901", "200101", 2},    // counted from 200012
        {Kind::Unemployment, "", "199812", 3},     // unemployment began in 199810
        {Kind::Unemployment, "199301", "199812", 3},
        {Kind::Pension, "", "199312", 12},
        {Kind::Medical, "200012", "200012", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        KindResult r = computeKind(c.kind, QString::fromLatin1(c.start), QString::fromLatin1(c.end), {});
        double sum = 0;
        for (double m : months(r.employer))
            sum += m;
        EXPECT_EQ(sum, c.employerMonths);
    }
}

TEST(UnemploymentBackPayment, WorkedExampleAndWidestRange)
{
    KindResult r = computeKind(Kind::Unemployment, QStringLiteral("199901"), QStringLiteral("199912"),
                               inputs({{1998, 800}, {1999, 900}}, {{6, 1000}, {8, 1500}}));
    // 800 × 3 × 1% = 24 and 900 × 9 × 1% = 81 give the employee total 105. The employer's 1999
    // line, 1000 × 12 × 1% = 120, is its whole total, because its 2% line has no months.
    EXPECT_EQ(line(r.employee, "sg9810_9903").caption, QStringLiteral("1998年度(199810-199903) 800× 3× 1% =  24"));
    EXPECT_EQ(line(r.employee, "sg9904_0003").caption, QStringLiteral("1999年度(199904-200003) 900× 9× 1% =  81"));
    EXPECT_EQ(line(r.employer, "sd9901_9912").caption, QStringLiteral("199901-199912 1000× 12× 1% =  120"));
    EXPECT_EQ(line(r.employer, "sd0104_0203").caption, QStringLiteral("200104-200203 1500× 0× 2% =  0"));
    EXPECT_EQ(totalNumber(r.employerTotal), QStringLiteral("120"));
    EXPECT_EQ(totalNumber(r.employeeTotal), QStringLiteral("105"));

    // The widest range, 199810-200312, shows the employee periods 200004-200011 (8 months) and
    // 200012-200103 (4 months), and a last period 200304-200312 of 9 months.
    KindResult wide = computeKind(Kind::Unemployment, QStringLiteral("199810"), QStringLiteral("200312"), {});
    EXPECT_EQ(months(wide.employee), (std::vector<double>{6, 12, 8, 4, 12, 12, 9}));
    EXPECT_EQ(months(wide.employer), (std::vector<double>{3, 12, 3, 8, 4, 12, 12, 9}));

    struct Rounding { double base; double monthly; };
    // The monthly 1% is rounded up to one decimal: 1201 gives 12.01 → 12.1, 1234 gives 12.34 →
    // 12.4, and 1000 stays at 10.
    for (Rounding c : {Rounding{1201, 12.1}, Rounding{1234, 12.4}, Rounding{1000, 10}}) {
        KindResult one = computeKind(Kind::Unemployment, QStringLiteral("200104"), QStringLiteral("200104"),
                                     inputs({{2001, c.base}}, {}));
        EXPECT_EQ(line(one.employee, "sg0104_0203").amount, c.monthly) << c.base;
    }
}

TEST(BackPayment, TotalsOfAMillionKeepTheirDecimalsAndRoundHalfUp)
{
    // A wage of a million gives a total beyond the seven digits of single precision.
    KindResult r = computeKind(Kind::Pension, QStringLiteral("200304"), QStringLiteral("200312"),
                               inputs({}, {{10, 1000000.3}}));
    // The line is 1000000.3 × 9 months × 22.5% = 2025000.6075. The total keeps one decimal,
    // 2025000.6, and a negative wage gives the mirrored total.
    EXPECT_EQ(line(r.employer, "l0304_0403").amount, 2025000.6075);
    EXPECT_EQ(r.employerTotal, 2025000.6);
    EXPECT_EQ(totalNumber(r.employerTotal), QStringLiteral("2025000.6"));
    KindResult neg = computeKind(Kind::Pension, QStringLiteral("200304"), QStringLiteral("200312"),
                                 inputs({}, {{10, -1000000.3}}));
    EXPECT_EQ(neg.employerTotal, -2025000.6);
}

TEST(YearMonth, AcceptsOnlySixDigitMonthsInsideTheRange)
{
    struct Case { const char *text; bool ok; };
    // Accepted are empty or blank text, and six digits from 199301 to 200312 with a month from 01
    // to 12, with surrounding blanks trimmed. Anything else fails, including a sign or an inner
    // blank.
    const Case cases[] = {
        {"", true},        {"199301", true},  {"200312", true},  {" 199505 ", true},
        {"199212", false}, {"200401", false}, {"199513", false}, {"199500", false},
        {"abc", false},    {"1995", false},   {"19950a", false}, {"1995 5", false},
        {"+19955", false}, {"   ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nyok(QString::fromLatin1(c.text)), c.ok) << c.text;
    EXPECT_EQ(checkRange(QStringLiteral("199501"), QStringLiteral("199501")), RangeProblem::None);
    // An empty end after a start is EndBeforeStart, while an empty start with an end passes.
    EXPECT_EQ(checkRange(QStringLiteral("199501"), QString()), RangeProblem::EndBeforeStart);
    EXPECT_EQ(checkRange(QString(), QStringLiteral("199501")), RangeProblem::None);
    EXPECT_EQ(checkRange(QStringLiteral("abc"), QStringLiteral("199501")), RangeProblem::BadStart);
    EXPECT_EQ(checkRange(QStringLiteral("199501"), QStringLiteral("abcdef")), RangeProblem::BadEnd);
}

TEST(BaseBoxes, OpenTheContributionYearsTheRangesTouch)
{
    struct Case { const char *yl0, *yl1, *el0, *el1, *sy0, *sy1; int first, last, focus; };
    // For example, 199505-199812 opens 1995 to 1999, and 199302-199512 opens 1993 to 1996.
    // focusYear is the first open year, or 2003 when only the 2003 box applies, or 0 when no range
    // counts.
    const Case cases[] = {
        {"199505", "199812", "", "", "", "", 1995, 1999, 1995},
        {"199602", "199812", "", "", "", "", 1995, 1999, 1995},
        {"199302", "199512", "", "", "", "", 1993, 1996, 1993},
        {"200206", "200212", "", "", "", "", 2001, 2002, 2001},
        {"", "", "", "", "", "", 0, 0, 0},
        {"200201", "200312", "", "", "", "", 2001, 2002, 2001},
        {"", "", "200012", "200312", "199810", "200006", 1998, 2002, 1998},
        {"abcdef", "zzzzzz", "", "", "", "", 0, 0, 0}, // letters count as empty
        {"250001", "250001", "250001", "250001", "250001", "250001", 0, 0, 0}, // no box beyond 2003
        {"200312", "200312", "200312", "200312", "200312", "200312", 0, 0, 2003},
        // An empty start with an end opens from where the months are counted: the
        // insurance's first month.
        {"", "199301", "", "", "", "", 1993, 1994, 1993},
        {"", "", "", "200101", "", "", 2000, 2002, 2000},
        {"", "", "", "", "", "199812", 1998, 1999, 1998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.yl0) + "-" + c.yl1);
        BaseBoxes b = baseBoxes(QString::fromLatin1(c.yl0), QString::fromLatin1(c.yl1), QString::fromLatin1(c.el0),
                                QString::fromLatin1(c.el1), QString::fromLatin1(c.sy0), QString::fromLatin1(c.sy1));
        for (int y = 1993; y <= 2002; ++y)
            EXPECT_EQ(b.enabled[size_t(y - 1993)], c.first && y >= c.first && y <= c.last) << y;
        // The 2003 box, at index 10, is open in every case.
        EXPECT_TRUE(b.enabled[10]);
        EXPECT_EQ(b.focusYear, c.focus);
    }
}

TEST(BackPayment, NamesTheFirstCountedYearWithoutABase)
{
    struct Case { Kind kind; const char *start, *end; BackPaymentInputs in; int year; };
    // Returns the first counted year that lacks what its lines need, or 0. A missing wage box is
    // reported under the base year whose entry fills it: boxes 71 and 6 belong to 2000.
    const Case cases[] = {
        {Kind::Pension, "", "199301", {}, 1993},
        {Kind::Pension, "", "199301", inputs({{1993, 500}}, {}), 1994}, // the 1993 unit wage comes from the 1994 base
        {Kind::Pension, "", "199301", inputs({{1993, 500}}, {{0, 600}}), 0},
        {Kind::Pension, "", "", {}, 0},
        {Kind::Medical, "", "199812", {}, 0}, // no month counted before the insurance began
        {Kind::Medical, "", "200101", inputs({{2000, 1201}}, {}), 2000},
        {Kind::Medical, "", "200101", inputs({{2000, 1201}}, {{71, 1000}}), 0},
        {Kind::Unemployment, "199901", "199912", inputs({{1998, 800}, {1999, 900}}, {{6, 1000}}), 0},
        {Kind::Unemployment, "199901", "199912", inputs({{1998, 800}}, {{6, 1000}}), 1999},
        {Kind::Unemployment, "199901", "199912", inputs({{1998, 800}, {1999, 900}}, {}), 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        EXPECT_EQ(yearWithoutBase(c.kind, QString::fromLatin1(c.start), QString::fromLatin1(c.end), c.in), c.year);
    }
}

TEST(BaseEntry, LimitsTheBaseAndFillsTheWageBoxes)
{
    using W = QList<QPair<int, QString>>;
    // The typed base is limited into the year's range; for 1993 that is 213.6 to 712, and empty
    // text or letters give the minimum. The wage boxes get the typed text for 1994 (empty as 0),
    // 1999 and 2001's box 7, but the limited value for 2001's box 8, 2002 and 2003; 1993 fills
    // none. A base within range keeps its text "1000.50", while its copies drop the trailing zero.
    struct Case { int year; const char *typed, *limited; W wages; };
    const Case cases[] = {
        {1993, "800", "712", {}},
        {1993, "100", "213.6", {}},
        {1993, "", "213.6", {}},
        {1994, "", "280", {{0, "0"}}},
        {1999, "5000", "3015", {{5, "5000"}}},
        {2000, "1000.50", "1000.50", {{6, "1000.5"}, {kWage2000AprDec, "1000.5"}}},
        {2001, "5000", "3855", {{7, "5000"}, {8, "3855"}}},
        {2002, "5000", "4440", {{9, "4440"}}},
        {2003, "abc", "974", {{10, "974"}}},
    };
    for (const Case &c : cases) {
        BaseEntry e = enterBase(c.year, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.limited, QString::fromLatin1(c.limited)) << c.year << c.typed;
        EXPECT_EQ(e.wages, c.wages) << c.year << c.typed;
    }
}
