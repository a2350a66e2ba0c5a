// The unit settlement: statement, generation, prepaid accounts, comparison, history.
#include "core/numbers.h"
#include "settlement/apportionment.h"
#include "settlement/comparison.h"
#include "settlement/prepaid.h"
#include "settlement/unit_settlement.h"
#include "db/dialect.h"
#include "monthly/month_end_close.h"
#include "second_connection.h"
#include "settlement_fixture.h"

#include <functional>

using namespace tas;
using namespace tas::settlement;

class UnitSettlement : public tas::test::SettlementTest
{
protected:
    GenerationResult generate() { return generateSettlements(db(), readSettlementParameters(db())); }
};

TEST_P(UnitSettlement, StatementAddsSharesBackPaymentsAndAdjustments)
{
    addUnit("001", "一分厂");
    // Apportioned employer pension shares of 225.4 (bases giving 112.7 each) with
    // individual contributions of 80, back payments of 10 and 5, an adjustment of -0.1.
    addEmployee("001", "1", "500.8", "1", "40", "2", "1", "25", "25");
    addEmployee("001", "2", "500.8", "1", "40", "2", "1", "25", "25");
    rebuildApportionment(db(), "202603");
    EXPECT_EQ(cell("SELECT dwyl FROM grb_fz WHERE gh = '1'"), "112.7");
    exec(db(), "UPDATE grb_fz SET TZ_YB = '-0.1' WHERE gh = '1'");
    addBackPayment("001", "1", 10, 5, 10, 10);
    const Statement s = previewStatement(db(), "001");
    EXPECT_EQ(s["yl5"], "235.4");
    EXPECT_EQ(s["yl9"], "320.3");
    EXPECT_EQ(s["yltz"], "-0.1");
    EXPECT_EQ(s["jfrs"], "2");
    EXPECT_EQ(s["dwgjjze"], "60");
    EXPECT_EQ(s["grgjjze"], "60");
    EXPECT_EQ(s["byzc2"], "120");
    // No prepaid account: balances 0, the closing balance is minus the whole outlay.
    EXPECT_EQ(s["syjy"], "0");
    EXPECT_EQ(numberText(-val(QStringView(s["byzc_show"])) - 120), s["byjy"]);
    // The preview stores nothing.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM DWje"), "0");
}

TEST_P(UnitSettlement, GenerationStoresEveryUnitAndBooksOnlyItsOwnColumns)
{
    addUnit("002", "二分厂");
    addUnit("001", "一分厂");
    addUnit("003", "补缴单位");
    addEmployee("001", "1", "200");
    addEmployee("002", "1", "234.5");
    addBackPayment("003", "7", 10, 5, 0, 0);
    rebuildApportionment(db(), "202603");
    // Unit 002 has an account with a deposit, an other outlay and a note.
    ASSERT_EQ(savePrepaidAccount(db(), "002", "1000", "50", "办公用品", "202603"), PrepaidSave::Saved);
    exec(db(), "UPDATE DWje SET syjy = '300' WHERE dwbm = '002'");

    const GenerationResult g = generate();
    EXPECT_EQ(g.units, 3);
    EXPECT_EQ(g.lastUnit.dwbm, "003");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "3");
    // Unit 001: 45 + 10 + 0 + 0 for pension; rates from the parameters.
    EXPECT_EQ(cell("SELECT numtext(ylhj) FROM sbbmx WHERE dwbm = '001'"), "55");
    EXPECT_EQ(cell("SELECT numtext(ylDWJFL) FROM sbbmx WHERE dwbm = '001'"), "22.5");
    EXPECT_EQ(cell("SELECT numtext(elDWJFLfj) FROM sbbmx WHERE dwbm = '001'"), "10");
    EXPECT_EQ(cell("SELECT bgny FROM sbbmx WHERE dwbm = '001'"), "202603");
    EXPECT_EQ(cell("SELECT numtext(jfrs) FROM sbbmx WHERE dwbm = '001'"), "1");
    // Unit 003 with back payments only.
    EXPECT_EQ(cell("SELECT numtext(ylDWJNZE) FROM sbbmx WHERE dwbm = '003'"), "10");
    EXPECT_EQ(cell("SELECT numtext(ylhj) FROM sbbmx WHERE dwbm = '003'"), "15");
    EXPECT_EQ(cell("SELECT numtext(jfrs) FROM sbbmx WHERE dwbm = '003'"), "0");
    EXPECT_EQ(cell("SELECT jfrs FROM DWB WHERE DWBM = '003'"), "0");
    EXPECT_EQ(cell("SELECT jfrs FROM DWB WHERE DWBM = '002'"), "1");
    // The account of 002 keeps its balance, deposit, outlay, note and period.
    const Statement s2 = previewStatement(db(), "002");
    const double booked = val(QStringView(s2["byzc1"])) + val(QStringView(s2["byzc2"]));
    EXPECT_EQ(cell("SELECT syjy || '|' || byxz || '|' || qtzc || '|' || qtzcbz || '|' || bgny FROM DWje WHERE dwbm = '002'"),
              "300|1000|50|办公用品|202603");
    EXPECT_EQ(cell("SELECT byzc FROM DWje WHERE dwbm = '002'"), numberText(booked));
    // Unit 001's new account: zeros, the outlay and the period.
    EXPECT_EQ(cell("SELECT syjy || '|' || byxz || '|' || qtzc || '|' || bgny FROM DWje WHERE dwbm = '001'"),
              "0|0|0|202603");
    // A second generation changes nothing, and keeps one row per unit.
    const QString before = cell("SELECT numtext(SUM(ylhj + elhj + syhj)) FROM sbbmx");
    generate();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "3");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM DWje"), "3");
    EXPECT_EQ(cell("SELECT numtext(SUM(ylhj + elhj + syhj)) FROM sbbmx"), before);
    // The other outlay enters the statement's outlay, not the booked one.
    EXPECT_EQ(s2["qtzc"], "50");
    EXPECT_EQ(numberText(val(QStringView(s2["byzc1"])) + 50), s2["byzc_show"]);
}

// Above 10^13 a figure's 15 digits no longer hold its cents: the employer shares and
// the housing fund are added to their back payments as exact sums, and the figure is
// rounded once, in the preview and in the generation alike.
TEST_P(UnitSettlement, SharesAndBackPaymentsAreAddedExactlyBeforeTheFigureIsRounded)
{
    addUnit("001", "一分厂");
    for (const char *row : {"1|12345678901234.5|12345678901234.4", "2|0.06|0.04"}) {
        const QStringList p = QString(row).split('|');
        exec(db(), "INSERT INTO grb_fz (dwbm, gh, dwyl, dwgjj) VALUES ('001', ?, ?, ?)", {p[0], p[1], p[2]});
    }
    // Shares of 12345678901234.56 less a back payment of 12345678901234 leave 0.56 (not
    // 0.6, nor the binary 0.599609375); a fund of 12345678901234.44 and 0.02 more is
    // 12345678901234.46, whose 15 digits are 12345678901234.5 (not 12345678901234.4).
    addBackPayment("001", "9", -12345678901234, 0, 0.02, 0);
    const Statement s = previewStatement(db(), "001");
    EXPECT_EQ(s["yl2"], "-12345678901234");
    EXPECT_EQ(s["yl5"], "0.56");
    EXPECT_EQ(s["yl9"], "0.56");
    EXPECT_EQ(s["dwgjjze"], "12345678901234.5");
    generate();
    EXPECT_EQ(cell("SELECT numtext(ylDWJNZE) || '|' || numtext(dwgjj) FROM sbbmx WHERE dwbm = '001'"),
              "0.56|12345678901234.5");
}

// A stored amount beyond all measure (written before typed amounts were checked) makes
// its unit's sum exceed the largest number: the statement and the generation are
// refused naming the sum, and nothing is stored, however many units come before it.
TEST_P(UnitSettlement, ASumBeyondTheLargestNumberIsRefusedNamingIt)
{
    addUnit("001", "一分厂");
    addUnit("002", "二分厂");
    addEmployee("001", "1", "200");
    addEmployee("002", "2", "200");
    rebuildApportionment(db(), "202603");
    exec(db(), "UPDATE grb_fz SET dwyl = '1.7976931348623157e308' WHERE dwbm = '002'");
    const QString refusal =
        QStringLiteral("dwyl、DWYLBJ 的金额合计超出了数值范围，操作未完成。请检查 dwyl、DWYLBJ 中是否有过大的金额。");
    for (const auto &work : std::initializer_list<std::function<void()>>{
             [&] { previewStatement(db(), "002"); }, [&] { generate(); }}) {
        try {
            work();
            ADD_FAILURE() << "no refusal";
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbCause::SumOutOfRange);
            EXPECT_EQ(e.message(), refusal);
        }
    }
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM DWje"), "0");
    EXPECT_EQ(previewStatement(db(), "001")["yl5"], "45");
}

// A figure the statement adds itself beyond the largest number (amounts stored before
// typed amounts were checked) refuses the preview and the generation, naming the
// figure and what it adds, with nothing stored: never a figure of 0, nor an outlay
// booked without the part that overflowed.
TEST_P(UnitSettlement, AFigureAddedBeyondTheLargestNumberIsRefusedNamingIt)
{
    struct Case {
        const char *apportionment, *account, *named;
    };
    const Case cases[] = {
        {"dwyl = '1e308', TZ_YB = '1e308'", nullptr, "养老保险缴纳合计（dwyl、DWYLBJ、yl、ZHGRBJ、TZ_YB）"},
        {"el = '1e308', TZ_EL = '1e308'", nullptr, "医疗保险缴纳合计（dwel、DWELBJ、el、GRELBJ、TZ_EL）"},
        {"dwsy = '-1e308', sy = '-1e308'", nullptr, "失业保险缴纳合计（dwsy、DWSYBJ、sy、GRSYBJ、TZ_SY）"},
        {"dwyl = '1e308', dwel = '1e308'", nullptr, "社保缴纳合计（ylhj、elhj、syhj）"},
        {"dwgjj = '1e308', grgjj = '1e308'", nullptr, "本月公积金支出（dwgjj、grgjj、dwgjjbj、grgjjbj）"},
        {"dwyl = '1e308'", "'0', '0', '1e308'", "本月社保支出（ylhj、elhj、syhj、qtzc）"},
        {"dwyl = '1e308', dwgjj = '1e308'", nullptr, "本月支出（ylhj、elhj、syhj、dwgjj、grgjj）"},
        // 上月结余 + 本月新增 beyond the largest number: the closing balance.
        {nullptr, "'1e308', '1e308', '0'", "本月结余（syjy、byxz、byzc、qtzc）"},
    };
    addUnit("001", "一分厂");
    addEmployee("001", "1", "200");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        exec(db(), "DELETE FROM DWje");
        rebuildApportionment(db(), "202603");
        if (c.apportionment)
            exec(db(), QStringLiteral("UPDATE grb_fz SET %1").arg(QLatin1String(c.apportionment)));
        if (c.account)
            exec(db(), QStringLiteral("INSERT INTO DWje (dwbm, syjy, byxz, qtzc, byzc, bgny) VALUES ('001', %1, '7', '202603')")
                           .arg(QLatin1String(c.account)));
        const QString account = cell("SELECT COUNT(*) || '|' || MAX(byzc) FROM DWje");
        test::expectSumRefused([&] { previewStatement(db(), "001"); }, QString::fromUtf8(c.named));
        test::expectSumRefused([&] { generate(); }, QString::fromUtf8(c.named));
        EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
        EXPECT_EQ(cell("SELECT COUNT(*) || '|' || MAX(byzc) FROM DWje"), account);
    }
}

// The closing balance the statement shows is the balance the month-end close carries
// forward, digit for digit: both the exact sum of the balance and the deposit less the
// booked outlay and the other outlay (an outlay of 11 decimals, whose sum with the
// pension of 11900 has 16 digits, is not rounded first).
TEST_P(UnitSettlement, TheStatementShowsTheBalanceTheCloseCarriesForward)
{
    addUnit("001", "一分厂");
    addEmployee("001", "1", "200");
    rebuildApportionment(db(), "202603");
    exec(db(), "UPDATE grb_fz SET dwyl = '11900', yl = '0', dwel = '0', el = '0', dwsy = '0', sy = '0', dwgjj = '50',"
               " grgjj = '50'");
    exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, bgny) VALUES ('001', '-988', '12989.1', '0',"
               " '0.33333333333', '202603')");
    const Statement s = previewStatement(db(), "001");
    EXPECT_EQ(s["byzc_show"], "11900.3333333333");
    EXPECT_EQ(s["byjy"], "0.76666666667");
    generate();
    EXPECT_EQ(cell("SELECT byzc FROM DWje"), "12000");
    const monthly::CloseOutcome out = monthly::MonthEndClose(db()).run("202603", false);
    ASSERT_EQ(out.status, monthly::CloseOutcome::Status::Closed) << out.message.toStdString();
    EXPECT_EQ(cell("SELECT syjy FROM DWje"), s["byjy"]);
}

TEST_P(UnitSettlement, GenerationWithoutPeriodIsRefused)
{
    addUnit("001", "一分厂");
    exec(db(), "DELETE FROM CSB WHERE cs = 'ny'");
    EXPECT_THROW(generate(), DbError);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
}

TEST_P(UnitSettlement, PrepaidAccountSavesOnlyItsOwnColumns)
{
    addUnit("001", "一分厂");
    EXPECT_FALSE(readPrepaidAccount(db(), "001").has_value());
    EXPECT_EQ(savePrepaidAccount(db(), "001", "1,000", "", "", "202603"), PrepaidSave::BadDeposit);
    EXPECT_EQ(savePrepaidAccount(db(), "001", "100", "10元", "", "202603"), PrepaidSave::BadOutlay);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM DWje"), "0");
    EXPECT_EQ(savePrepaidAccount(db(), "001", "100", "", "备注", "202603"), PrepaidSave::Saved);
    EXPECT_EQ(cell("SELECT syjy || '|' || byxz || '|' || qtzc || '|' || qtzcbz FROM DWje"), "0|100|0|备注");
    exec(db(), "UPDATE DWje SET syjy = '7', byzc = '30.5'");
    setParameter("ny", "202604");
    EXPECT_EQ(savePrepaidAccount(db(), "001", "50", "10", "", "202604"), PrepaidSave::Saved);
    EXPECT_EQ(cell("SELECT syjy || '|' || byxz || '|' || byzc || '|' || qtzc || '|' || bgny FROM DWje"),
              "7|50|30.5|10|202604");
    // An account whose unit is gone still shows in the current accounts.
    exec(db(), "INSERT INTO DWje (dwbm, syjy) VALUES ('999', '5')");
    const ResultSet accounts = currentAccounts(db());
    ASSERT_EQ(accounts.rows.size(), 2);
    EXPECT_EQ(accounts.rows[1][0].toString(), "999");
    EXPECT_TRUE(accounts.rows[1][1].isNull());
}

TEST_P(UnitSettlement, ComparisonSetsTheDeclarationBesideTheSettlements)
{
    EXPECT_FALSE(declarationTotals(db()).has_value());
    SettlementTotals none = settlementTotals(db());
    EXPECT_TRUE(none.pension.isEmpty());
    exec(db(), "INSERT INTO sbb (ny, a8, a6, a16, jbeldw, fjeldw, qtyjel, sum_gr) VALUES"
               " ('202603', '500.5', '80', '20', '90.5', '45.1', '0', '81.3')");
    const auto d = declarationTotals(db());
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->pension, "500.5");
    EXPECT_EQ(d->medical, "216.9");
    for (const char *v : {"100.5", "200.25", "0"})
        exec(db(), "INSERT INTO sbbmx (dwbm, ylhj, elhj, syhj) VALUES (?, ?, 0.1, 0.2)", {QString(v), QString(v).toDouble()});
    const SettlementTotals t = settlementTotals(db());
    EXPECT_EQ(t.pension, "300.75");
    EXPECT_EQ(t.medical, "0.3");
    EXPECT_EQ(t.unemployment, "0.6");
}

// The declaration's medical total beside the settlements is added as the declaration
// adds it: beyond the largest number it is refused by name, never shown as 0.
TEST_P(UnitSettlement, TheComparedMedicalTotalBeyondTheLargestNumberIsRefusedNamingIt)
{
    exec(db(), "INSERT INTO sbb (ny, a8, jbeldw, fjeldw, qtyjel, sum_gr) VALUES ('202603', '1', '1e308', '1e308', '0', '5')");
    test::expectSumRefused([&] { declarationTotals(db()); }, QStringLiteral("jbeldw、fjeldw、qtyjel、sum_gr"));
}

TEST_P(UnitSettlement, HistoryFindsArchivedSettlementsByCodeOrName)
{
    addUnit("001", "一分厂");
    addUnit("002", "机关");
    for (const char *row : {"001|202601", "001|202602", "002|202601", "009|202601"}) {
        const QStringList p = QString(row).split('|');
        exec(db(), "INSERT INTO SBBMXBAK (dwbm, bgny, ylhj) VALUES (?, ?, 1)", {p[0], p[1]});
    }
    EXPECT_EQ(settlementHistory(db(), "", false).rows.size(), 4);
    const ResultSet one = settlementHistory(db(), "001", false);
    ASSERT_EQ(one.rows.size(), 2);
    EXPECT_EQ(one.rows[0][2].toString(), "202601");
    EXPECT_EQ(one.rows[1][2].toString(), "202602");
    EXPECT_EQ(settlementHistory(db(), "分厂", true).rows.size(), 2);
    EXPECT_EQ(settlementHistory(db(), "%", true).rows.size(), 0);
    // A unit that is gone keeps its archived rows, with an empty name.
    const ResultSet all = settlementHistory(db(), "009", false);
    ASSERT_EQ(all.rows.size(), 1);
    EXPECT_EQ(all.columns.at(3), QStringLiteral("养老保险月工资总额"));
}

TAS_BOTH_ENGINES(UnitSettlement);

// Another workstation writing meanwhile: the rebuild and the generation wait for it,
// then give up without a change instead of doubling the apportionment.
class WhileAnotherWrites : public tas::test::SettlementTest
{
};

TEST_P(WhileAnotherWrites, RebuildAndGenerationGiveUpAndChangeNothing)
{
    addUnit("001", "一分厂");
    addEmployee("001", "1", "200");
    rebuildApportionment(db(), "202603");
    tas::test::SecondConnection other(engine(), db());
    ASSERT_TRUE(other.db().isValid());
    {
        TransactionGuard holding(other.db());
        ASSERT_TRUE(dialectOf(other.db()).lockForWriting(other.db(), "grb_fz", 1));
        ASSERT_TRUE(dialectOf(other.db()).lockForWriting(other.db(), "sbbmx", 1));
        EXPECT_TRUE(rebuildApportionment(db(), "202603", 1).busy);
        EXPECT_TRUE(generateSettlements(db(), readSettlementParameters(db()), 1).busy);
    }
    EXPECT_EQ(cell("SELECT COUNT(*) FROM grb_fz"), "1");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
    // Once the other is done, both run.
    EXPECT_FALSE(rebuildApportionment(db(), "202603", 1).busy);
    EXPECT_EQ(generateSettlements(db(), readSettlementParameters(db()), 1).units, 1);
}

TAS_BOTH_ENGINES(WhileAnotherWrites);
