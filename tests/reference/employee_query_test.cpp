// The employee criteria (gr_query) and the two queries over the employees and over
// the archived monthly contributions, on both engines.
#include "reference/employee_query.h"
#include "test_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::reference;

namespace {

// Staff numbers of a result, in order.
QStringList staffNumbers(const PackedRows &rs, const QString &column)
{
    QStringList out;
    // Looks the column up by name once, then collects its text from every row in result order.
    int c = rs.column(column);
    for (qsizetype r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, c);
    return out;
}

} // namespace

class EmployeeQuery : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // DbTest::SetUp may skip the test or fail, for example when an engine is not available.
        // Returning at once keeps the inserts from running without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '第一分公司'), ('002', '第二分公司')");
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES"
                   " ('00', '默认', '', '', '', ''), ('01', '财务', '科', '', '', '一组'), ('03', '销售', '', '', '', '')");
        // 15-character numbers: birth YYMMDD at 7, sex digit at 15; 18-character
        // numbers: birth YYYYMMDD at 7, sex digit at 17. Department "1" is a legacy
        // one-character code.
        exec(db(), "INSERT INTO grb_d (gh, dwbm, xm, sfzh, pjgz, yld, bm) VALUES"
                   " ('10', '001', '张三', '110101700101123', ' 3000', ' 240', '01'),"
                   " ('9', '001', '李四', '110101197001011242', ' 5000', ' 400', '03'),"
                   " ('11', '002', '王五', '110101198512011251', '', '', '1'),"
                   " ('12', '002', '王_五', '12345', '', '', '00'),"
                   " ('13', '002', '王a五', NULL, '', '', '07')");
    }
    // Applies the criteria to a fresh gr_query, runs the employee query and returns the 工号 column.
    // Each case therefore starts from no criteria.
    QStringList employees(const std::function<void(gr_query &)> &set)
    {
        gr_query q;
        set(q);
        return staffNumbers(queryEmployees(db(), q), "工号");
    }
};

TEST_P(EmployeeQuery, EachCriterionSelectsItsEmployees)
{
    using L = QStringList;
    struct Case { const char *what; std::function<void(gr_query &)> set; QStringList expected; };
    // Results come in numeric staff-number order, "9" before "10". Sex is read from the last digit
    // of the number: 3 in 张三's 15 characters and 5 in 王五's 18 are odd and count as male; every
    // other employee, including 12345 and NULL, counts as female. The birth box matches the YYMM
    // prefix of both lengths, so "7001" finds 700101 and 19700101. A three-character or blank
    // entry keeps the earlier value, while an empty one clears it. The department code "01" does
    // not find the stored "1".
    const Case cases[] = {
        {"nothing", [](gr_query &) {}, L{"9", "10", "11", "12", "13"}},
        {"staff number", [](gr_query &q) { q.confirmBox(0, " 9 "); }, L{"9"}},
        {"blanks ask for an empty staff number", [](gr_query &q) { q.confirmBox(0, "  "); }, L{}},
        {"whole name only", [](gr_query &q) { q.confirmBox(1, "王"); }, L{}},
        {"wildcards are literal", [](gr_query &q) { q.confirmBox(1, "王_五"); }, L{"12"}},
        {"quotes are literal", [](gr_query &q) { q.confirmBox(1, "' OR '1'='1"); }, L{}},
        {"identity number", [](gr_query &q) { q.confirmBox(2, "110101197001011242"); }, L{"9"}},
        {"birth year and month", [](gr_query &q) { q.confirmBox(3, "7001"); }, L{"9", "10"}},
        {"birth year", [](gr_query &q) { q.confirmBox(3, "85"); }, L{"11"}},
        {"three characters keep the earlier", [](gr_query &q) { q.confirmBox(3, "85"); q.confirmBox(3, "197"); }, L{"11"}},
        {"blanks keep the earlier", [](gr_query &q) { q.confirmBox(3, "85"); q.confirmBox(3, "  "); }, L{"11"}},
        {"empty box is neutral", [](gr_query &q) { q.confirmBox(3, "85"); q.confirmBox(3, ""); }, L{"9", "10", "11", "12", "13"}},
        {"male", [](gr_query &q) { q.setMale(true); }, L{"10", "11"}},
        {"female, short numbers included", [](gr_query &q) { q.setFemale(true); }, L{"9", "12", "13"}},
        {"both sexes", [](gr_query &q) { q.setMale(true); q.setFemale(true); }, L{}},
        {"unticked male", [](gr_query &q) { q.setMale(true); q.setMale(false); }, L{"9", "10", "11", "12", "13"}},
        {"departments by exact code", [](gr_query &q) { q.setDepartments({"01", "03"}); }, L{"9", "10"}},
        {"no one-character code inside", [](gr_query &q) { q.setDepartments({"01"}); }, L{"10"}},
        {"no department ticked", [](gr_query &q) { q.setDepartments({"01"}); q.setDepartments({}); },
         L{"9", "10", "11", "12", "13"}},
        {"unit, trimmed", [](gr_query &q) { q.setUnit(true, " 002 "); }, L{"11", "12", "13"}},
        {"unit not found", [](gr_query &q) { q.setUnit(true, "002"); q.setUnit(false, "009"); },
         L{"9", "10", "11", "12", "13"}},
        {"criteria together", [](gr_query &q) { q.setUnit(true, "001"); q.setMale(true); }, L{"10"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(employees(c.set), c.expected) << c.what;
}

TEST_P(EmployeeQuery, EmployeeColumnsAndDepartmentTexts)
{
    // Row 0 is 李四 with staff number 9, from the numeric order. The department text joins the five
    // descriptions, so 财务, 科 and 一组 make "财务科一组"; department 07 has no row and gives an empty
    // text.
    PackedRows rs = queryEmployees(db(), gr_query());
    EXPECT_EQ(rs.columns(), (QStringList{"单位号", "单位名称", "工号", "姓名", "身份证号", "参加工作年月", "九二年工龄",
                                       "缴费基数", "养老个人", "养老记帐", "医疗个人", "失业个人", "部门说明"}));
    ASSERT_EQ(rs.rowCount(), 5);
    const QVariantList lisi = rs.row(0);
    EXPECT_EQ(lisi[1].toString(), "第一分公司");
    EXPECT_EQ(lisi[7].toString(), " 5000");
    EXPECT_EQ(rs.text(1, 12), "财务科一组");
    EXPECT_EQ(rs.text(4, 12), ""); // department 07 has no row

    // Lists departments by code, highest first: "03" leads and "00" comes last.
    QList<DepartmentEntry> d = departmentsDescending(db());
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0].bm, "03");
    EXPECT_EQ(d[2].bm, "00");
}

// The grid's rows held packed: every cell its stored text, NULL kept (also where a
// text holds the character that joins a row's texts on the way), the employer shares
// numbers at 15 digits.
TEST_P(EmployeeQuery, MonthlyContributionsWithAdjustedEmployerShares)
{
    // The bound parameter puts the character U+001F inside the second row's remark.
    exec(db(), "INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, sfzh, dwyl, tz_yb, yl, dwel, tz_el, el, dwsy, tz_sy, sy,"
               " dwgjj, grgjj, bz, bgny) VALUES"
               " ('001', '第一分公司', '10', '张三', '110101700101123', '120.5', ' 0.5', ' 24', '60', 'abc', ' 6', '0.1', '0.2',"
               " ' 3', '100', '100', '备', '202602'),"
               " ('001', '第一分公司', '10', '张三', '110101700101123', '100', '', ' 20', '', NULL, '', '', '', '', '', '',"
               " ?, '202601'),"
               " ('001', '第一分公司', '9', '李四', '110101197001011242', '1', '2', '', '1000.3', '-1000.1', '', '', '', NULL,"
               " '', '', NULL, '202601')",
         {QStringLiteral("甲\u001F乙")});
    gr_query q;
    q.setDepartments({"77"}); // departments take no part here
    const PackedRows rs = queryMonthlyContributions(db(), q);
    EXPECT_EQ(rs.columns(), (QStringList{"单位号", "单位名称", "年月", "工号", "姓名", "单位养老", "个人养老", "单位医疗",
                                       "个人医疗", "单位失业", "个人失业", "单位公积金", "个人公积金", "备注", "身份证号"}));
    // Rows come in month order, then by staff number. Columns 5, 7 and 9 add the employer share
    // and its adjustment: 120.5 + 0.5 = 121, 1 + 2 = 3, and two empty texts give 0. nullptr marks
    // a cell expected as NULL.
    const char *expected[3][15] = {
        // 1000.3 less 1000.1 is 0.2, not the doubles' 0.199999999999932.
        {"001", "第一分公司", "202601", "9", "李四", "3", "", "0.2", "", "0", nullptr, "", "", nullptr, "110101197001011242"},
        {"001", "第一分公司", "202601", "10", "张三", "100", " 20", "0", "", "0", "", "", "", "甲\u001F乙", "110101700101123"},
        // 60 + "abc" reads the text as 0; 0.1 + 0.2 shows no binary remainder.
        {"001", "第一分公司", "202602", "10", "张三", "121", " 24", "60", " 6", "0.3", " 3", "100", "100", "备",
         "110101700101123"},
    };
    ASSERT_EQ(rs.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 15; ++c) {
            EXPECT_EQ(rs.isNull(r, c), expected[r][c] == nullptr) << r << "," << c;
            EXPECT_EQ(rs.text(r, c), QString::fromUtf8(expected[r][c])) << r << "," << c;
            const bool share = c == 5 || c == 7 || c == 9;
            // Only the three summed employer shares come back as doubles; every other column keeps
            // its stored text.
            EXPECT_EQ(rs.value(r, c).typeId(), share ? QMetaType::Double : QMetaType::QString) << r << "," << c;
        }
    }
    EXPECT_DOUBLE_EQ(rs.value(2, 5).toDouble(), 121);

    q.confirmBox(2, "110101197001011242"); // 18 characters are accepted
    EXPECT_EQ(staffNumbers(queryMonthlyContributions(db(), q), "工号"), QStringList{"9"});
    q = gr_query();
    q.setMale(true);
    // Male together with birth 7001 leaves only 张三's two monthly rows, one for each month.
    q.confirmBox(3, "7001");
    EXPECT_EQ(staffNumbers(queryMonthlyContributions(db(), q), "工号"), (QStringList{"10", "10"}));
}

TEST_P(EmployeeQuery, ExportFieldsMustBeColumnsOfTheEmployeeView)
{
    // Each name is trimmed and only its first word is kept, so "dwmc      ignored" becomes dwmc.
    // Case is ignored both ways, and the check is compared here in lower case.
    ChosenColumns ok = checkFieldNames(db(), {" xm ", "SFZH", "dwmc      ignored", "Y"});
    EXPECT_FALSE(ok.unknown.has_value());
    QStringList lower;
    for (const QString &c : ok.columns)
        lower << c.toLower();
    EXPECT_EQ(lower, (QStringList{"xm", "sfzh", "dwmc", "y"}));

    struct Case { const char *name; const char *refused; };
    // A refused entry is reported cut to its first ten characters, as "xm, (SELECT 1)" gives "xm,
    // (SELEC". One refused entry empties the whole column list, even though "xm" beside it is
    // valid. "rid" and an empty name are refused too.
    const Case refused[] = {{"xm, (SELECT 1)", "xm, (SELEC"}, {"nosuch", "nosuch"}, {"rid", "rid"}, {"", ""}};
    for (const Case &c : refused) {
        ChosenColumns bad = checkFieldNames(db(), {"xm", QString::fromUtf8(c.name)});
        EXPECT_EQ(bad.unknown, std::optional<QString>(QString::fromUtf8(c.refused))) << c.name;
        EXPECT_TRUE(bad.columns.isEmpty());
    }
}

TAS_BOTH_ENGINES(EmployeeQuery);
