// The system's rounding, housing-fund amount, number texts and lenient numeric
// reading; the lenient reading is checked in C++ and inside both engines from one
// table of cases.
#include "core/numbers.h"
#include "test_database.h"

#include <QSqlQuery>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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
        {1e308, 8, 8000, 1000, 640}, {-1e308, 8, 8000, 1000, 80}, // a product beyond any double
        {1e308, 0.5, 8000, 1000, 40},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(F_gjjjfe(c.base, c.rate, c.maxbase, c.minbase), c.expected) << c.base;
}

TEST(TypedNumberText, ReadsWhatAChineseInputMethodTypesAsAscii)
{
    struct Case { const char16_t *typed; const char *ascii; double value; };
    const Case cases[] = {
        {u"９７６．５", "976.5", 976.5},      {u"９７６。５", "976.5", 976.5}, // full-width point, full stop
        {u"－１２．５", "-12.5", -12.5},      {u"−3", "-3", -3},              // full-width and typographic minus
        {u"＋８", "+8", 8},                   {u"\u3000１８０００\u3000", " 18000 ", 18000},
        {u"\u00A05", " 5", 5},               {u"１2３", "123", 123},          // mixed forms
        {u"８％", "8％", 8},                  {u"一万", "一万", 0},            // other characters stay
        {u"", "", 0},                        {u"12.5", "12.5", 12.5},        // ASCII unchanged
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString ascii = typedNumberText(typed);
        EXPECT_EQ(ascii, QString::fromUtf8(c.ascii)) << ascii.toStdString();
        EXPECT_EQ(ascii.size(), typed.size()) << ascii.toStdString();
        EXPECT_DOUBLE_EQ(val(QStringView(ascii)), c.value) << ascii.toStdString();
    }
}

// The one key reader: every full-width form of an ASCII character becomes it (letters and
// signs too), blanks around the key go; an ID number's check letter is the capital X.
TEST(TypedKeyText, ReadsEveryFullWidthFormAsAsciiAndTheCheckLetterAsCapitalX)
{
    using K = KeyKind;
    struct Case { const char16_t *typed; K kind; const char *key; };
    const Case cases[] = {
        {u"\u3000１１０１０１１９９００１０１１２３Ｘ", K::IdNumber, "11010119900101123X"},
        {u"11010119900101123x", K::IdNumber, "11010119900101123X"},
        {u"１１０１０１１９９００１０１１２３ｘ", K::IdNumber, "11010119900101123X"},
        {u"11010119900101123X", K::IdNumber, "11010119900101123X"},
        {u"１１０１０１１９９００１０１１２３ｘ", K::Code, "11010119900101123x"}, // codes keep their case
        {u"ＡｂＺｚ！～＃－＿", K::Code, "AbZz!~#-_"},                             // U+FF01..U+FF5E
        {u"\uFF00\uFF5F一", K::Code, "\uFF00\uFF5F一"},                          // beyond them: as they are
        {u" ００７\u3000", K::Code, "007"},                                       // blanks around go
        {u"0 7", K::Code, "0 7"},                                                // blanks inside stay
        {u"\u3000 ", K::Code, ""},                                              // blanks only: no key
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_EQ(typedKeyText(typed, c.kind), QString::fromUtf8(c.key)) << typed.toStdString();
        EXPECT_EQ(typedKeyCharacters(typed, c.kind).size(), typed.size()) << typed.toStdString();
    }
}

TEST(TypedAmount, APlainDecimalWithOptionalMinusBelowATrillionOrNothing)
{
    using T = TypedAmount;
    const std::u16string nines(400, u'9');
    struct Case { const char16_t *typed; T kind; const char *stored; double value; };
    const Case cases[] = {
        {u"1200", T::Number, "1200", 1200},          {u" -12.5 ", T::Number, "-12.5", -12.5},
        {u"１２００", T::Number, "1200", 1200},       {u"　－９７６．５", T::Number, "-976.5", -976.5},
        {u".5", T::Number, "0.5", 0.5},              {u"007", T::Number, "7", 7},
        {u"12.", T::Number, "12", 12},               {u"-0", T::Number, "0", 0},
        {u"12\t", T::Number, "12", 12},              {u" 12 ", T::Number, "12", 12},
        {u"-0.50", T::Number, "-0.5", -0.5},         {u"００１２．３０", T::Number, "12.3", 12.3},
        {u"", T::Empty, "", 0},                      {u" 　", T::Empty, "", 0},
        {u"999999999999.99", T::Number, "999999999999.99", 999999999999.99},
        {u"1e308", T::NotANumber, "", 0},            {u"1,234.5", T::NotANumber, "", 0},
        {u"abc", T::NotANumber, "", 0},              {u"12abc", T::NotANumber, "", 0},
        {u"+5", T::NotANumber, "", 0},               {u"-", T::NotANumber, "", 0},
        {u"- 5", T::NotANumber, "", 0},              {u"1 2", T::NotANumber, "", 0},
        {u"1000000000000", T::TooLarge, "", 0},      {u"-1000000000000", T::TooLarge, "", 0},
        {u"000000000000001000000000000.5", T::TooLarge, "", 0},
        {nines.c_str(), T::TooLarge, "", 0}, // reads 0 leniently
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        QString stored = QStringLiteral("untouched");
        double value = -1;
        EXPECT_EQ(readTypedAmount(typed, &stored, &value), c.kind) << typed.left(40).toStdString();
        if (c.kind == T::Number || c.kind == T::Empty) {
            // The number's plain text is what is stored, never the typed form.
            EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << typed.toStdString();
            EXPECT_DOUBLE_EQ(value, c.value) << typed.toStdString();
        } else {
            EXPECT_EQ(stored, QStringLiteral("untouched")) << typed.left(40).toStdString();
        }
    }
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

// A figure that has no text (an overflowed sum, not-a-number, a number whose 15 digits
// are beyond the largest double and would read back as 0) is never written as "0":
// every number text refuses it, and the largest 15-digit number still has its text.
TEST(NumberText, AFigureBeyondTheRangeHasNoText)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {inf, -inf, std::nan(""), 1.7976931348623157e308, -std::numeric_limits<double>::max()}) {
        EXPECT_THROW(numberText(x), NumberOutOfRange) << x;
        EXPECT_THROW(amountText(x), NumberOutOfRange) << x;
        EXPECT_THROW(numberTextUtf8(x), NumberOutOfRange) << x;
        EXPECT_THROW(amountTextUtf8(x), NumberOutOfRange) << x;
    }
    const QString largest = numberText(1.79769313486231e308);
    EXPECT_EQ(largest, "179769313486231" + QString(294, QLatin1Char('0')));
    EXPECT_EQ(val(QStringView(largest)), 1.79769313486231e308);
    EXPECT_EQ(amountTextUtf8(-1.79769313486231e308), "-" + largest.toLatin1());
}

// The exact sum works on each term's 15 digits and keeps every digit of the total.
TEST(ExactSumTest, KeepsEveryDigitOfTheTotal)
{
    struct Case { std::vector<double> terms; std::string exact; double value; };
    const Case cases[] = {
        {{}, "0", 0},
        {{0.1, 0.2}, "0.3", 0.3},
        {{0.1 + 0.2, 1}, "1.3", 1.3}, // 0.30000000000000004 counts as 0.3
        {{-0.5, 0.25}, "-0.25", -0.25},
        {{5, -5}, "0", 0},
        {{1e20, 1}, "100000000000000000001", 1e20},
        {{1, 1e-20}, "1.00000000000000000001", 1},
        {{std::numeric_limits<double>::infinity(), 2, std::nan("")}, "2", 2},
        {{123456789012.345, 0.001, -0.347}, "123456789011.999", 123456789011.999},
        {{1e300, -1e300, 1e-300}, "0." + std::string(299, '0') + "1", 1e-300},
    };
    for (const Case &c : cases) {
        ExactSum sum;
        for (double x : c.terms)
            sum.add(x);
        EXPECT_EQ(sum.exactText(), c.exact) << c.terms.size() << " terms";
        EXPECT_DOUBLE_EQ(sum.value(), c.value) << c.exact;
    }
    // Ten thousand cents in any order make exactly 100.
    ExactSum cents;
    for (int i = 0; i < 10000; ++i)
        cents.add(0.01);
    EXPECT_EQ(cents.exactText(), "100");
}

// One table for the lenient reading: C++, SQLite and PostgreSQL must agree.
struct ValCase { std::string text; double expected; };
static const ValCase kValCases[] = {
    {"98.8", 98.8}, {" 98.8", 98.8}, {"  4.5 ", 4.5}, {"3x", 3},    {"abc", 0},   {"", 0},
    {"1e2", 100},   {".5", 0.5},     {"-2.25", -2.25}, {"+7", 7},   {"12.", 12},  {"1e", 1},
    {"1.2.3", 1.2}, {"-", 0},        {".", 0},       {"\t6", 6},    {"0012", 12}, {"5 6", 5},
    {"2E-1", 0.2},  {"1,000", 1},    {"e5", 0},      {"-.5", -0.5},
    // Blanks are space, tab, CR and LF only; at any other the number has not begun.
    {"\r\n 7", 7}, {"\f5", 0}, {"\v5", 0}, {"\xc2\xa0" "5", 0}, {"\xe3\x80\x80" "5", 0}, {"5\f", 5},
    // Numbers beyond a double's range read 0, on both sides of it; those inside it,
    // however written, read their value.
    {"1e400", 0}, {"-1e400", 0}, {"1e-400", 0}, {"1e99999999999999999999", 0}, {"1e-99999999999999999999", 0},
    {std::string(400, '9'), 0}, {"0." + std::string(400, '0') + "1", 0}, {"1.8e308", 0}, {"2e-324", 0},
    {"1e308", 1e308}, {"-1.7976931348623157e308", -1.7976931348623157e308}, {"4e-324", 4e-324},
    {"1e-320", 1e-320}, {std::string(300, '0') + "12.5", 12.5}, {"0." + std::string(300, '0') + "1e302", 10},
    {"2e3 yuan", 2000}, {"12 and a text much longer than forty characters in all", 12},
    {"1234567890123456789012345678901234567890123", 1234567890123456789012345678901234567890123.0},
    // Digits, one point and a leading minus only: the minus or the point anywhere else,
    // or twice, ends the number there.
    {"5000", 5000}, {"-0.5", -0.5}, {"-12", -12}, {"-5.", -5}, {"-.", 0}, {"--5", 0}, {"5-", 5}, {"-5-", -5},
    {".-5", 0}, {"1.-2", 1}, {"5-.3", 5}, {"-5.5.", -5.5}, {"-0", 0}, {"0.", 0},
    // The same after the leading blank the program writes before non-negative amounts.
    {" 5000", 5000}, {" -12", -12}, {" -.5", -0.5}, {" 5.", 5}, {"  5", 5}, {" .", 0}, {" -", 0}, {" ", 0},
    {" 5 6", 5}, {" 5-", 5}, {"- 5", 0}, {" 1.-2", 1}, {" 1234567890123456789", 1234567890123456789.0},
};

TEST(Val, ReadsTheLeadingNumber)
{
    for (const auto &c : kValCases)
        EXPECT_DOUBLE_EQ(val(QStringView(QString::fromStdString(c.text))), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(val(QVariant()), 0);
    EXPECT_EQ(val(QVariant(98.8)), 98.8);
}

// The strict reading accepts a text only when the lenient one reads the same number
// from it: both know the same blanks.
TEST(PlainDecimal, AcceptsWhatTheLenientReadingReadsInFull)
{
    struct Case { const char *blank; bool isBlank; };
    const Case cases[] = {{" ", true},  {"\t", true},  {"\r", true},         {"\n", true},
                          {"\f", false}, {"\v", false}, {"\xc2\xa0", false}, {"\xe3\x80\x80", false}};
    for (const Case &c : cases) {
        const QString blank = QString::fromUtf8(c.blank);
        const QString text = blank + QStringLiteral("5000.5") + blank;
        double v = -1;
        EXPECT_EQ(plainDecimal(text, &v), c.isBlank) << int(blank[0].unicode());
        EXPECT_EQ(val(QStringView(text)), c.isBlank ? 5000.5 : 0) << int(blank[0].unicode());
        if (c.isBlank) {
            EXPECT_EQ(v, 5000.5);
        }
    }
    for (const char *bad : {"", ".", "-5", "+5", "1e2", "5 5", "5x", "１２"})
        EXPECT_FALSE(plainDecimal(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"5", "12.", ".5", "0012.50"})
        EXPECT_TRUE(plainDecimal(QString::fromUtf8(good))) << good;
}

// A plain decimal is added from its digits as the reading through the double adds it;
// every other text is left to that reading. Each text is added after a term that
// sets the scale, so that the digits land where the sum expects them.
TEST(ExactSumTest, AddsPlainDecimalsAsTheirLenientValues)
{
    for (const auto &c : kValCases) {
        for (double before : {0.0, 1e-5, -12345.5}) {
            ExactSum direct, read;
            direct.add(before);
            read.add(before);
            const bool plain = direct.addPlainDecimal(c.text.data(), qsizetype(c.text.size()));
            read.add(valUtf8(c.text.data(), qsizetype(c.text.size())));
            if (plain)
                EXPECT_EQ(direct.exactText(), read.exactText()) << '"' << c.text << '"';
            else
                EXPECT_EQ(direct.exactText(), numberText(before).toStdString()) << '"' << c.text << '"';
        }
    }
    // The forms taken from their digits, and those left to the double.
    for (const char *text : {" 98.8", "-12", " .5", "0012.50", "5.", "  4.5 ", "+7", " 0", "-0", " 123456789012345",
                             "100000000000000000000", "0.000000000000000000123456789012345", "", " "})
        EXPECT_TRUE(ExactSum().addPlainDecimal(text, qsizetype(std::strlen(text)))) << text;
    for (const char *text : {".", "-", "1e2", "3x", "5 6", "1.2.3", "1234567890123456", "0.30000000000000004",
                             "1e400"})
        EXPECT_FALSE(ExactSum().addPlainDecimal(text, qsizetype(std::strlen(text)))) << text;
    const std::string huge = "1" + std::string(301, '0');
    EXPECT_FALSE(ExactSum().addPlainDecimal(huge.data(), qsizetype(huge.size())));
}

class ValInSql : public tas::test::DbTest {};

TEST_P(ValInSql, GivesTheSameResultsAsTheProgram)
{
    for (const auto &c : kValCases) {
        QVariant v = scalar(db(), QStringLiteral("SELECT val(?)"), {QString::fromStdString(c.text)});
        EXPECT_DOUBLE_EQ(v.toDouble(), c.expected) << '"' << c.text << '"';
    }
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT val(CAST(NULL AS TEXT))")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT val(CAST(98.8 AS DOUBLE PRECISION))")).toDouble(), 98.8);
}

TAS_BOTH_ENGINES(ValInSql);
