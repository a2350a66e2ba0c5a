// The parameter table and the recomputation of every employee.
#include "reference/parameters.h"
#include "reference/seed.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;
using namespace tas::reference;

TEST(ParameterValues, AreCheckedForTheirCode)
{
    struct Case { const char *code, *value; bool ok; };
    const Case cases[] = {
        {"ylgr", "8", true},     {"ylgr", " 0.5", true},  {"ylgr", ".5", true},    {"ylgr", "8%", false},
        {"ylgr", "", false},     {"ylgr", "-1", false},   {"ylgr", "1e2", false},  {"maxpjgz", "18000", true},
        {"maxpjgz", "1.8万", false}, {"minpjgz2", "abc", false}, {"dwsy", "0.5 ", true},
        {"ny", "202612", true},  {"ny", "202613", false}, {"ny", "202600", false}, {"ny", "2026-1", false},
        {"ny", " 202601", false}, {"nd", "2026", true},   {"nd", "26", false},     {"nd", "2026年", false},
        {"qymc", "任意文字", true}, {"qymc", "", true},
        // The blanks the lenient reading skips, and no others: a form feed would
        // pass and then read as 0.
        {"maxpjgz", "\t5000\r\n", true}, {"maxpjgz", "\f5000", false}, {"minpjgz", "5000\v", false},
    };
    // Each case passes when the emptiness of the returned message matches ok, since an empty
    // message means the value is accepted; the code and the quoted value are printed so a failing
    // case can be found.
    for (const Case &c : cases)
        EXPECT_EQ(checkParameterValue(c.code, c.value).isEmpty(), c.ok) << c.code << " = '" << c.value << "'";
    // A non-numeric value for a numeric code yields this exact message, not just any non-empty
    // one.
    EXPECT_EQ(checkParameterValue("ylgr", "x"), "参数值必须是数字！");
}

// The fixture seeds an installation and then sets known rates and limits, so the expected amounts
// below can be worked out by hand.
class Parameters : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // If the base setup skipped the test or failed fatally, there is no usable database to
        // seed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loop below uses UPDATE, which inserts nothing, so each of these codes must already
        // exist after seeding for its value to take effect.
        seedInstallation(db(), QDate(2026, 1, 1));
        // Limits 1000..10000 for the contribution base, 1000..8000 for the housing fund.
        const QList<QPair<QString, QString>> values = {
            {"ylgr", "8"},        {"elgr", "2"},        {"sygr", "1"},     {"ylgrjz", "3"},   {"maxpjgz", "10000"},
            {"minpjgz", "1000"},  {"maxpjgz2", "8000"}, {"minpjgz2", "1000"}, {"dwgjj", "8"}, {"grgjj", "7"}};
        for (const auto &v : values)
            exec(db(), "UPDATE CSB SET Val = ? WHERE cs = ?", {v.second, v.first});
    }

    // yld starts as 'old' so a test can tell whether a recomputation rewrote the row; the bases
    // are QVariant so that NULL can be passed.
    void addEmployee(const QString &gh, const QVariant &pjgz, const QVariant &gjjpjgz)
    {
        exec(db(), "INSERT INTO grb_d (gh, dwbm, pjgz, gjjpjgz, yld) VALUES (?, '001', ?, ?, 'old')", {gh, pjgz, gjjpjgz});
    }

    // The database refuses to rewrite the employee with this number.
    void refuseRewriteOf(const QString &gh)
    {
        // SQLite raises the error inside the trigger body itself, while the other engine needs a
        // plpgsql function first and then a trigger that calls it.
        if (engine() == Engine::SQLite) {
            exec(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON grb_d WHEN NEW.gh = '%1' BEGIN"
                                      " SELECT RAISE(ABORT, 'refused'); END").arg(gh));
        } else {
            exec(db(), QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                      " IF NEW.gh = '%1' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$")
                           .arg(gh));
            exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE ON grb_d FOR EACH ROW EXECUTE FUNCTION refuse()");
        }
    }
    void allowRewrites()
    {
        // The other engine's syntax names the table; the plpgsql function is left in place.
        exec(db(), engine() == Engine::SQLite ? "DROP TRIGGER refuse" : "DROP TRIGGER refuse ON grb_d");
    }
    // Searches the parameter rows linearly for the code; if it is absent, the test is marked
    // failed and 0 is returned.
    qint64 ridOf(const QString &code)
    {
        for (const Parameter &p : readParameters(db()))
            if (p.cs == code)
                return p.rid;
        ADD_FAILURE() << "no parameter " << code.toStdString();
        return 0;
    }

    // Gives the seven columns as text in SELECT order (base, then the five contribution amounts,
    // then the two fund amounts), or an empty list when the staff number has no row.
    QStringList rowOf(const QString &gh)
    {
        const ResultSet rs = fetchAll(db(), "SELECT pjgz, yld, yl2d, eld, SYD, dwgjj, grgjj FROM grb_d WHERE gh = ?", {gh});
        QStringList out;
        if (!rs.rows.isEmpty())
            for (const QVariant &v : rs.rows[0])
                out << v.toString();
        return out;
    }
};

TEST_P(Parameters, ReadsAndStoresByCodeAndKey)
{
    EXPECT_EQ(csb_val(db(), "ylgr"), "8");
    EXPECT_THROW(csb_val(db(), "YLGR"), ParameterError); // codes compare as exact text
    const QList<Parameter> rows = readParameters(db());
    // Relies on readParameters putting elgr at index 3 after seeding, and the ASSERT stops the
    // test if it does not.
    const Parameter &elgr = rows[3];
    ASSERT_EQ(elgr.cs, "elgr");
    storeParameter(db(), elgr.rid, "个人医疗", "2.5");
    EXPECT_EQ(readParameters(db())[3].sm, "个人医疗");
    EXPECT_EQ(csb_val(db(), "elgr"), "2.5");
    // A refused value is not stored, and neither is the description with it.
    EXPECT_THROW(storeParameter(db(), elgr.rid, "改", "两个点"), ParameterError);
    EXPECT_EQ(csb_val(db(), "elgr"), "2.5");
    EXPECT_EQ(readParameters(db())[3].sm, "个人医疗");
}

TEST_P(Parameters, CountsTheMonthsChangesAndBackPayments)
{
    EXPECT_FALSE(monthRecordCounts(db()).any());
    // A row in BJB counts as a back payment only, so changes stays 0.
    exec(db(), "INSERT INTO BJB (gh, xm) VALUES ('1', '张三')");
    const MonthRecordCounts c = monthRecordCounts(db());
    EXPECT_EQ(c.changes, 0);
    EXPECT_EQ(c.backPayments, 1);
    EXPECT_TRUE(c.any());
}

TEST_P(Parameters, RecomputesEveryEmployeeFromTheBaseAsRead)
{
    addEmployee("1", " 3000", "3000");     // within the limits
    addEmployee("2", "1987.65", QVariant()); // raised to 0.1; no housing fund
    addEmployee("3", "20000", "10000");    // above both upper limits
    addEmployee("4", "0", "0");            // lower limit; a fund base of 0 pays 0
    addEmployee("5", QVariant(), "");      // no base at all counts 0
    addEmployee("6", "3000", "500");       // same base text as no. 1 but for the blank
    addEmployee("7", "1234.56x", "1235");  // leading number of the text
    // The return value is the number of employees rewritten.
    EXPECT_EQ(recomputeEmployees(db()), 7);
    // The amounts are written as texts with a leading blank. For employee 1, a base of 3000 gives
    // 8% = 240, 3% = 90, 2% = 60, 1% = 30, and fund amounts 8% = 240 and 7% = 210. For employee 7,
    // 1234.56 becomes 1234.6 and 1% of it, 12.346, shows as 12.4, so the contribution amounts go
    // up to the next tenth. The fund amounts from 1235 are 98.8 and 86.45, which show as 99 and
    // 86, so they round to whole units. Employee 3 is cut to 10000 and 8000; employee 6's fund
    // base of 500 is raised to 1000.
    const QStringList expected[] = {
        {"3000", " 240", " 90", " 60", " 30", " 240", " 210"},
        {"1987.7", " 159.1", " 59.7", " 39.8", " 19.9", " 0", " 0"},
        {"10000", " 800", " 300", " 200", " 100", " 640", " 560"},
        {"1000", " 80", " 30", " 20", " 10", " 0", " 0"},
        {"1000", " 80", " 30", " 20", " 10", " 0", " 0"},
        {"3000", " 240", " 90", " 60", " 30", " 80", " 70"},
        {"1234.6", " 98.8", " 37.1", " 24.7", " 12.4", " 99", " 86"},
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rowOf(QString::number(i + 1)), expected[i]) << "employee " << i + 1;
    // Recomputing again gives the same texts.
    recomputeEmployees(db());
    // The second run reads the already rewritten base 1234.6, and the texts stay the same.
    EXPECT_EQ(rowOf("7"), expected[6]);
}

TEST_P(Parameters, UnusableParametersLeaveEveryEmployeeAsHeWas)
{
    addEmployee("1", "3000", "3000");
    // A limit that is not a number stops the run before any row changes, so yld stays 'old'.
    exec(db(), "UPDATE CSB SET Val = '1万' WHERE cs = 'maxpjgz'");
    EXPECT_THROW(recomputeEmployees(db()), ParameterError);
    EXPECT_EQ(rowOf("1")[1], "old");
    exec(db(), "UPDATE CSB SET Val = '10000' WHERE cs = 'maxpjgz'");
    // A rate missing from the table also stops the run.
    exec(db(), "DELETE FROM CSB WHERE cs = 'grgjj'");
    EXPECT_THROW(recomputeEmployees(db()), ParameterError);
    EXPECT_EQ(rowOf("1")[1], "old");
    // A rate that is not a number counts 0.
    exec(db(), "INSERT INTO CSB (cs, sm, Val) VALUES ('grgjj', '个人公积金', '七')");
    recomputeEmployees(db());
    // Only the personal fund amount drops to 0; the other amounts are computed as in the run with
    // valid values.
    EXPECT_EQ(rowOf("1"), (QStringList{"3000", " 240", " 90", " 60", " 30", " 240", " 0"}));
}

TEST_P(Parameters, AFailurePartWayLeavesEveryEmployeeAsHeWas)
{
    for (const char *gh : {"1", "2", "3"})
        addEmployee(gh, "3000", "3000");
    refuseRewriteOf("2");
    // The trigger fails the update of employee 2 in the middle of the run; employees 1 and 3,
    // though rewritten earlier, must come back 'old' too.
    EXPECT_THROW(recomputeEmployees(db()), DbError);
    for (const char *gh : {"1", "2", "3"})
        EXPECT_EQ(rowOf(gh)[1], "old") << gh;
    // Nothing of the failed attempt stands in the way of the next one.
    allowRewrites();
    EXPECT_EQ(recomputeEmployees(db()), 3);
    EXPECT_EQ(rowOf("2")[1], " 240");
}

TEST_P(Parameters, AStoredRateAndTheEmployeesAmountsChangeTogether)
{
    addEmployee("1", "3000", "3000");
    // A value the recomputation does not read leaves the employees alone.
    storeParameter(db(), ridOf("qymc"), "企业名称", "新名称");
    EXPECT_EQ(rowOf("1")[1], "old");
    // Storing a rate that the recomputation reads rewrites the employees at once: 10% of 3000 is
    // 300.
    storeParameter(db(), ridOf("ylgr"), "个人养老", "10");
    EXPECT_EQ(rowOf("1")[1], " 300");

    // The database refusing the recomputation refuses the stored value with it.
    refuseRewriteOf("1");
    // The description is rolled back along with the value.
    EXPECT_THROW(storeParameter(db(), ridOf("ylgr"), "改了说明", "9"), DbError);
    EXPECT_EQ(csb_val(db(), "ylgr"), "10");
    EXPECT_EQ(scalar(db(), "SELECT sm FROM CSB WHERE cs = 'ylgr'").toString(), "个人养老");
    EXPECT_EQ(rowOf("1")[1], " 300");
    allowRewrites();

    // So do parameters the recomputation cannot use.
    exec(db(), "UPDATE CSB SET Val = '一万' WHERE cs = 'maxpjgz2'");
    // The value being stored is valid, but the unusable maxpjgz2 makes the recomputation fail, so
    // elgr stays 2 and the employee's eld stays 60.
    EXPECT_THROW(storeParameter(db(), ridOf("elgr"), "个人医疗", "3"), ParameterError);
    EXPECT_EQ(csb_val(db(), "elgr"), "2");
    EXPECT_EQ(rowOf("1")[3], " 60");
}

TEST_P(Parameters, ALowerLimitAboveItsUpperLimitIsRefused)
{
    // Limits stand at 1000..10000 and 1000..8000.
    struct Case { const char *code, *value; bool ok; };
    const Case cases[] = {
        {"minpjgz", "10000", true},   {"minpjgz", "10000.1", false}, {"maxpjgz", "1000", true},
        {"maxpjgz", " 999.9 ", false}, {"minpjgz2", "8000", true},   {"minpjgz2", "9000", false},
        {"maxpjgz2", "999", false},    {"maxpjgz", "9000", true},    {"minpjgz", "9000", true},
    };
    for (const Case &c : cases) {
        const QString before = csb_val(db(), c.code);
        if (c.ok) {
            EXPECT_NO_THROW(storeParameter(db(), ridOf(c.code), "说明", c.value)) << c.code << " = " << c.value;
            exec(db(), "UPDATE CSB SET Val = ? WHERE cs = ?", {before, c.code});
        } else {
            EXPECT_THROW(storeParameter(db(), ridOf(c.code), "说明", c.value), ParameterError) << c.code << " = " << c.value;
            EXPECT_EQ(csb_val(db(), c.code), before);
        }
    }
    // The refusal message names the lower limit first and then the refused upper limit.
    try {
        storeParameter(db(), ridOf("maxpjgz2"), "说明", "999");
    } catch (const ParameterError &e) {
        EXPECT_EQ(e.message(), "住房公积金缴费基数下限（1000）不得高于上限（999）！");
    }
    // Crossed behind the program's back, they stop the recomputation.
    addEmployee("1", "3000", "3000");
    // A direct UPDATE bypasses storeParameter's check, leaving the lower limit 20000 above the
    // upper limit 10000.
    exec(db(), "UPDATE CSB SET Val = '20000' WHERE cs = 'minpjgz'");
    EXPECT_THROW(recomputeEmployees(db()), ParameterError);
    EXPECT_EQ(rowOf("1")[1], "old");
}

TEST_P(Parameters, AnEmptyTableIsRecomputedToo)
{
    // A table with no employees is not an error and gives a count of 0.
    EXPECT_EQ(recomputeEmployees(db()), 0);
}

// Each TEST_P above runs against both engines, which is why the trigger helpers branch on
// engine().
TAS_BOTH_ENGINES(Parameters);
