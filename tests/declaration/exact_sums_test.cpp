// Sums of money are exact: the aggregate behind the sum queries adds the decimal values
// of the amounts, so a month of contributors whose amounts are written in every form the
// office's data holds gives the same declaration lines on both engines and in every run,
// each equal to a decimal sum computed here from the stored texts.
#include "declaration/declaration.h"
#include "core/numbers.h"
#include "reference/synthetic.h"
#include "test_database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

using namespace tas;
using namespace tas::declaration;

namespace {

// A few hundred contributors are enough: amounts of 0.1 drift in binary within a
// dozen terms, and the forms below all occur among them.
constexpr int kEmployees = 400;

// Whole ten-thousandths of an amount text with at most four decimals (" 123.4", "5000").
std::int64_t tenThousandths(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^\\s*(-?)([0-9]*)(?:\\.([0-9]{0,4}))?\\s*$"));
    const QRegularExpressionMatch m = amount.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    const QString fraction = (m.captured(3) + QStringLiteral("0000")).left(4);
    const std::int64_t v = m.captured(2).toLongLong() * 10000 + fraction.toLongLong();
    return m.captured(1).isEmpty() ? v : -v;
}

QString decimalText(std::int64_t v)
{
    const std::int64_t a = v < 0 ? -v : v;
    QString s = QStringLiteral("%1%2.%3").arg(v < 0 ? "-" : "").arg(a / 10000).arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// An amount of whole ten-thousandths written in one of the forms stored amounts take:
// the program's own (a leading blank before a non-negative amount), plain, without the
// zero before the point or any digit after it, with blanks around it, with four decimals,
// never entered (empty), and small amounts of 0.1 and 0.7 whose binary sums drift.
QString awkwardAmount(std::mt19937 &random)
{
    std::uniform_int_distribution<int> cents(0, 9999999), form(0, 9);
    const std::int64_t c = cents(random);
    const QString whole = QString::number(c / 100);
    const QString twoDecimals = whole + QStringLiteral(".%1").arg(c % 100, 2, 10, QLatin1Char('0'));
    switch (form(random)) {
    case 0: return QStringLiteral(" ") + twoDecimals;
    case 1: return twoDecimals;
    case 2: return QStringLiteral(".%1").arg(c % 100, 2, 10, QLatin1Char('0'));
    case 3: return whole + QStringLiteral(".");
    case 4: return QStringLiteral("  %1\t").arg(twoDecimals);
    case 5: return whole + QStringLiteral(".%1").arg(c % 10000, 4, 10, QLatin1Char('0'));
    case 6: return QString();
    case 7: return QStringLiteral("-") + twoDecimals.left(4); // a cancellation
    case 8: return QStringLiteral(" 0.1");
    default: return QStringLiteral("0.7");
    }
}

struct Month {
    Sheet pension, medical;
};

// Builds the same small installation on the engine, its amounts rewritten in awkward
// forms by a seeded generator, and computes both sheets twice.
std::optional<Month> computeOn(Engine engine, std::string *skip)
{
    test::TestDatabase t(engine);
    if (!t.ok()) {
        *skip = t.why().toStdString();
        return std::nullopt;
    }
    reference::SyntheticOptions o;
    o.units = 5;
    o.employees = kEmployees;
    o.seed = 7;
    reference::generateInstallation(t.db(), o);
    {
        std::mt19937 random(11);
        TransactionGuard tx(t.db());
        QSqlQuery rows = exec(t.db(), "SELECT rid FROM grb_d ORDER BY rid");
        QSqlQuery update = prepare(t.db(), "UPDATE grb_d SET pjgz = ?, yld = ?, eld = ?, SYD = ?, bybz = ? WHERE rid = ?");
        std::uniform_int_distribution<int> contributing(0, 9);
        while (rows.next())
            execPrepared(update, {awkwardAmount(random), awkwardAmount(random), awkwardAmount(random),
                                  awkwardAmount(random), contributing(random) ? "1" : "0", rows.value(0)});
        tx.commit();
    }
    // Some back payments, cancellations among them.
    exec(t.db(), "INSERT INTO BJB (gh, dwbm, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ) VALUES"
                 " ('1', '001', 100.1, 20.2, 5.3, 200.4, 80.5, 10.6), ('2', '001', -0.1, -0.2, -0.3, -0.4, -0.5, -0.6)");
    if (engine == Engine::PostgreSQL) {
        // The server sums even this small month in parallel workers, in a varying order,
        // as it does a large one.
        for (const char *setting : {"parallel_setup_cost = 0", "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
                                    "max_parallel_workers_per_gather = 4"})
            exec(t.db(), QStringLiteral("SET %1").arg(QLatin1String(setting)));
    }

    // The decimal sums of the stored texts, computed here.
    std::int64_t base = 0, pension = 0, medical = 0, unemployment = 0;
    QSqlQuery q = exec(t.db(), "SELECT pjgz, yld, eld, SYD FROM grb_d WHERE bybz = '1'");
    int contributors = 0;
    while (q.next()) {
        base += tenThousandths(q.value(0).toString());
        pension += tenThousandths(q.value(1).toString());
        medical += tenThousandths(q.value(2).toString());
        unemployment += tenThousandths(q.value(3).toString());
        ++contributors;
    }
    EXPECT_GT(contributors, kEmployees / 2);

    Month m{computePensionSheet(t.db()), computeMedicalSheet(t.db())};
    EXPECT_EQ(m.pension.line(1), decimalText(base));
    EXPECT_EQ(m.pension.line(7), decimalText(pension));
    EXPECT_EQ(m.pension.line(6), decimalText(pension + 1000000));          // + 100.1 - 0.1
    EXPECT_EQ(m.pension.line(15), decimalText(unemployment));
    EXPECT_EQ(m.pension.line(14), decimalText(unemployment + 50000));      // + 5.3 - 0.3
    EXPECT_EQ(m.pension.line(18), QString::number(contributors));
    EXPECT_EQ(m.medical.line(9), decimalText(medical));
    EXPECT_EQ(m.medical.line(8), decimalText(medical + 200000));           // + 20.2 - 0.2
    EXPECT_EQ(m.medical.line(7), "80");
    // A second run gives the same texts.
    EXPECT_EQ(computePensionSheet(t.db()).lines, m.pension.lines);
    EXPECT_EQ(computeMedicalSheet(t.db()).lines, m.medical.lines);
    return m;
}

} // namespace

TEST(ExactSums, AMonthOfAwkwardAmountsIsTheSameDecimalSumOnBothEngines)
{
    std::string skip;
    const std::optional<Month> lite = computeOn(Engine::SQLite, &skip);
    ASSERT_TRUE(lite) << skip;
    const std::optional<Month> pg = computeOn(Engine::PostgreSQL, &skip);
    if (!pg) {
        if (test::postgresRequired())
            FAIL() << skip;
        GTEST_SKIP() << skip;
    }
    EXPECT_EQ(lite->pension.lines, pg->pension.lines);
    EXPECT_EQ(lite->medical.lines, pg->medical.lines);
}

TEST(ExactSums, DecimalSumKeepsEveryDigit)
{
    struct Case {
        std::vector<double> amounts;
        const char *sum;
    } cases[] = {
        {{0.1, 0.2}, "0.3"},
        {{}, "0"},
        {{1e15, 0.5, -1e15}, "0.5"},
        {{-0.05, 0.01}, "-0.04"},
        {{123456789012.34, 0.01, 0.001}, "123456789012.351"},
        {{2.675, 2.675, 2.675}, "8.025"},
    };
    for (const Case &c : cases) {
        ExactSum s;
        for (double a : c.amounts)
            s.add(a);
        EXPECT_EQ(s.exactText(), c.sum);
    }
    // Exact totals of any length, as the database gives them, add with every digit.
    const struct { std::vector<const char *> texts; const char *sum; } exactTexts[] = {
        {{"12345678901234567890.123456789", "-0.000000001"}, "12345678901234567890.123456788"},
        {{" 12345678901234.56", "-12345678901234"}, "0.56"},
        {{"0.10", "+2.", "0"}, "2.1"},
    };
    for (const auto &c : exactTexts) {
        ExactSum s;
        for (const char *t : c.texts)
            EXPECT_TRUE(s.addExactDecimal(t, qsizetype(std::strlen(t)))) << t;
        EXPECT_EQ(s.exactText(), c.sum);
    }
    for (const char *notANumber : {"", "-", "1e5", "1.2.3", "12 yuan"}) {
        ExactSum s;
        EXPECT_FALSE(s.addExactDecimal(notANumber, qsizetype(std::strlen(notANumber)))) << notANumber;
        EXPECT_EQ(s.exactText(), "0");
    }
    // A million amounts of 0.1 add up to exactly 100000, where binary addition drifts.
    ExactSum tenths;
    double binary = 0;
    for (int i = 0; i < 1000000; ++i) {
        tenths.add(0.1);
        binary += 0.1;
    }
    EXPECT_EQ(tenths.exactText(), "100000");
    EXPECT_NE(binary, 100000.0);
}
