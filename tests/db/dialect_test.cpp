// What differs between the engines, asked of the dialect and checked on both: the
// exact money sum and the number text agree with the program's own routines, an
// upsert updates or keeps, a temporary table never meets the permanent one, codes
// sort in byte order, and a table locked for a writer keeps other writers out until
// the commit.
#include "db/dialect.h"
#include "core/numbers.h"
#include "second_connection.h"
#include "test_database.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace tas;
using tas::test::SecondConnection;

namespace {

class Dialects : public tas::test::DbTest
{
protected:
    const Dialect &dialect() const { return dialectOf(db()); }

    // The amounts into a fresh table t_money (k = position, amount), then their
    // money sum.
    QString moneySumOf(const QList<std::optional<QString>> &amounts)
    {
        exec(db(), QStringLiteral("DROP TABLE IF EXISTS t_money"));
        exec(db(), QStringLiteral("CREATE TABLE t_money (k INTEGER, amount TEXT)"));
        QSqlQuery insert = prepare(db(), QStringLiteral("INSERT INTO t_money (k, amount) VALUES (?, ?)"));
        TransactionGuard tx(db());
        for (int i = 0; i < amounts.size(); ++i)
            execPrepared(insert, {i, amounts[i] ? QVariant(*amounts[i]) : QVariant()});
        tx.commit();
        const QString fast = scalar(db(), QStringLiteral("SELECT %1 FROM t_money").arg(dialect().moneySum("amount"))).toString();
        // The aggregate that stored queries use gives the same text, and the sum taken
        // as a number the value of that text.
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT dsum(amount) FROM t_money")).toString(), fast);
        EXPECT_EQ(val(scalar(db(), QStringLiteral("SELECT %1 FROM t_money").arg(dialect().moneySumValue("amount")))),
                  val(QStringView(fast)));
        // The exact total with every digit, rounded, is the same sum.
        const QByteArray exact =
            scalar(db(), QStringLiteral("SELECT %1 FROM t_money").arg(dialect().moneySumExact("amount"))).toString().toLatin1();
        ExactSum total;
        EXPECT_TRUE(total.addExactDecimal(exact.constData(), exact.size())) << exact.constData();
        EXPECT_EQ(numberText(total.value()), fast);
        return fast;
    }
};

QList<std::optional<QString>> texts(std::initializer_list<const char *> list)
{
    QList<std::optional<QString>> out;
    for (const char *t : list)
        out << (t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt);
    return out;
}

} // namespace

TEST_P(Dialects, MoneySumIsExactOnTheFifteenDigitValues)
{
    if (engine() == Engine::PostgreSQL) {
        // The sums run in parallel workers, where val() must not fail either.
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SET debug_parallel_query = on")))
            exec(db(), QStringLiteral("SET force_parallel_mode = on"));
    }
    struct Case { QList<std::optional<QString>> amounts; const char *expected; };
    const Case cases[] = {
        {texts({"0.1", "0.2"}), "0.3"},
        {{}, "0"},
        // Non-numbers and out-of-range numbers count 0.
        {texts({"abc", "", nullptr, "3x", " 1e400", "2e-324", "1e99999999999999999999", "2e3 yuan"}), "2003"},
        {texts({"-5.25", " 2.5"}), "-2.75"},
        {texts({"-0.5", " 0.5"}), "0"},
        {texts({" 1234567890.12", " 1234567890.12"}), "2469135780.24"},
        {texts({"99999999999.99", " .01"}), "100000000000"},
        {texts({"0.000001", "1000000"}), "1000000.000001"},
        {texts({"123456789012.345", "0.001"}), "123456789012.346"},
        // Each term counts with its 15 digits: 0.1 + 0.2 is 0.3 before it is added.
        {texts({"0.30000000000000004", "1"}), "1.3"},
        {QList<std::optional<QString>>(1000, QStringLiteral(" 0.1")), "100"}, // added as doubles: 99.9999999999986
    };
    for (const Case &c : cases) {
        EXPECT_EQ(moneySumOf(c.amounts), QString::fromLatin1(c.expected)) << c.amounts.size() << " amounts";
        ExactSum program;
        for (const auto &a : c.amounts)
            program.add(a ? val(QStringView(*a)) : 0);
        EXPECT_EQ(numberText(program.value()), QString::fromLatin1(c.expected));
    }
}

// Amounts held as numbers, also computed ones: each counts with its 15 digits, and
// what is no number (NULL, infinity, not-a-number) counts 0.
TEST_P(Dialects, MoneySumOfNumbersCountsTheirFifteenDigits)
{
    exec(db(), QStringLiteral("CREATE TABLE t_num (x DOUBLE PRECISION, y DOUBLE PRECISION)"));
    for (double x : {0.1 + 0.2, 1e300, -1e300, 0.25})
        exec(db(), QStringLiteral("INSERT INTO t_num (x, y) VALUES (?, 0)"), {x});
    exec(db(), QStringLiteral("INSERT INTO t_num (x, y) VALUES (NULL, 0)"));
    exec(db(), engine() == Engine::PostgreSQL
                   ? QStringLiteral("INSERT INTO t_num (x, y) VALUES ('Infinity', 0), ('-Infinity', 0), ('NaN', 0)")
                   : QStringLiteral("INSERT INTO t_num (x, y) VALUES (9e999, 0), (-9e999, 0)"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_num").arg(dialect().moneySum("x"))).toString(), "0.55");
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_num").arg(dialect().moneySum("val(x) + val(y)"))).toString(),
              "0.55");
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT dsum(x) FROM t_num")).toString(), "0.55");
    EXPECT_EQ(val(scalar(db(), QStringLiteral("SELECT %1 FROM t_num").arg(dialect().moneySumValue("x")))), 0.55);
}

// Amounts with their manual adjustments, mostly never typed: the adjusted sum is the
// money sum of val(amount) + val(adjustment), each row's two values added as doubles.
TEST_P(Dialects, MoneySumAdjustedIsTheSumOfEachRowsTwoValues)
{
    struct Row { const char *amount; const char *adjustment; };
    const Row rows[] = {
        {"4050", nullptr}, {"4013.9", ""}, {" 2.5", " "}, {"0.1", "0.2"}, {"-5.25", "5.25"}, {"abc", "12.5"},
        {"7743.419999999999", nullptr}, {"0.30000000000000004", "1"}, {nullptr, "3"}, {nullptr, nullptr},
        {"100", "abc"}, {"1e3", "-0.001"}, {"123456789012.345", "0.001"}, {"", "0.1"},
    };
    exec(db(), QStringLiteral("CREATE TABLE t_adj (amount TEXT, adjustment TEXT)"));
    QSqlQuery insert = prepare(db(), QStringLiteral("INSERT INTO t_adj (amount, adjustment) VALUES (?, ?)"));
    ExactSum program;
    const auto text = [](const char *t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    for (const Row &r : rows) {
        execPrepared(insert, {text(r.amount), text(r.adjustment)});
        program.add((r.amount ? val(QStringView(QString::fromUtf8(r.amount))) : 0)
                    + (r.adjustment ? val(QStringView(QString::fromUtf8(r.adjustment))) : 0));
    }
    const QString plain =
        scalar(db(), QStringLiteral("SELECT %1 FROM t_adj").arg(dialect().moneySum("val(amount) + val(adjustment)"))).toString();
    EXPECT_EQ(plain, numberText(program.value()));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_adj").arg(dialect().moneySumAdjusted("amount", "adjustment")))
                  .toString(),
              plain);
    // Over no rows, 0.
    exec(db(), QStringLiteral("DELETE FROM t_adj"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_adj").arg(dialect().moneySumAdjusted("amount", "adjustment")))
                  .toString(),
              "0");
}

// Amounts stored before typed amounts were checked can add up to more than the
// largest number: every form of the money sum then fails its statement with the same
// cause on both engines, naming the sum, and never gives 0. A total that cancels out,
// or whose 15 digits are still a number, is summed as ever.
TEST_P(Dialects, MoneySumBeyondTheLargestNumberIsRefusedNamingTheSum)
{
    exec(db(), QStringLiteral("CREATE TABLE t_big (k INTEGER, amount TEXT, adjustment TEXT)"));
    struct Form { QString sql; QString name; };
    const Form forms[] = {
        {dialect().moneySum("amount"), "amount"},
        {dialect().moneySumValue("amount"), "amount"},
        {dialect().moneySumOrNull("amount"), "amount"},
        {dialect().moneySumAdjusted("amount", "adjustment"), "amount、adjustment"},
        {QStringLiteral("dsum(amount)"), QString()},
    };
    const auto store = [this](const QList<std::optional<QString>> &amounts) {
        exec(db(), QStringLiteral("DELETE FROM t_big"));
        for (int i = 0; i < amounts.size(); ++i)
            exec(db(), QStringLiteral("INSERT INTO t_big (k, amount, adjustment) VALUES (?, ?, '')"),
                 {i, amounts[i] ? QVariant(*amounts[i]) : QVariant()});
    };
    const QList<std::optional<QString>> beyond[] = {
        texts({"1.7976931348623157e308"}),          // the largest double: its 15 digits are beyond it
        texts({" 1e308", "1e308", "5"}),            // each amount a number, their total none
        texts({"-1.7e308", "-1.7e308", "1"}),
        texts({"1.79769313486231e308", "0.00000000000001e308"}),
        // A total that is itself a number, 1.7976931348623155e308 (below the largest
        // double), whose 15 digits 1.79769313486232e308 are not: a check that refuses
        // only a total beyond the double lets it through.
        texts({"1.79769313486231e308", "0.0000000000000055e308"}),
    };
    for (const auto &amounts : beyond) {
        store(amounts);
        for (const Form &f : forms) {
            SCOPED_TRACE(f.sql.toStdString());
            try {
                const QVariant v = scalar(db(), QStringLiteral("SELECT %1 FROM t_big").arg(f.sql));
                ADD_FAILURE() << "summed to " << v.toString().toStdString();
            } catch (const DbError &e) {
                EXPECT_EQ(e.cause(), DbCause::SumOutOfRange) << e.technical().toStdString();
                if (f.name.isEmpty())
                    EXPECT_EQ(e.message(), causeText(DbCause::SumOutOfRange));
                else
                    EXPECT_EQ(e.message(), QStringLiteral("%1 的金额合计超出了数值范围，操作未完成。请检查 %1 中是否有过大的金额。")
                                               .arg(f.name));
            }
        }
    }
    // One unit's total beyond the largest number fails the sums of all units, also
    // when it is not the first group.
    store(texts({"1", "2", "1e308", "1e308"}));
    exec(db(), QStringLiteral("UPDATE t_big SET k = k / 2"));
    try {
        QSqlQuery q = exec(db(), QStringLiteral("SELECT k, %1 FROM t_big GROUP BY k ORDER BY k").arg(dialect().moneySumValue("amount")));
        while (nextRow(q)) {
        }
        ADD_FAILURE() << "the groups were summed";
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbCause::SumOutOfRange);
    }
    // Within the range: the largest 15-digit number there is, and huge amounts that cancel.
    const struct { QList<std::optional<QString>> amounts; QString total; } within[] = {
        {texts({"1.79769313486231e308"}), numberText(1.79769313486231e308)},
        {texts({"1.7976931348623157e308", "-1.7976931348623157e308", " 2.5"}), QStringLiteral("2.5")},
    };
    for (const auto &c : within) {
        store(c.amounts);
        for (const Form &f : forms)
            EXPECT_EQ(numberText(val(scalar(db(), QStringLiteral("SELECT %1 FROM t_big").arg(f.sql)))), c.total) << f.sql.toStdString();
    }
}

// A row's few amounts added and subtracted as money: the exact sum of their 15-digit
// values, as the money sum of the same terms gives it, never a binary remainder; a
// total beyond the largest number fails the statement naming the sum.
TEST_P(Dialects, MoneyTotalOfARowIsExactAndRefusedBeyondTheLargestNumber)
{
    exec(db(), QStringLiteral("CREATE TABLE t_row (a TEXT, b TEXT, c TEXT, x DOUBLE PRECISION)"));
    const QString total = dialect().moneyTotal({QStringLiteral("a"), QStringLiteral("x")},
                                               {QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("余额"));
    struct Case { const char *a, *b, *c; QVariant x; QString expected; };
    const Case cases[] = {
        {"0.3", "0.1", "0.2", QVariant(), "0"},                 // as doubles -2.77555756156289e-17
        {"12351.654", "7307569.83", "1.4", 7276782.36, "-18437.216"}, // as doubles -18437.2159999996
        {" 100", "abc", "", 0.1 + 0.2, "100.3"},                // a computed number counts its 15 digits
        {nullptr, "3x", "-2.5", 1e300, numberText(1e300)},
        {"1.7976931348623157e308", "1.7976931348623157e308", "0", 0.0, "0"},
        {"1e-20", "", "", 1.0, "1"},
    };
    for (const Case &c : cases) {
        exec(db(), QStringLiteral("DELETE FROM t_row"));
        exec(db(), QStringLiteral("INSERT INTO t_row (a, b, c, x) VALUES (?, ?, ?, ?)"),
             {c.a ? QVariant(QString::fromLatin1(c.a)) : QVariant(), QString::fromLatin1(c.b), QString::fromLatin1(c.c), c.x});
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_row").arg(total)).toString(), c.expected) << c.b;
    }
    // Subtracted terms only, and a sum of one term.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM t_row").arg(dialect().moneyTotal({}, {QStringLiteral("c")}, QStringLiteral("c"))))
                  .toString(),
              "0");
    const char *const beyond[][2] = {{"1e308", "-1e308"}, {"-1e308", " 1e308"}, {"1.7976931348623157e308", "0"}};
    for (const auto &ab : beyond) {
        exec(db(), QStringLiteral("UPDATE t_row SET a = ?, b = ?, x = 0"), {QString::fromLatin1(ab[0]), QString::fromLatin1(ab[1])});
        try {
            const QVariant v = scalar(db(), QStringLiteral("SELECT %1 FROM t_row").arg(total));
            ADD_FAILURE() << ab[0] << " totalled " << v.toString().toStdString();
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbCause::SumOutOfRange) << e.technical().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("余额 的金额合计超出了数值范围，操作未完成。请检查 余额 中是否有过大的金额。"));
        }
    }
}

TEST_P(Dialects, MoneySumIsTheSameInAnyRowOrder)
{
    // Amounts of very different sizes, where a sum of doubles depends on the order.
    QList<std::optional<QString>> amounts;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cents(-99999999, 99999999);
    for (int i = 0; i < 300; ++i) {
        const double x = cents(random) / 100.0 * (i % 3 == 0 ? 1e6 : i % 3 == 1 ? 1 : 1e-4);
        amounts << amountText(x);
    }
    ExactSum program;
    for (const auto &a : amounts)
        program.add(val(QStringView(*a)));
    const QString expected = numberText(program.value());
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            std::shuffle(amounts.begin(), amounts.end(), random);
        EXPECT_EQ(moneySumOf(amounts), expected) << "order " << round;
    }
    // Grouped, every group has its own exact sum.
    exec(db(), QStringLiteral("UPDATE t_money SET k = k % 2"));
    const ResultSet groups = fetchAll(db(), QStringLiteral("SELECT k, %1 FROM t_money GROUP BY k ORDER BY k")
                                                .arg(dialect().moneySum("amount")));
    ASSERT_EQ(groups.rows.size(), 2);
    ExactSum even, odd;
    for (int i = 0; i < amounts.size(); ++i)
        (i % 2 ? odd : even).add(val(QStringView(*amounts[i])));
    EXPECT_EQ(groups.rows[0][1].toString(), numberText(even.value()));
    EXPECT_EQ(groups.rows[1][1].toString(), numberText(odd.value()));
}

TEST_P(Dialects, NumberTextIsTheProgramsText)
{
    const double cases[] = {9000, 0.1 + 0.2, -0.5, 1e20, 0.45, 123456789.123456789, 1.5e-7, 0, -1234567.8, 86.45};
    for (double x : cases) {
        const QString sql = QStringLiteral("SELECT %1").arg(dialect().numberText("val(?)"));
        EXPECT_EQ(scalar(db(), sql, {numberText(x)}).toString(), numberText(x)) << x;
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT numtext(?)"), {x}).toString(), numberText(x)) << x;
    }
    // A counter kept as text and raised in SQL stays a plain whole number.
    exec(db(), QStringLiteral("CREATE TABLE t_counter (n TEXT, z DOUBLE PRECISION)"));
    exec(db(), QStringLiteral("INSERT INTO t_counter (n) VALUES ('8999')"));
    exec(db(), QStringLiteral("UPDATE t_counter SET n = numtext(val(n) + 1)"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT n FROM t_counter")).toString(), QStringLiteral("9000"));
    EXPECT_TRUE(scalar(db(), QStringLiteral("SELECT numtext(z) FROM t_counter")).isNull());
    // A figure that overflowed is never written, least of all as 0: the statement
    // fails (SQLite's arithmetic gives infinity, which numtext refuses as a money sum
    // beyond the largest number; PostgreSQL's arithmetic fails itself).
    exec(db(), QStringLiteral("UPDATE t_counter SET n = '1e308'"));
    for (const char *overflow : {"val(n) + val(n)", "val(n) * -10"}) {
        EXPECT_THROW(exec(db(), QStringLiteral("UPDATE t_counter SET n = numtext(%1)").arg(QLatin1String(overflow))), DbError)
            << overflow;
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT n FROM t_counter")).toString(), QStringLiteral("1e308"));
    }
    if (engine() == Engine::SQLite) {
        try {
            exec(db(), QStringLiteral("UPDATE t_counter SET n = numtext(val(n) * 2)"));
            ADD_FAILURE() << "an overflowed figure was written";
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbCause::SumOutOfRange);
            EXPECT_EQ(e.message(), causeText(DbCause::SumOutOfRange));
        }
    }
}

// The sum that may be empty reads as the lenient values summed one by one, with the
// same text on the server whatever form the amounts are written in: the program's
// own amounts (a blank or a minus before them) take a faster way than other texts.
TEST_P(Dialects, MoneySumOrNullIsTheSameForEveryFormOfTheAmounts)
{
    struct Case { QList<std::optional<QString>> amounts; std::optional<double> value; };
    const Case cases[] = {
        {texts({" 1.50", " 1.50"}), 3},
        {texts({"1.50", "1.5"}), 3},
        {texts({" -2.25", "-2.25", " 0.5"}), -4},
        {texts({" 123456789012.345", " .001"}), 123456789012.346},
        {texts({" 1234567890123456789", "1"}), 1.23456789012346e18},
        {texts({" 0.30000000000000004", "  5", " 5.", "x", ""}), 10.3},
        {texts({"1e2", " 1.5e-7"}), 100.00000015},
        {texts({nullptr, " -0", " 0.0"}), 0},
        {texts({nullptr}), std::nullopt}, // no value: NULL
    };
    exec(db(), QStringLiteral("CREATE TABLE t_sum (amount TEXT)"));
    const QString sum = QStringLiteral("SELECT %1 FROM t_sum").arg(dialect().moneySumOrNull("amount"));
    for (const Case &c : cases) {
        exec(db(), QStringLiteral("DELETE FROM t_sum"));
        for (const auto &a : c.amounts)
            exec(db(), QStringLiteral("INSERT INTO t_sum (amount) VALUES (?)"), {a ? QVariant(*a) : QVariant()});
        const QVariant v = scalar(db(), sum);
        if (!c.value) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        EXPECT_EQ(val(v), *c.value) << c.amounts.size() << " amounts";
        // On the server: the same text as the sum of each lenient value as numeric.
        if (engine() == Engine::PostgreSQL) {
            EXPECT_EQ(v.toString(), scalar(db(), QStringLiteral("SELECT sum(val(amount)::numeric) FROM t_sum")).toString());
        }
    }
}

TEST_P(Dialects, UpsertUpdatesOrKeepsTheRowOfTheKey)
{
    exec(db(), QStringLiteral("CREATE TABLE t_up (k TEXT PRIMARY KEY, a TEXT, b TEXT)"));
    const QStringList columns{"k", "a", "b"};
    exec(db(), dialect().upsert("t_up", columns, {"k"}), {"x", "1", "2"});
    exec(db(), dialect().upsert("t_up", columns, {"k"}), {"x", "3", "4"});
    exec(db(), dialect().upsert("t_up", columns, {"k"}, OnConflict::Ignore), {"x", "5", "6"});
    exec(db(), dialect().upsert("t_up", columns, {"k"}, OnConflict::Ignore), {"y", "7", "8"});
    const ResultSet rs = fetchAll(db(), QStringLiteral("SELECT k, a, b FROM t_up ORDER BY k"));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0], (QVariantList{"x", "3", "4"}));
    EXPECT_EQ(rs.rows[1], (QVariantList{"y", "7", "8"}));
}

TEST_P(Dialects, ATemporaryTableNeverMeetsThePermanentOne)
{
    exec(db(), QStringLiteral("CREATE TABLE t_work (v TEXT)"));
    exec(db(), QStringLiteral("INSERT INTO t_work VALUES ('kept')"));
    exec(db(), dialect().createTemporaryTable("t_work", "v TEXT"));
    const QString temp = dialect().temporaryTable("t_work");
    exec(db(), QStringLiteral("INSERT INTO %1 VALUES ('scratch')").arg(temp));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT v FROM %1").arg(temp)).toString(), QStringLiteral("scratch"));
    exec(db(), QStringLiteral("DROP TABLE %1").arg(temp));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT v FROM t_work")).toString(), QStringLiteral("kept"));
}

TEST_P(Dialects, CodesSortInByteOrder)
{
    const QStringList codes{"b", "B", "_", "a", "中", "A1", "a b", "10", "9"};
    exec(db(), QStringLiteral("CREATE TABLE t_codes (c TEXT)"));
    for (const QString &c : codes)
        exec(db(), QStringLiteral("INSERT INTO t_codes VALUES (?)"), {c});
    QStringList sorted;
    for (const QVariantList &row : fetchAll(db(), QStringLiteral("SELECT c FROM t_codes ORDER BY %1")
                                                      .arg(dialect().byteOrder("c"))).rows)
        sorted << row[0].toString();
    QStringList bytes = codes;
    std::sort(bytes.begin(), bytes.end(), [](const QString &x, const QString &y) { return x.toUtf8() < y.toUtf8(); });
    EXPECT_EQ(sorted, bytes);
}

TEST_P(Dialects, RelationsAreFoundWhateverTheirCase)
{
    exec(db(), QStringLiteral("CREATE TABLE t_Found (v TEXT)"));
    exec(db(), QStringLiteral("CREATE VIEW t_found_view AS SELECT v FROM t_Found"));
    EXPECT_TRUE(dialect().relationExists(db(), "T_FOUND"));
    EXPECT_TRUE(dialect().relationExists(db(), "t_found_VIEW"));
    EXPECT_FALSE(dialect().relationExists(db(), "t_lost"));
}

TEST_P(Dialects, ProgramFunctionsRunInsideAStatementOnlyWhereTheEngineAllows)
{
    if (!dialect().hasProgramFunctions()) {
        EXPECT_THROW(dialect().installTextFunction(db(), "twice", 1, [](const SqlArguments &) { return QByteArray(); }),
                     DbError);
        return;
    }
    {
        const auto twice = dialect().installTextFunction(db(), "twice", 1, [](const SqlArguments &a) {
            if (a.isNull(0))
                throw std::runtime_error("no text");
            return a.text(0) + a.text(0);
        });
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT twice(?)"), {QStringLiteral("王")}).toString(), QStringLiteral("王王"));
        EXPECT_THROW(scalar(db(), QStringLiteral("SELECT twice(NULL)")), DbError);
    }
    EXPECT_THROW(scalar(db(), QStringLiteral("SELECT twice('x')")), DbError); // removed with its handle
}

TAS_BOTH_ENGINES(Dialects);

TEST_P(Dialects, ALockedTableKeepsOtherWritersOutUntilTheCommit)
{
    exec(db(), QStringLiteral("CREATE TABLE t_close (v TEXT)"));
    exec(db(), QStringLiteral("INSERT INTO t_close VALUES ('a')"));
    SecondConnection other(engine(), db());
    ASSERT_TRUE(other.db().isValid());
    {
        TransactionGuard first(db());
        ASSERT_TRUE(dialect().lockForWriting(db(), "t_close", 1));
        {
            // The lock alone, before any write of its own, keeps the other out.
            TransactionGuard second(other.db());
            EXPECT_FALSE(dialect().lockForWriting(other.db(), "t_close", 1));
        }
        exec(db(), QStringLiteral("INSERT INTO t_close VALUES ('b')"));
        // Others still read what was committed.
        EXPECT_EQ(scalar(other.db(), QStringLiteral("SELECT COUNT(*) FROM t_close")).toInt(), 1);
        first.commit();
    }
    TransactionGuard second(other.db());
    ASSERT_TRUE(dialect().lockForWriting(other.db(), "t_close", 1));
    exec(other.db(), QStringLiteral("INSERT INTO t_close VALUES ('c')"));
    second.commit();
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_close")).toInt(), 3);
}
