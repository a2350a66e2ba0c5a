// The back-payment row the calculator stores, on both engines: the checks before a
// save, one row per employee and unit also from two workstations, the upgrade that
// brings the yearly wages and the keys, and the yearly wages as the pension
// calculator lists them.
#include "calculators/average_wages.h"
#include "calculators/back_payment_save.h"
#include "monthly/back_payment_row.h"
#include "db/schema.h"
#include "reference/parameters.h"
#include "reference/seed.h"
#include "reference/synthetic.h"
#include "second_connection.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QDate>
#include <QDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::calculators;

namespace {

// Each test runs on both engines against one seeded installation with units 001 and 002. Staff
// number 8 is entered twice so the check can meet several employees, and staff number 9 points at
// unit 003, which no unit row holds.
class BackPaymentSave : public tas::test::DbTest
{
protected:
    // Returns before seeding when the base setup skipped this engine or has already failed, so no
    // insert runs on a connection that was never opened.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        reference::seedInstallation(db(), QDate(2003, 6, 15));
        // Sets the period parameter ny to 200306. The saved row's bgny is expected to carry this
        // value, and the first test turns it into a bare year to reach NoPeriod.
        exec(db(), QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = ?"), {QStringLiteral("200306"), QStringLiteral("ny")});
        tas::test::seedUnits(db(), {{.dwbm = "001", .dwmc = "机械厂"}, {.dwbm = "002", .dwmc = "纺织厂"}});
        tas::test::seedEmployees(db(), {{.gh = "7", .xm = "张伟"},
                             {.gh = "8", .xm = "李娜"},
                             {.gh = "8", .xm = "李娜二"},
                             {.gh = "9", .dwbm = "003", .xm = "王芳"}});
    }

    // A second connection to the same database (another workstation).
    QSqlDatabase second()
    {
        QString error;
        QSqlDatabase other;
        // SQLite opens the same file under the connection name "second". On PostgreSQL the main
        // connection's schema is read first and set as the search path of the new ODBC connection,
        // so both connections see the same BJB table.
        if (engine() == Engine::SQLite) {
            other = openSqlite(QStringLiteral("second"), db().databaseName(), false, &error);
        } else {
            const QString schemaName = scalar(db(), QStringLiteral("SELECT current_schema()")).toString();
            other = openOdbc(QStringLiteral("second"), qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
            exec(other, QStringLiteral("SET search_path TO %1").arg(schemaName));
        }
        // Only expects validity, because a helper that returns a value cannot use ASSERT; callers
        // check isValid themselves before they use the connection.
        EXPECT_TRUE(other.isValid()) << error.toStdString();
        return other;
    }

    // The tests read this result by position: 2 to 9 are the eight amounts from ZHBJY to DWSYBJ,
    // 10 is bgny, 11 zryue, 12 dwbm and 13 dwgjjbj.
    ResultSet rows(const QString &gh)
    {
        return fetchAll(db(), QStringLiteral("SELECT gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ,"
                                             " bgny, zryue, dwbm, dwgjjbj FROM BJB WHERE gh = ?"),
                        {gh});
    }
};

} // namespace

TEST_P(BackPaymentSave, RefusesWhatTheEmployeeQueryAndTheUnitsDoNotHold)
{
    struct Case { const char *gh, *dwbm; SaveRefusal refusal; };
    // Staff numbers must match exactly within the given unit: 70 does not find 7, and "7 " with
    // its trailing blank finds nobody.
    const Case cases[] = {
        {"7", "001", SaveRefusal::None},
        {"7", "002", SaveRefusal::NoEmployee},
        {"70", "001", SaveRefusal::NoEmployee},
        {"7 ", "001", SaveRefusal::NoEmployee},
        {"8", "001", SaveRefusal::SeveralEmployees},
        {"9", "003", SaveRefusal::NoUnit},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkBackPaymentSave(db(), QString::fromUtf8(c.gh), QString::fromUtf8(c.dwbm)).refusal, c.refusal)
            << c.gh << "/" << c.dwbm;
    // A four-digit value is no year-month, so the check reports NoPeriod and the save throws
    // ParameterError instead of writing; the count below confirms that no row was left behind.
    exec(db(), QStringLiteral("UPDATE CSB SET Val = '2003' WHERE cs = 'ny'"));
    EXPECT_EQ(checkBackPaymentSave(db(), QStringLiteral("7"), QStringLiteral("001")).refusal, SaveRefusal::NoPeriod);
    EXPECT_THROW(saveBackPayment(db(), QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), {}),
                 reference::ParameterError);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM BJB")).toInt(), 0);
    // The name lookup still finds the employee, because it does not depend on the period
    // parameter.
    EmployeeFound f = findEmployeeName(db(), QStringLiteral("7"), QStringLiteral("001"));
    EXPECT_EQ(f.rows, 1);
    EXPECT_EQ(f.xm, QStringLiteral("张伟"));
}

TEST_P(BackPaymentSave, WritesOneRowWithExactAmountsAndAsksBeforeReplacingAmounts)
{
    BackPaymentTotals t;
    t.pensionMonths = 12;
    t.accountCredit = 0.1;
    t.pensionEmployee = 0.2;
    t.medicalEmployee = 1040.8;
    t.unemploymentEmployee = 105;
    t.pensionEmployer = 2178.7;
    t.medicalEmployer = 6624;
    t.unemploymentEmployer = 1234567.8;
    t.settlementMonths = 3;
    EXPECT_FALSE(checkBackPaymentSave(db(), QStringLiteral("7"), QStringLiteral("001")).replacesAmounts);
    saveBackPayment(db(), QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), t);
    ResultSet r = rows(QStringLiteral("7"));
    ASSERT_EQ(r.rows.size(), 1);
    const QVariantList &row = r.rows.first();
    EXPECT_EQ(row[1].toString(), QStringLiteral("张伟"));
    // ZHBJY takes pensionMonths and zhbjze the sum accountCredit + pensionEmployee, then one
    // column follows per remaining total. Exactly 0.3 is required, although 0.1 + 0.2 in double
    // arithmetic is not exactly 0.3.
    const double expected[] = {12, 0.3, 0.2, 1040.8, 105, 2178.7, 6624, 1234567.8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row[2 + i].toDouble(), expected[i]) << r.columns[2 + i].toStdString();
    EXPECT_EQ(row[10].toString(), QStringLiteral("200306"));
    EXPECT_EQ(row[11].toDouble(), 3);
    EXPECT_EQ(row[12].toString(), QStringLiteral("001"));
    // The save does not write dwgjjbj, so it stays NULL.
    EXPECT_TRUE(row[13].isNull());

    // The next save asks first, replaces the amounts and keeps the period and the
    // housing-fund amounts it does not write.
    exec(db(), QStringLiteral("UPDATE BJB SET bgny = '200305', dwgjjbj = 50 WHERE gh = '7'"));
    // The row now holds amounts, so the check reports that saving would replace them.
    EXPECT_TRUE(checkBackPaymentSave(db(), QStringLiteral("7"), QStringLiteral("001")).replacesAmounts);
    t.pensionEmployer = -10.5;
    saveBackPayment(db(), QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), t);
    r = rows(QStringLiteral("7"));
    ASSERT_EQ(r.rows.size(), 1);
    // A negative total is stored as given, and the period and housing-fund values set by hand stay
    // in place.
    EXPECT_EQ(r.rows.first()[7].toDouble(), -10.5);
    EXPECT_EQ(r.rows.first()[10].toString(), QStringLiteral("200305"));
    EXPECT_EQ(r.rows.first()[13].toDouble(), 50);

    // A row of the employee without amounts is replaced without a question.
    exec(db(), QStringLiteral("INSERT INTO BJB (gh, dwbm, xm, ZHBJY, DWYLBJ) VALUES ('8', '002', 'x', 0, NULL)"));
    // A single staff number 8 in unit 002 lets the check pass its employee test and reach the
    // question about existing amounts.
    tas::test::seedEmployee(db(), {.gh = "8", .dwbm = "002", .xm = "李娜"});
    // ZHBJY 0 and DWYLBJ NULL count as no amounts, so no question is asked.
    EXPECT_FALSE(checkBackPaymentSave(db(), QStringLiteral("8"), QStringLiteral("002")).replacesAmounts);
}

TEST_P(BackPaymentSave, TwoWorkstationsSavingTheSameNewEmployeeMakeOneRow)
{
    {
        QSqlDatabase other = second();
        ASSERT_TRUE(other.isValid());
        BackPaymentTotals t;
        t.pensionEmployee = 1;
        // The other workstation has begun its write when this one writes.
        {
            // The other workstation inserts the bare row and commits first. ON CONFLICT (gh, dwbm)
            // relies on the unique key over these columns that the upgrade test below checks.
            TransactionGuard tx(other);
            exec(other, QStringLiteral("INSERT INTO BJB (gh, dwbm, xm, bgny) VALUES ('7', '001', '张伟', '200306')"
                                       " ON CONFLICT (gh, dwbm) DO NOTHING"));
            tx.commit();
        }
        // This save meets an existing row and must update it rather than add a second one.
        saveBackPayment(db(), QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), t);
        t.pensionEmployee = 2;
        monthly::BackPaymentWrite w;
        w.gh = QStringLiteral("7");
        w.dwbm = QStringLiteral("001");
        w.xm = QStringLiteral("张伟");
        // Only ZHGRBJ is set. The 2 written on the other connection must win over the 1 saved
        // here.
        w.amounts[monthly::ZHGRBJ] = monthly::AmountWrite::set(2);
        monthly::writeBackPaymentRow(other, w, QStringLiteral("200306"));
        // A plain insert of the same key fails, which shows the unique key is in force on this
        // engine.
        EXPECT_THROW(exec(other, QStringLiteral("INSERT INTO BJB (gh, dwbm) VALUES ('7', '001')")), DbError);
        // The connection is closed, and its QSqlDatabase goes out of scope with the block before
        // removeDatabase, as Qt expects no object to still be using a connection it removes.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
    ResultSet r = rows(QStringLiteral("7"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows.first()[4].toDouble(), 2);
}

TEST_P(BackPaymentSave, TwoWorkstationsSavingTheSameNewEmployeeAtOnceMakeOneRow)
{
    // The place is taken here because the other thread must open its own connection; a Qt SQL
    // connection is used only from the thread that created it.
    const test::DatabasePlace place = test::databasePlace(db());
    BackPaymentTotals mine;
    mine.pensionEmployee = 1;
    mine.medicalEmployer = 5;
    // This workstation saves the new employee and has not committed yet ...
    auto tx = std::make_unique<TransactionGuard>(db());
    saveBackPayment(db(), QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), mine);

    // ... while the other one saves the same employee on its own connection.
    std::string failure;
    std::atomic<bool> done = false;
    // Failures are recorded as text rather than asserted, and are checked after the join; only
    // DbError is caught.
    std::thread other([&] {
        const QString name = QStringLiteral("calculator_second");
        try {
            QSqlDatabase db2 = test::openSecondConnection(name, place);
            if (!db2.isValid()) {
                failure = "no second connection";
            } else {
                BackPaymentTotals theirs;
                theirs.pensionEmployee = 2;
                saveBackPayment(db2, QStringLiteral("7"), QStringLiteral("001"), QStringLiteral("张伟"), theirs);
                db2.close();
            }
        } catch (const DbError &e) {
            failure = e.message().toStdString();
        }
        done = true;
        // db2 lives inside the try block, so it is already gone when its connection name is
        // removed.
        QSqlDatabase::removeDatabase(name);
    });
    // After 300 ms the other save should be blocked on the uncommitted row, and done still being
    // false shows that it waited. The check depends on this interval being long enough for the
    // other thread to reach the database.
    QThread::msleep(300);
    const bool waited = !done; // the other save waits for this one's transaction
    // Committing lets the other save proceed, and the join waits for it to finish.
    tx->commit();
    tx.reset();
    other.join();

    ASSERT_EQ(failure, "");
    EXPECT_TRUE(waited);
    ResultSet r = rows(QStringLiteral("7"));
    ASSERT_EQ(r.rows.size(), 1);
    // The later save replaced every total of the earlier one.
    EXPECT_EQ(r.rows.first()[4].toDouble(), 2);
    // DWELBJ is 0 because the later save wrote its own zero medical employer total over the
    // earlier 5, not only the fields it set.
    EXPECT_EQ(r.rows.first()[8].toDouble(), 0);
}

TEST_P(BackPaymentSave, SettlementYearMustBeAFourDigitYear)
{
    struct Case { const char *value; std::optional<QString> year; };
    // The nd value is trimmed and accepted only as four digits: " 2004 " gives 2004, while empty,
    // "03" and "20a3" give no year.
    const Case cases[] = {{"2003", QStringLiteral("2003")}, {" 2004 ", QStringLiteral("2004")}, {"", std::nullopt},
                          {"03", std::nullopt}, {"20a3", std::nullopt}};
    for (const Case &c : cases) {
        exec(db(), QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'nd'"), {QString::fromLatin1(c.value)});
        EXPECT_EQ(settlementYear(db()), c.year) << c.value;
    }
    exec(db(), QStringLiteral("DELETE FROM CSB WHERE cs = 'nd'"));
    // A missing nd row also gives no year.
    EXPECT_EQ(settlementYear(db()), std::nullopt);
}

TEST_P(BackPaymentSave, YearlyWagesInYearOrderFromTheSixth)
{
    // An empty pjgz table gives an empty list.
    EXPECT_TRUE(readAverageWages(db()).isEmpty());
    exec(db(), QStringLiteral("INSERT INTO pjgz (nd, pjgz) VALUES ('2001', 1480), ('1997', 900), ('1999', 1100.5),"
                              " ('2000', 0), ('1998', 1000)"));
    // Of five rows inserted out of order, only 1998, 1999 and 2001 come back, in year order; 1997
    // and the zero wage of 2000 are left out. Wages are returned as text, e.g. "1100.5".
    const QList<AverageWage> w = readAverageWages(db());
    ASSERT_EQ(w.size(), 3);
    EXPECT_EQ(w[0].nd, QStringLiteral("1998"));
    EXPECT_EQ(w[1].pjgz, QStringLiteral("1100.5"));
    EXPECT_EQ(w[2].nd, QStringLiteral("2001"));
    struct Case { qsizetype count; int selected; };
    // Picks the last index but at most index 5, the sixth year: 0 entries give -1, 1 gives 0, 3
    // give 2, and 6 or 20 give 5.
    for (Case c : {Case{0, -1}, Case{1, 0}, Case{3, 2}, Case{6, 5}, Case{20, 5}})
        EXPECT_EQ(defaultRetirementYear(c.count), c.selected) << c.count;
}

TEST_P(BackPaymentSave, SyntheticInstallationKeepsYearlyWages)
{
    // A wage already present before generation must survive it.
    exec(db(), QStringLiteral("INSERT INTO pjgz (nd, pjgz) VALUES ('1999', 1234)"));
    reference::SyntheticOptions o;
    o.units = 1;
    o.employees = 3;
    reference::generateInstallation(db(), o);
    const QList<AverageWage> w = readAverageWages(db());
    // The generated list must start at 1998, keep the 1999 row as it was and give every year a
    // positive wage.
    ASSERT_GE(w.size(), 6);
    EXPECT_EQ(w[1].nd, QStringLiteral("1999"));
    EXPECT_EQ(w[1].pjgz, QStringLiteral("1234"));
    EXPECT_EQ(w[0].nd, QStringLiteral("1998"));
    for (const AverageWage &a : w)
        EXPECT_GT(a.pjgz.toDouble(), 0) << a.nd.toStdString();
}

// Instantiates the suite for both engines.
TAS_BOTH_ENGINES(BackPaymentSave);

namespace {
// Not a DbTest: each pass builds its own database so the schema can be created at an older
// version.
class CalculatorSchemaUpgrade : public ::testing::TestWithParam<Engine> {};
}

TEST_P(CalculatorSchemaUpgrade, KeepsRowsAddsTheWagesAndTheKeysAndRefusesRepeatedKeys)
{
    // The second pass puts two rows with the same gh and dwbm into BJB before the upgrade.
    for (bool repeated : {false, true}) {
        SCOPED_TRACE(repeated);
        tas::test::TestDatabase t(GetParam(), false);
        // A PostgreSQL database that cannot be opened skips the test unless PostgreSQL is
        // required; any other failure to open fails the test.
        if (!t.ok()) {
            if (GetParam() == Engine::PostgreSQL && !tas::test::postgresRequired())
                GTEST_SKIP() << t.why().toStdString();
            FAIL() << t.why().toStdString();
        }
        // Derives the older definition from the current one: no pjgz table, no indexes and
        // therefore no keys, every table, column and view at version 1, and no rewrites.
        schema::Definition old = schema::mainSchema();
        old.tables.removeIf([](const schema::Table &x) { return x.name == QStringLiteral("pjgz"); });
        // The previous release: every other table and query as now, without the keys.
        for (schema::Table &x : old.tables) {
            x.indexes.clear();
            x.sinceVersion = 1;
            for (schema::Column &c : x.columns)
                c.sinceVersion = 1;
        }
        for (schema::View &v : old.views)
            v.sinceVersion = 1;
        old.rewrites.clear();
        old.version = 1;
        schema::createOrUpgrade(t.db(), old);
        exec(t.db(), QStringLiteral("INSERT INTO BJB (gh, dwbm, DWYLBJ) VALUES ('7', '001', 5)"));
        if (repeated)
            exec(t.db(), QStringLiteral("INSERT INTO BJB (gh, dwbm, DWYLBJ) VALUES ('7', '001', 6)"));
        if (repeated) {
            // The duplicate key makes the upgrade throw. Afterwards the version is still 1, pjgz
            // does not exist and both rows remain.
            EXPECT_THROW(schema::createOrUpgrade(t.db()), DbError);
            EXPECT_EQ(schema::storedVersion(t.db()), 1);
            EXPECT_FALSE(schema::relationExists(t.db(), QStringLiteral("pjgz")));
            EXPECT_EQ(scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM BJB")).toInt(), 2);
            continue;
        }
        // Without a definition argument the upgrade uses the current one.
        schema::createOrUpgrade(t.db());
        EXPECT_EQ(schema::storedVersion(t.db()), schema::mainSchema().version);
        EXPECT_GE(schema::mainSchema().version, 2);
        // The existing row keeps its amount through the upgrade, the new pjgz table starts empty,
        // and the key now rejects a second (7, 001).
        EXPECT_EQ(scalar(t.db(), QStringLiteral("SELECT DWYLBJ FROM BJB WHERE gh = '7'")).toDouble(), 5);
        EXPECT_TRUE(readAverageWages(t.db()).isEmpty());
        EXPECT_THROW(exec(t.db(), QStringLiteral("INSERT INTO BJB (gh, dwbm) VALUES ('7', '001')")), DbError);
    }
}

// Instantiates the upgrade test for both engines.
TAS_BOTH_ENGINES(CalculatorSchemaUpgrade);
