// The month's saves on both engines: each writes all of its rows or none, refuses when
// the month was closed meanwhile or the employee looked up is gone, and the queries of
// the change summary and history read what the saves wrote.
#include "month_fixture.h"
#include "monthly/back_payment_record.h"
#include "monthly/base_adjustment.h"
#include "monthly/cancellation.h"
#include "monthly/change_entry.h"
#include "monthly/change_queries.h"
#include "monthly/housing_fund.h"
#include "monthly/new_person.h"
#include "monthly/period.h"

#include <gtest/gtest.h>

using namespace tas;
using namespace tas::monthly;

// Fixture for the month's saves; its helpers read one value from a query on the test database, and
// each test starts from the seeded month with 001/7, 001/8 and 002/7.
class MonthSaves : public test::MonthTest
{
protected:
    // Reads the first value as an int, so it suits COUNT(*) queries.
    int count(const char *sql, const QVariantList &v = {}) { return scalar(db(), sql, v).toInt(); }
    // Reads the value as text, so concatenated columns compare with their leading spaces kept, as
    // in " 610|605".
    QString text(const char *sql, const QVariantList &v = {}) { return scalar(db(), sql, v).toString(); }
    // Both keys are needed because staff number 7 exists in unit 001 and in unit 002.
    qint64 rid(const QString &gh, const QString &dwbm)
    {
        return scalar(db(), "SELECT rid FROM grb_d WHERE gh = ? AND dwbm = ?", {gh, dwbm}).toLongLong();
    }
    // Builds a change for 001/7 in the current period; el "100abc" and the empty sy check how
    // amounts are stored, and read back as 100 and 0 below.
    ChangeRecord change(const char *bglx, const char *jfbz)
    {
        ChangeRecord c;
        c.rid = rid("7", "001");
        c.gh = "7";
        c.dwbm = "001";
        c.xm = "张三";
        c.bglx = bglx;
        c.jfbz = jfbz;
        c.pjgz = "5000";
        c.yl = " 400";
        c.el = "100abc";
        c.sy = "";
        c.period = test::kPeriod;
        return c;
    }
};

// The current period comes from CSB's ny row, and the offered change types come from BGLX_T.
TEST_P(MonthSaves, PeriodAndChangeTypes)
{
    EXPECT_EQ(currentPeriod(db()), test::kPeriod);
    EXPECT_EQ(periodCaption(test::kPeriod), "2003年12月");
    // Types offered: only those marked "1", in byte order of their codes.
    exec(db(), "INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES ('a1', '小写', '1', '0', '1'),"
               " ('Z9', '大写', '0', '0', '1'), ('0X', '停用', '1', '0', '0')");
    QStringList codes;
    for (const OfferedChangeType &t : offeredChangeTypes(db()))
        codes << t.bglx;
    // The seeded types come first, then Z9 before a1, since uppercase 'Z' sorts before lowercase
    // 'a' by byte; 0X is left out because its bz is '0'.
    EXPECT_EQ(codes, QStringList({"1A", "1B", "2A", "3A", "3B", "3C", "3D", "Z9", "a1"}));
    // The padded value ' 200401 ' still reads as 200401, so currentPeriod trims it.
    exec(db(), "UPDATE CSB SET Val = ' 200401 ' WHERE cs = 'ny'");
    EXPECT_EQ(currentPeriod(db()), "200401");
    // Without an ny row the period is absent (nullopt), not an empty string.
    exec(db(), "DELETE FROM CSB WHERE cs = 'ny'");
    EXPECT_EQ(currentPeriod(db()), std::nullopt);
}

// After each recorded change, the employee's bybz equals that change's jfbz, and every change adds
// its own BGLSB row.
TEST_P(MonthSaves, ChangeRecordSetsTheMonthsFlagOnce)
{
    struct Case {
        const char *bglx, *jfbz, *bybzAfter;
    };
    const Case cases[] = {{"3A", "0", "0"}, {"2A", "1", "1"}, {"2A", "1", "1"}};
    int n = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(recordChange(db(), change(c.bglx, c.jfbz)), SaveOutcome::Saved);
        EXPECT_EQ(text("SELECT bybz FROM grb_d WHERE gh = '7' AND dwbm = '001'"), c.bybzAfter);
        EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), ++n); // a second change of the same person is a second row
    }
    // Ordered by rid, the first row is the 3A change with jfbz '0'.
    ResultSet rs = fetchAll(db(), "SELECT gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm FROM BGLSB ORDER BY rid");
    const QVariantList &r = rs.rows.first();
    EXPECT_EQ(r[3].toString(), "0");
    // Text amounts are stored as numbers: " 400" becomes 400, "100abc" becomes 100 and "" becomes
    // 0.
    EXPECT_DOUBLE_EQ(r[4].toDouble(), 5000);
    EXPECT_DOUBLE_EQ(r[5].toDouble(), 400);
    EXPECT_DOUBLE_EQ(r[6].toDouble(), 100);
    EXPECT_DOUBLE_EQ(r[7].toDouble(), 0);
    EXPECT_EQ(r[8].toString(), test::kPeriod);
    // 002/7 shares the staff number, but only the row with the record's rid is written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '7' AND dwbm = '002' AND bybz = '1'"), 1); // other unit untouched
}

TEST_P(MonthSaves, SavesRefusedWithoutWritingAnything)
{
    // The period moved on since the windows loaded, or the employee looked up is gone.
    auto before = [&] {
        // The last entry joins bybz, dwgjj and pjgz of 001/7, so a rewrite of any of them would
        // change the snapshot.
        return QStringList{text("SELECT COUNT(*) FROM BGLSB"), text("SELECT COUNT(*) FROM BJB"),
                           text("SELECT COUNT(*) FROM JSTZB"), text("SELECT COUNT(*) FROM grb_d"),
                           text("SELECT bybz || dwgjj || pjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'")};
    };
    const QStringList start = before();
    ChangeRecord late = change("3A", "0");
    // 200311 is not the current 200312, so the save is refused as PeriodChanged.
    late.period = "200311";
    EXPECT_EQ(recordChange(db(), late), SaveOutcome::PeriodChanged);
    ChangeRecord gone = change("3A", "0");
    // The rid of 001/8 does not belong to the record's 7/001, and the save reports that as
    // PersonGone.
    gone.rid = rid("8", "001");
    EXPECT_EQ(recordChange(db(), gone), SaveOutcome::PersonGone);

    AdjustmentSave a;
    a.rid = rid("7", "001");
    a.gh = "7";
    a.dwbm = "001";
    a.period = "200311";
    a.figures.newjs = "6000";
    EXPECT_EQ(saveAdjustment(db(), a), SaveOutcome::PeriodChanged);
    a.period = test::kPeriod;
    a.dwbm = "002";
    // The period is current again, but the rid of 001/7 with unit 002 matches no employee.
    EXPECT_EQ(saveAdjustment(db(), a), SaveOutcome::PersonGone);

    BackPaymentEntry b;
    // Staff number 9 does not exist in unit 001.
    b.gh = "9";
    b.dwbm = "001";
    b.period = test::kPeriod;
    EXPECT_EQ(saveBackPaymentEntry(db(), b).outcome, SaveOutcome::PersonGone);
    b.gh = "7";
    b.period = "";
    // An empty period counts as changed too, not as "no check".
    EXPECT_EQ(saveBackPaymentEntry(db(), b).outcome, SaveOutcome::PeriodChanged);

    EXPECT_EQ(saveFundAmounts(db(), rid("7", "001"), "7", "001", "200311", "1", "1"), SaveOutcome::PeriodChanged);
    // The rid of 002/7 with unit 001 matches no employee.
    EXPECT_EQ(saveFundAmounts(db(), rid("7", "002"), "7", "001", test::kPeriod, "1", "1"), SaveOutcome::PersonGone);
    EXPECT_EQ(cancelMonthRecords(db(), "7", "001", "200311").outcome, SaveOutcome::PeriodChanged);
    // None of the refusals wrote anything.
    EXPECT_EQ(before(), start);
}

TEST_P(MonthSaves, NewPersonWithHisChangeRecord)
{
    NewPerson p;
    p.gh = "9";
    p.xm = "赵六";
    p.CJGZNY = "200312";
    p.gl92 = "0000";
    p.sfzh = "110101198001011234";
    p.pjgz = "5000";
    p.yld = "400";
    p.eld = "100";
    p.SYD = "25";
    p.yl2d = "400";
    p.gjjpjgz = "0";
    p.dwgjj = "0";
    p.grgjj = "0";
    p.dwbm = "001";
    p.bglx = "1A";
    p.period = test::kPeriod;
    struct Case {
        const char *gh, *dwbm, *period;
        SaveOutcome want;
    };
    // The first save adds 001/9; 7 already exists in 001; unit 003 is not in the seeded units; 10
    // carries a stale period.
    const Case cases[] = {
        {"9", "001", "200312", SaveOutcome::Saved},
        {"9", "001", "200312", SaveOutcome::PersonExists}, // a second save adds no second row
        {"7", "001", "200312", SaveOutcome::PersonExists},
        {"9", "003", "200312", SaveOutcome::NoSuchUnit},
        {"10", "001", "200311", SaveOutcome::PeriodChanged},
    };
    for (const Case &c : cases) {
        p.gh = c.gh;
        p.dwbm = c.dwbm;
        p.period = c.period;
        EXPECT_EQ(addNewPerson(db(), p), c.want) << c.gh << " " << c.dwbm;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '10'"), 0);
    // A new person is stored with sybz '0', bybz '1', bm '00' and Y, e, s at 1, which concatenates
    // to "0100111" followed by pjgz 5000.
    EXPECT_EQ(text("SELECT sybz || bybz || bm || Y || e || s || pjgz FROM grb_d WHERE gh = '9'"), "0100111" "5000");
    // The new person's change row goes in with him: jfbz '1', type 1A, the current period.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB WHERE gh = '9' AND jfbz = '1' AND bglx = '1A' AND bgny = '200312'"), 1);
    // None of the refused saves left a change row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), 1);
}

TEST_P(MonthSaves, AdjustmentRewritesTheEmployeeAndAddsBackPayments)
{
    AdjustmentParameters params = readAdjustmentParameters(db());
    AdjustedFound found = findAdjustedEmployee(db(), "7", "001");
    // rows counts the matches, and exactly one is needed to adjust.
    ASSERT_EQ(found.rows, 1);
    AdjustmentSave s;
    s.rid = found.employee.rid;
    s.gh = "7";
    s.dwbm = "001";
    s.xm = found.employee.xm;
    s.period = test::kPeriod;
    s.newjsgjj = "6000";
    // The new pension base and the new fund base are both 6000, against the old 5000.
    s.figures = computeAdjustment(params, found.employee, "6000", "6000");
    s.figures.bjgrel = "0.123"; // as the user corrected it: stored to the cent
    // Twice: the second adds to the same back-payment row, and leaves a second record.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(saveAdjustment(db(), s), SaveOutcome::Saved);
    // Each save leaves its own TZ record with jfbz '1'.
    EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB WHERE gh = '7' AND bglx = 'TZ' AND jfbz = '1'"), 2);
    // Both saves go into one back-payment row for the person.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BJB"), 1);
    ResultSet bjb = fetchAll(db(), "SELECT ZHBJY, ZHGRBJ, GRELBJ, DWYLBJ, bgny, xm, zhbjze FROM BJB");
    const QVariantList &r = bjb.rows.first();
    EXPECT_DOUBLE_EQ(r[0].toDouble(), 22);                          // 11 months, twice
    EXPECT_DOUBLE_EQ(r[1].toDouble(), 2 * 11 * 80);                 // (480 - 400) x 11
    // 0.123 is stored as 0.12, and the two saves add up to 0.24.
    EXPECT_EQ(r[2].toDouble(), 0.24);
    EXPECT_DOUBLE_EQ(r[3].toDouble(), 2 * 2475);                    // 1000 x 11 x 22.5 %
    EXPECT_EQ(r[4].toString(), test::kPeriod);
    EXPECT_EQ(r[5].toString(), "张三");
    // zhbjze is left null.
    EXPECT_TRUE(r[6].isNull());
    // dnjfze goes from 8800 to 10560, which is 880 (80 × 11) per save; yld keeps its leading
    // space.
    EXPECT_EQ(text("SELECT pjgz || '|' || yld || '|' || dnjfze || '|' || gjjpjgz || '|' || dwgjj FROM grb_d"
                   " WHERE gh = '7' AND dwbm = '001'"),
              "6000| 480| 10560|6000| 720");
}

TEST_P(MonthSaves, BackPaymentRecordAddsThenModifies)
{
    BackPaymentEntry e;
    e.gh = "8";
    e.dwbm = "001";
    e.xm = "李四";
    e.period = test::kPeriod;
    e.amounts[ZHBJY] = "6";
    e.amounts[ZHGRBJ] = "120";
    // A non-numeric amount reads back as "0".
    e.amounts[dwgjjbj] = "abc";
    EXPECT_EQ(saveBackPaymentEntry(db(), e).row, BackPaymentOutcome::Added);
    e.amounts[ZHGRBJ] = "99.5";
    EXPECT_EQ(saveBackPaymentEntry(db(), e).row, BackPaymentOutcome::Updated);
    // The row is looked up by staff number and unit; 002 has none, so the result is empty.
    std::optional<BackPaymentRow> row = readBackPaymentRow(db(), "8", "001");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->amounts[ZHBJY], "6");
    EXPECT_EQ(row->amounts[ZHGRBJ], "99.5");
    EXPECT_EQ(row->amounts[dwgjjbj], "0");
    EXPECT_EQ(row->bgny, test::kPeriod);
    EXPECT_FALSE(readBackPaymentRow(db(), "8", "002"));
}

TEST_P(MonthSaves, CancellationUndoesTheMonthOfOnePerson)
{
    // 001/7: two changes and a back payment; 001/8: only a back payment; a new person 001/9.
    exec(db(), "INSERT INTO BGLSB (gh, xm, bglx, jfbz, bgny, dwbm) VALUES ('7', '张三', '3A', '0', '200312', '001'),"
               " ('7', '张三', '3B', '0', '200312', '001'), ('7', '王五', '3A', '0', '200312', '002'),"
               " ('9', '赵六', '1A', '1', '200312', '001')");
    // bybz of 001/7 is stopped as if by this month's change, while its sybz stays '1'.
    exec(db(), "UPDATE grb_d SET bybz = '0' WHERE gh = '7' AND dwbm = '001'");
    // 001/9 is added as a person new this month, with sybz '0'.
    exec(db(), "INSERT INTO grb_d (gh, dwbm, xm, sybz, bybz) VALUES ('9', '001', '赵六', '0', '1')");
    exec(db(), "INSERT INTO BJB (gh, dwbm, xm) VALUES ('7', '001', '张三'), ('8', '001', '李四')");

    // Only unit 001's rows count: the 3A of 002/7 is not among the two changes.
    MonthRecordsOfPerson m = monthRecordsOf(db(), "7", "001");
    EXPECT_EQ(m.changes, 2);
    EXPECT_EQ(m.backPayments, 1);
    // The descriptions are the bgsm texts of 3A and 3B, in that order.
    EXPECT_EQ(m.descriptions, QStringList({"停保", "调出"}));
    EXPECT_EQ(m.xm, "张三");

    struct Case {
        const char *gh;
        bool backPayment;
        int changes;
        bool removed;
    };
    // 7 loses two changes and its back payment; 8 only its back payment; 9 its change and its
    // employee row; a second cancel of 7 finds nothing yet still reports Saved.
    const Case cases[] = {{"7", true, 2, false}, {"8", true, 0, false}, {"9", false, 1, true}, {"7", false, 0, false}};
    for (const Case &c : cases) {
        Cancelled done = cancelMonthRecords(db(), c.gh, "001", test::kPeriod);
        EXPECT_EQ(done.outcome, SaveOutcome::Saved);
        EXPECT_EQ(done.backPaymentDeleted, c.backPayment) << c.gh;
        EXPECT_EQ(done.changesDeleted, c.changes) << c.gh;
        EXPECT_EQ(done.employeeRemoved, c.removed) << c.gh;
    }
    EXPECT_EQ(text("SELECT bybz FROM grb_d WHERE gh = '7' AND dwbm = '001'"), "1"); // last month's flag again
    EXPECT_EQ(text("SELECT bybz FROM grb_d WHERE gh = '8' AND dwbm = '001'"), "0"); // only a back payment: untouched
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), 1); // the other unit's change stays
    EXPECT_EQ(count("SELECT COUNT(*) FROM BJB"), 0);
}

TEST_P(MonthSaves, HousingFundAmountsAndList)
{
    // Amounts are stored as the text given, including a leading space.
    EXPECT_EQ(saveFundAmounts(db(), rid("7", "001"), "7", "001", test::kPeriod, " 610", "605"), SaveOutcome::Saved);
    EXPECT_EQ(text("SELECT dwgjj || '|' || grgjj FROM grb_d WHERE gh = '7' AND dwbm = '001'"), " 610|605");
    struct Case {
        const char *dwbm, *gh;
        int rows;
    };
    // An empty unit returns all three employees even when a staff number is given; " 001" is not
    // trimmed and matches nothing.
    const Case cases[] = {{"", "", 3}, {"", "7", 3}, {"001", "", 2}, {"001", "7", 1}, {"002", "8", 0}, {" 001", "", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(fundList(db(), c.dwbm, c.gh).rows.size(), c.rows) << c.dwbm << "/" << c.gh;
    ResultSet one = fundList(db(), "001", "7");
    // Columns are found by name in the result.
    EXPECT_EQ(one.rows.first()[one.column("DWMC")].toString(), "第一分公司");
    EXPECT_EQ(one.rows.first()[one.column("GRGJJ")].toString(), "605");

    // The list keeps the stored query's order, unit and then staff number by value,
    // whatever order the employees were added in.
    exec(db(), "INSERT INTO grb_d (gh, dwbm, xm) VALUES ('10', '001', '后加'), ('1', '001', '一号'), ('2', '000', '零号')");
    // Reduces a result to "unit/staff" keys so the order can be compared.
    auto order = [](const ResultSet &rs) {
        QStringList keys;
        for (const QVariantList &row : rs.rows)
            keys << row[rs.column("DWBM")].toString() + "/" + row[rs.column("GH")].toString();
        return keys;
    };
    const ResultSet all = fundList(db(), "", "");
    const ResultSet unit = fundList(db(), "001", "");
    // Unit 000 sorts before 001.
    EXPECT_EQ(order(all).first(), "000/2");
    // The unit's rows sit together, right after 000/2.
    EXPECT_EQ(order(all).mid(1, order(unit).size()), order(unit));
    EXPECT_EQ(order(all).last(), "002/7");
    EXPECT_EQ(order(unit).first(), "001/1");
    // By value, 10 comes after 7 and 8; by text it would come between 1 and 7.
    EXPECT_EQ(order(unit).last(), "001/10");
}

TEST_P(MonthSaves, ChangeSummaryAndHistory)
{
    // 001/7 stays, 001/8 stopped last month's contribution; a new person 001/9 starts.
    exec(db(), "INSERT INTO grb_d (gh, dwbm, xm, sybz, bybz) VALUES ('9', '001', '赵六', NULL, '1')");
    // The one addition is 001/9, with sybz NULL and bybz '1'.
    EXPECT_EQ(monthAdditions(db()).rows.size(), 1);
    // The one removal is 001/8, with sybz '1' and bybz '0'.
    ResultSet removed = monthRemovals(db());
    ASSERT_EQ(removed.rows.size(), 1);
    EXPECT_EQ(removed.rows.first()[removed.column("gh")].toString(), "8");
    EXPECT_EQ(removed.rows.first()[removed.column("DWMC")].toString(), "第一分公司");

    // The unit name holds % and _, so a name search must treat them as literal characters.
    exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('003', '100%_公司')");
    exec(db(), "INSERT INTO bgbak (gh, xm, bglx, jfbz, bgny, dwbm) VALUES"
               " ('7', '张三', '3A', '0', '200311', '001'), ('8', '李四', '3B', '0', '200312', '001'),"
               " ('7', '王五', '2A', '1', '200312', '002'), ('5', '钱七', '3A', '0', '200312', '003')");
    struct Case {
        bool byName;
        const char *unit, *period;
        int rows;
    };
    // By code the unit must match exactly (a leading space matches nothing); by name it is a
    // substring, so 分公司 finds the three rows of 001 and 002.
    const Case cases[] = {
        {false, "", "200312", 4},    // no unit: the period alone does not narrow
        {false, "001", "", 2},
        {false, "001", "200312", 1},
        {false, "001", " 200312", 0},
        {true, "分公司", "", 3},
        {true, "分公司", "200312", 2},
        {true, "%", "", 1},          // literal: only the name holding a percent sign
        {true, "0_", "", 0},
        {true, "%_", "", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changeHistory(db(), c.byName, QString::fromUtf8(c.unit), QString::fromLatin1(c.period)).rows.size(), c.rows)
            << c.unit << " " << c.period;
    ResultSet h = changeHistory(db(), false, "002", "");
    // The type's description and the unit's name are joined into the history row.
    EXPECT_EQ(h.rows.first()[h.column("bgsm")].toString(), "恢复缴费");
    EXPECT_EQ(h.rows.first()[h.column("dwmc")].toString(), "第二分公司");
}

// Instantiates the suite on both engines, so each test above runs once per engine.
TAS_BOTH_ENGINES(MonthSaves);
