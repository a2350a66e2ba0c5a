// The employee record's domain: the look-up by staff number and unit, the format
// checks, the department description and the save to exactly the row looked up.
#include "reference/employees.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;
using namespace tas::reference;

// Fixture for the record functions: each test starts from four employee rows and three department
// rows, with staff number 7 in two units and staff number 8 twice in unit 001.
class Employees : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The amounts pjgz and yld keep a leading blank, so a save that rewrote them would show;
        // the flags of 7/001 are 1, 0, 1 and its ID has 15 characters.
        exec(db(), "INSERT INTO grb_d (gh, dwbm, xm, sfzh, CJGZNY, gl92, pjgz, yld, bm, Y, e, s, lxdh) VALUES"
                   " ('7', '001', '张三', '110101700101123', '199001', '0203', ' 3000', ' 240', '01', 1, 0, 1, '123'),"
                   " ('7', '002', '李四', '110101197001011234', '199502', '0000', ' 5000', ' 400', '00', 0, 1, 0, ''),"
                   " ('8', '001', '王五', '', '', '', '', '', '', 0, 0, 0, NULL),"
                   " ('8', '001', '赵六', '', '', '', '', '', '', 0, 0, 0, NULL)");
        // Department 02 has an empty description, which tells an empty text apart from a code that
        // has no row.
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES"
                   " ('00', '默认', '', '', '', ''), ('01', '财务', '', '', '', ''), ('02', '', '', '', '', '')");
    }
    // The column name goes into the SQL text and the two keys are bound; a NULL comes back as an
    // empty string through toString.
    QString column(const char *col, const char *gh, const char *dwbm)
    {
        return scalar(db(), QStringLiteral("SELECT %1 FROM grb_d WHERE gh = ? AND dwbm = ?").arg(QLatin1String(col)),
                      {QString::fromUtf8(gh), QString::fromUtf8(dwbm)})
            .toString();
    }
};

// Keys are matched as typed: a trailing blank in either key finds nothing, and a staff number
// holding quotes must match no row instead of widening the condition.
TEST_P(Employees, LookUpCountsTheRowsOfStaffNumberAndUnitAsTyped)
{
    struct Case { const char *gh, *dwbm; int rows; const char *xm; };
    const Case cases[] = {
        {"7", "001", 1, "张三"}, {"7", "002", 1, "李四"}, {"7 ", "001", 0, ""}, {"7", "001 ", 0, ""},
        {"9", "001", 0, ""},     {"8", "001", 2, "王五"}, {"7' OR '1'='1", "001", 0, ""},
    };
    for (const Case &c : cases) {
        EmployeeFound f = findEmployee(db(), QString::fromUtf8(c.gh), QString::fromUtf8(c.dwbm));
        EXPECT_EQ(f.rows, c.rows) << c.gh << "/" << c.dwbm;
        // The name is compared only when rows were found; for the duplicated 8/001 the expected
        // name is that of the first row inserted.
        if (c.rows > 0) {
            EXPECT_EQ(f.record.xm, QString::fromUtf8(c.xm));
        }
    }
    EmployeeRecord r = findEmployee(db(), "7", "001").record;
    EXPECT_EQ(r.sfzh, "110101700101123");
    EXPECT_EQ(r.gl92, "0203");
    EXPECT_EQ(r.lxdh, "123");
    EXPECT_TRUE(r.Y);
    EXPECT_FALSE(r.e);
    EXPECT_TRUE(r.s);
    // The insert gave 8/001 no lxdz, yet the record holds an empty string.
    EXPECT_TRUE(findEmployee(db(), "8", "001").record.lxdz.isEmpty());
}

TEST_P(Employees, SaveWritesOnlyTheRowLookedUpAndLeavesTheAmountsAlone)
{
    // Every kind of field is touched: text, ID, a counter, the department, a phone emptied, an
    // address filled and two flags flipped while s stays 1.
    EmployeeRecord r = findEmployee(db(), "7", "001").record;
    r.xm = "张三丰";
    r.sfzh = "110101197001011234";
    r.LJJFY = "120";
    r.bm = "02";
    r.lxdh = "";
    r.lxdz = "北京路1号";
    r.Y = false;
    r.e = true;
    ASSERT_EQ(saveEmployee(db(), r), EmployeeSaved::Saved);

    EXPECT_EQ(column("xm", "7", "001"), "张三丰");
    EXPECT_EQ(column("sfzh", "7", "001"), "110101197001011234");
    EXPECT_EQ(column("LJJFY", "7", "001"), "120");
    EXPECT_EQ(column("bm", "7", "001"), "02");
    EXPECT_EQ(column("lxdz", "7", "001"), "北京路1号");
    // Counted with lxdh = '' so that a NULL, which column() would also show as empty, fails the
    // check.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM grb_d WHERE gh = '7' AND dwbm = '001' AND lxdh = ''").toInt(), 1);
    // The three flags packed into one number: Y 0, e 1, s 1 give 0 × 100 + 1 × 10 + 1 = 11.
    EXPECT_EQ(scalar(db(), "SELECT Y * 100 + e * 10 + s FROM grb_d WHERE gh = '7' AND dwbm = '001'").toInt(), 11);
    // Base and amounts are not the record's to change; nor is the same staff number
    // in another unit.
    EXPECT_EQ(column("pjgz", "7", "001"), " 3000");
    EXPECT_EQ(column("yld", "7", "001"), " 240");
    // The ID saved on 7/001 equals the one 7/002 already had; the save accepts it and 7/002 keeps
    // its name and ID.
    EXPECT_EQ(column("xm", "7", "002"), "李四");
    EXPECT_EQ(column("sfzh", "7", "002"), "110101197001011234");
}

TEST_P(Employees, SaveFindsNoRowWhenTheEmployeeIsGoneOrReKeyedMeanwhile)
{
    // Both records are read before the rows change underneath: one moves to unit 003, the other is
    // deleted.
    EmployeeRecord moved = findEmployee(db(), "7", "001").record;
    EmployeeRecord gone = findEmployee(db(), "7", "002").record;
    exec(db(), "UPDATE grb_d SET dwbm = '003' WHERE gh = '7' AND dwbm = '001'");
    exec(db(), "DELETE FROM grb_d WHERE gh = '7' AND dwbm = '002'");
    moved.xm = "改";
    gone.xm = "改";
    EXPECT_EQ(saveEmployee(db(), moved), EmployeeSaved::ChangedMeanwhile);
    EXPECT_EQ(saveEmployee(db(), gone), EmployeeSaved::ChangedMeanwhile);
    // Neither name was written anywhere, the moved row at 7/003 included, so the save goes only by
    // the key the record was read with.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM grb_d WHERE xm = '改'").toInt(), 0);
}

TEST_P(Employees, DepartmentDescriptionByCode)
{
    // An existing code with an empty description gives an empty string, an unknown code nullopt;
    // "1" does not match "01", so codes are compared as text.
    EXPECT_EQ(departmentText(db(), "01"), std::optional<QString>("财务"));
    EXPECT_EQ(departmentText(db(), "02"), std::optional<QString>(""));
    EXPECT_EQ(departmentText(db(), "03"), std::nullopt);
    EXPECT_EQ(departmentText(db(), "1"), std::nullopt);
}

TAS_BOTH_ENGINES(Employees);

TEST(EmployeeFields, CountCharactersOnly)
{
    // Only the length counts: six characters for the start of work, four for the service, 15 or 18
    // for the ID, so "abcdef" passes and 16 or 17 characters fail.
    struct Case { EmployeeField field; const char *text; bool ok; };
    const Case cases[] = {
        {EmployeeField::StartOfWork, "199001", true},   {EmployeeField::StartOfWork, "abcdef", true},
        {EmployeeField::StartOfWork, "19900", false},   {EmployeeField::StartOfWork, "", false},
        {EmployeeField::Service92, "0203", true},       {EmployeeField::Service92, "203", false},
        {EmployeeField::IdentityNumber, "110101700101123", true},
        {EmployeeField::IdentityNumber, "110101197001011234", true},
        {EmployeeField::IdentityNumber, "1101011970010112", false},
        {EmployeeField::IdentityNumber, "11010119700101123", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!fieldProblem(c.field, QString::fromUtf8(c.text)).has_value(), c.ok) << c.text;
    EXPECT_EQ(fieldProblem(EmployeeField::StartOfWork, "1"), std::optional<QString>("参加工作年月 格式不对 ！4位年2位月"));
    EXPECT_EQ(fieldProblem(EmployeeField::Service92, "1"), std::optional<QString>("92年底前工龄 格式不对 ！4位 年年月月"));
    EXPECT_EQ(fieldProblem(EmployeeField::IdentityNumber, "1"), std::optional<QString>("身份证号 格式不对 ！15/18位 "));

    // recordProblem names the failing field: with the other two valid, a 17-character ID is
    // reported on IdentityNumber, and 15 characters clear it.
    EmployeeRecord r;
    r.CJGZNY = "199001";
    r.gl92 = "0203";
    r.sfzh = "12345678901234567";
    ASSERT_TRUE(recordProblem(r).has_value());
    EXPECT_EQ(recordProblem(r)->field, EmployeeField::IdentityNumber);
    r.sfzh = "123456789012345";
    EXPECT_FALSE(recordProblem(r).has_value());
}
