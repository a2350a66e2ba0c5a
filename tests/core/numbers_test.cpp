// The system's rounding, housing-fund amount, number texts and lenient numeric
// reading; the lenient reading is checked in C++ and inside both engines from one
// table of cases.
#include "core/numbers.h"
#include "test_database.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tas;

struct RoundCase { double x; int n; const char *text; double expected; };

TEST(Sswr, RoundsHalfUpOnTheFifteenDigitText)
{
    const RoundCase cases[] = {
        {12.345, 2, "12.345", 12.35}, {1.005, 2, "1.005", 1.01}, {0.285, 2, ".285", 0.29},
        {0.45, 1, ".45", 0.5},        {99.95, 1, "99.95", 100},  {7.04, 1, "7.04", 7},
        {2.5, 0, "2.5", 3},           {2.4, 0, "2.4", 2},        {86.45, 0, "86.45", 86},
        {86.5, 0, "86.5", 87},        {7.2, 3, "7.2", 7.2},      {100, 1, "100", 100},
        {19.999, 2, "19.999", 20},    {0.1 + 0.2, 1, ".3", 0.3}, {0.1 + 0.2, 5, ".3", 0.3},
        {1234567.891, 2, "1234567.891", 1234567.89}, {1e15, 2, "1000000000000000", 1e15},
        {0.000123456, 4, ".000123456", 0.0001},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decimalText15(c.x), c.text) << c.x;
        EXPECT_DOUBLE_EQ(sswr(c.x, c.n), c.expected) << c.x << " to " << c.n;
    }
    EXPECT_EQ(sswr(0, 2), 0);
    EXPECT_EQ(sswr(3.14, -1), 0);
    EXPECT_DOUBLE_EQ(sswr(-2.5, 0), -3); // away from zero, like the amount it mirrors
}

TEST(Sswr, RaisingToTheNextTenthUsesTheSameRounding)
{
    EXPECT_DOUBLE_EQ(F2j(1.01), 1.1);
    EXPECT_DOUBLE_EQ(F2j(97.6), 97.6);
    EXPECT_DOUBLE_EQ(F2j(97.61), 97.7);
    EXPECT_DOUBLE_EQ(F2j(1234567.81), 1234567.9);
}

TEST(HousingFund, HeldBetweenTheAmountsAtTheLimits)
{
    struct Case { double base, rate, maxbase, minbase, expected; };
    const Case cases[] = {
        {3000, 8, 8000, 1000, 240}, {10000, 8, 8000, 1000, 640}, {500, 8, 8000, 1000, 80},
        {0, 8, 8000, 1000, 0},      {1235, 7, 8000, 1000, 86},   {3000, 8, 1000, 8000, 640},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(F_gjjjfe(c.base, c.rate, c.maxbase, c.minbase), c.expected) << c.base;
}

TEST(NumberText, PlainPositionalWithoutExponentOrTrailingZero)
{
    EXPECT_EQ(numberText(98.8), "98.8");
    EXPECT_EQ(numberText(100), "100");
    EXPECT_EQ(numberText(0.45), "0.45");
    EXPECT_EQ(numberText(-0.5), "-0.5");
    EXPECT_EQ(numberText(1234567.8), "1234567.8");
    EXPECT_EQ(numberText(1e20), "100000000000000000000");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberText(0), "0");
    EXPECT_EQ(amountText(98.8), " 98.8");
    EXPECT_EQ(amountText(-3), "-3");
}

// One table for the lenient reading: C++, SQLite and PostgreSQL must agree.
struct ValCase { const char *text; double expected; };
static const ValCase kValCases[] = {
    {"98.8", 98.8}, {" 98.8", 98.8}, {"  4.5 ", 4.5}, {"3x", 3},    {"abc", 0},   {"", 0},
    {"1e2", 100},   {".5", 0.5},     {"-2.25", -2.25}, {"+7", 7},   {"12.", 12},  {"1e", 1},
    {"1.2.3", 1.2}, {"-", 0},        {".", 0},       {"\t6", 6},    {"0012", 12}, {"5 6", 5},
    {"2E-1", 0.2},  {"1,000", 1},    {"e5", 0},      {"-.5", -0.5},
};

TEST(Val, ReadsTheLeadingNumber)
{
    for (const auto &c : kValCases)
        EXPECT_DOUBLE_EQ(val(QStringView(QString::fromUtf8(c.text))), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(val(QVariant()), 0);
    EXPECT_EQ(val(QVariant(98.8)), 98.8);
}

class ValInSql : public tas::test::DbTest {};

TEST_P(ValInSql, GivesTheSameResultsAsTheProgram)
{
    for (const auto &c : kValCases) {
        QVariant v = scalar(db(), QStringLiteral("SELECT val(?)"), {QString::fromUtf8(c.text)});
        EXPECT_DOUBLE_EQ(v.toDouble(), c.expected) << '"' << c.text << '"';
    }
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT val(CAST(NULL AS TEXT))")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT val(CAST(98.8 AS DOUBLE PRECISION))")).toDouble(), 98.8);
}

TAS_BOTH_ENGINES(ValInSql);
