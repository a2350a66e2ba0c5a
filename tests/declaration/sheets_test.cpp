// The two declaration sheets computed from parameters, contributing employees and
// back payments; what stops a computation; the save of one row per period.
#include "core/numbers.h"
#include "declaration/declaration.h"
#include "monthly/period.h"
#include "month.h"
#include "test_database.h"

#include <QDate>
#include <gtest/gtest.h>
#include <vector>

using namespace tas;
using namespace tas::declaration;

namespace {

struct Employee {
    const char *pjgz, *yld, *eld, *syd, *bybz;
};
// Individual pension, medical, unemployment; employer pension, medical, unemployment.
// nullptr stores no value.
struct BackPayment {
    const char *zhgrbj, *grelbj, *grsybj, *dwylbj, *dwelbj, *dwsybj;
};

struct FigureCase {
    const char *name;
    std::vector<Employee> employees;
    std::vector<BackPayment> backPayments;
    const char *rates[4]; // dwyl, dwsy, dwel1, dwel2
    std::vector<const char *> pension; // lines 1 to 18
    std::vector<const char *> medical; // lines 1 to 10
};

// Two contributors with a base total of 450.5, and one who does not contribute.
const std::vector<Employee> kStaff = {{"200", " 16", " 10", " 1", "1"},
                                      {" 250.5", " 20.1", " 12.5", " 1.3", "1"},
                                      {"9999", " 800", " 200", " 50", "0"}};

const FigureCase kFigures[] = {
    {"ContributorsWithoutBackPayments", kStaff, {}, {"22.5", "2", "2", "10"},
     {"450.5", "0", "22.5", "101.4", "0", "36.1", "36.1", "137.5", "450.5", "0", "2", "9.1", "0", "2.3", "2.3", "11.4",
      "148.9", "2"},
     {"450.5", "0", "2", "9.1", "10", "45.1", "0", "22.5", "22.5", "76.7"}},
    {"BackPayments", kStaff,
     {{"100.5", "20", "5.5", "200", "80.25", "10"}, {"0.1", nullptr, "0.2", "0.3", "0.05", nullptr}},
     {"22.5", "2", "2", "10"},
     {"450.5", "0", "22.5", "101.4", "200.3", "136.7", "36.1", "438.4", "450.5", "0", "2", "9.1", "10", "8", "2.3", "27.1",
      "465.5", "2"},
     {"450.5", "0", "2", "9.1", "10", "45.1", "80.3", "42.5", "22.5", "177"}},
    {"NegativeBackPayments", kStaff, {{"-30.5", "-5", "-1.5", "-60.2", "-20", "-3"}}, {"22.5", "2", "2", "10"},
     {"450.5", "0", "22.5", "101.4", "-60.2", "5.6", "36.1", "46.8", "450.5", "0", "2", "9.1", "-3", "0.8", "2.3", "6.9",
      "53.7", "2"},
     {"450.5", "0", "2", "9.1", "10", "45.1", "-20", "17.5", "22.5", "51.7"}},
    {"BackPaymentsWithoutContributors", {{"5000", " 400", " 100", " 25", "0"}},
     {{"10", "2", "1", "20", "8", "1"}}, {"22.5", "2", "2", "10"},
     {"0", "0", "22.5", "0", "20", "10", "0", "30", "0", "0", "2", "0", "1", "1", "0", "2", "32", "0"},
     {"0", "0", "2", "0", "10", "0", "8", "2", "0", "10"}},
    // A back payment without an employer pension part still counts its other parts.
    {"BackPaymentWithoutEmployerPensionPart", kStaff, {{"10", "3", "1", nullptr, nullptr, nullptr}},
     {"22.5", "2", "2", "10"},
     {"450.5", "0", "22.5", "101.4", "0", "46.1", "36.1", "147.5", "450.5", "0", "2", "9.1", "0", "3.3", "2.3", "12.4",
      "159.9", "2"},
     {"450.5", "0", "2", "9.1", "10", "45.1", "0", "25.5", "22.5", "79.7"}},
    {"RatesRoundedUpSeparately", {{"455", "36.4", "9.1", "2.3", "1"}}, {}, {"16", "0.5", "2", "1.5"},
     {"455", "0", "16", "72.8", "0", "36.4", "36.4", "109.2", "455", "0", "0.5", "2.3", "0", "2.3", "2.3", "4.6", "113.8",
      "1"},
     {"455", "0", "2", "9.1", "1.5", "6.9", "0", "9.1", "9.1", "25.1"}},
    // An employer amount of a million and more keeps its decimals.
    {"MillionKeepsItsDecimals", {{"5000000.5", "400000", "100000", "10000", "1"}}, {}, {"22.5", "2", "2", "10"},
     {"5000000.5", "0", "22.5", "1125000.2", "0", "400000", "400000", "1525000.2", "5000000.5", "0", "2", "100000.1", "0",
      "10000", "10000", "110000.1", "1635000.3", "1"},
     {"5000000.5", "0", "2", "100000.1", "10", "500000.1", "0", "100000", "100000", "700000.2"}},
    // Contributors whose bases are all empty: the base sums to 0, their own amounts
    // and their number still count.
    {"ContributorsWithEmptyBases", {{nullptr, " 16", " 10", " 1", "1"}, {nullptr, " 20.1", " 12.5", " 1.3", "1"}}, {},
     {"22.5", "2", "2", "10"},
     {"0", "0", "22.5", "0", "0", "36.1", "36.1", "36.1", "0", "0", "2", "0", "0", "2.3", "2.3", "2.3", "38.4", "2"},
     {"0", "0", "2", "0", "10", "0", "0", "22.5", "22.5", "22.5"}},
    // A sum of more than 15 significant digits is written with 15, like every figure.
    {"SumsKeepFifteenDigits", {{"1000000000", "1000000000", " 0", " 0", "1"}},
     {{"0.123456789", "0.123456789", nullptr, nullptr, nullptr, nullptr}}, {"22.5", "2", "2", "10"},
     {"1000000000", "0", "22.5", "225000000", "0", "1000000000.12346", "1000000000", "1225000000.12346", "1000000000",
      "0", "2", "20000000", "0", "0", "0", "20000000", "1245000000.12346", "1"},
     {"1000000000", "0", "2", "20000000", "10", "100000000", "0", "0.123456789", "0", "120000000.123457"}},
};

QStringList expected(const std::vector<const char *> &lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

QVariant textOrNull(const char *t)
{
    return t ? QVariant(QString::fromUtf8(t)) : QVariant();
}

} // namespace

class Sheets : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::startMarch2026(db(), test::kExampleRates);
    }
    void addEmployees(const std::vector<Employee> &staff)
    {
        int gh = 1;
        for (const Employee &e : staff)
            exec(db(), "INSERT INTO grb_d (gh, dwbm, pjgz, yld, eld, SYD, bybz) VALUES (?, '001', ?, ?, ?, ?, ?)",
                 {QString::number(gh++), textOrNull(e.pjgz), e.yld, e.eld, e.syd, e.bybz});
    }
    void addBackPayments(const std::vector<BackPayment> &rows)
    {
        int gh = 1;
        for (const BackPayment &b : rows)
            exec(db(),
                 "INSERT INTO BJB (gh, dwbm, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ) VALUES (?, '001', ?, ?, ?, ?, ?, ?)",
                 {QString::number(gh++), textOrNull(b.zhgrbj), textOrNull(b.grelbj), textOrNull(b.grsybj),
                  textOrNull(b.dwylbj), textOrNull(b.dwelbj), textOrNull(b.dwsybj)});
    }
    // The texts of the row, "<null>" for a column without a value.
    QStringList row(const char *columns)
    {
        const ResultSet rs = fetchAll(db(), QStringLiteral("SELECT %1 FROM sbb").arg(QLatin1String(columns)));
        QStringList out;
        for (const QVariant &v : rs.rows.value(0))
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }
    int rows(const char *table) { return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
};

TEST_P(Sheets, FiguresOfTheMonth)
{
    for (const FigureCase &c : kFigures) {
        SCOPED_TRACE(c.name);
        exec(db(), "DELETE FROM grb_d");
        exec(db(), "DELETE FROM BJB");
        test::setEmployerRates(db(), c.rates);
        addEmployees(c.employees);
        addBackPayments(c.backPayments);
        const Sheet pension = computePensionSheet(db());
        const Sheet medical = computeMedicalSheet(db());
        EXPECT_EQ(pension.lines, expected(c.pension));
        EXPECT_EQ(medical.lines, expected(c.medical));
        EXPECT_EQ(pension.ny, "202603");
        EXPECT_EQ(medical.label, "2026年03月");
    }
}

// The text of a number d.ddd x 10^exponent written with every digit, as figures of
// the size of the largest number are shown.
QString huge(const char *digits, int exponent)
{
    const QString d = QString::fromLatin1(digits);
    return d + QString(exponent + 1 - d.size(), QLatin1Char('0'));
}

// A base stored before typed amounts were checked, near the largest number: its
// employer amounts are shown as they are, though the base times a rate in percent is
// beyond the largest number before it is divided by 100.
TEST_P(Sheets, AnEmployerAmountOfAHugeBaseIsShown)
{
    addEmployees({{"1e308", " 16", " 10", " 1", "1"}});
    const Sheet pension = computePensionSheet(db());
    const Sheet medical = computeMedicalSheet(db());
    EXPECT_EQ(pension.line(1), huge("1", 308));
    EXPECT_EQ(pension.line(4), huge("225", 307));
    EXPECT_EQ(pension.line(8), huge("225", 307));
    EXPECT_EQ(pension.line(12), huge("2", 306));
    EXPECT_EQ(pension.line(17), huge("245", 307));
    EXPECT_EQ(medical.line(4), huge("2", 306));
    EXPECT_EQ(medical.line(6), huge("1", 307));
    EXPECT_EQ(medical.line(10), huge("12", 307));
}

// A line whose figure is beyond the largest number, though every sum it is made of is
// within it, refuses the sheet naming the line, never showing 0.
TEST_P(Sheets, ALineBeyondTheLargestNumberRefusesTheSheetNamingIt)
{
    struct Case {
        const char *name;
        Employee employee;
        std::vector<BackPayment> backPayments;
        const char *rates[4];
        Sheet (*compute)(const QSqlDatabase &);
        int line;
    };
    const Case cases[] = {
        {"employer amount", {"1e308", " 16", " 10", " 1", "1"}, {}, {"200", "2", "2", "10"}, computePensionSheet, 4},
        {"pension total", {"100", "1e308", " 10", " 1", "1"}, {{"1e308", nullptr, nullptr, nullptr, nullptr, nullptr}},
         {"22.5", "2", "2", "10"}, computePensionSheet, 6},
        // A total that is itself a number below the largest double whose 15 digits are not.
        {"total just beyond", {"100", "1.79769313486231e308", " 10", " 1", "1"},
         {{"0.0000000000000055e308", nullptr, nullptr, nullptr, nullptr, nullptr}}, {"22.5", "2", "2", "10"},
         computePensionSheet, 6},
        {"medical total", {"100", " 16", "1e308", " 1", "1"}, {{nullptr, "1e308", nullptr, nullptr, nullptr, nullptr}},
         {"22.5", "2", "2", "10"}, computeMedicalSheet, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(db(), "DELETE FROM grb_d");
        exec(db(), "DELETE FROM BJB");
        test::setEmployerRates(db(), c.rates);
        addEmployees({c.employee});
        addBackPayments(c.backPayments);
        try {
            const Sheet s = c.compute(db());
            ADD_FAILURE() << "line " << c.line << " shown as " << s.line(c.line).left(40).toStdString();
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbCause::SumOutOfRange);
            EXPECT_EQ(e.message(), QStringLiteral("申报表第%1行的金额超出了数值范围，操作未完成。"
                                                  "请检查职工的缴费基数、缴费额和补缴金额中是否有过大的金额。")
                                       .arg(c.line));
        }
    }
}

// A nil return: a month without contributors and back payments saves its zero sheet.
TEST_P(Sheets, EmptyMonthSavesItsZeroSheet)
{
    addEmployees({{"5000", " 400", " 100", " 25", "0"}});
    const Sheet pension = computePensionSheet(db());
    const Sheet medical = computeMedicalSheet(db());
    const QStringList zeroPension =
        expected({"0", "0", "22.5", "0", "0", "0", "0", "0", "0", "0", "2", "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_EQ(pension.lines, zeroPension);
    EXPECT_EQ(medical.lines, expected({"0", "0", "2", "0", "10", "0", "0", "0", "0", "0"}));
    savePensionSheet(db(), pension);
    saveMedicalSheet(db(), medical);
    EXPECT_EQ(rows("sbb"), 1);
    QStringList stored = zeroPension.mid(0, 17);
    stored << "202603" << "0" << "0" << "0" << "0" << "0" << "0" << "0" << "2" << "10";
    EXPECT_EQ(row("a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, ny, sum_pjgz, sum_dwelbj,"
                  " jbeldw, fjeldw, qtyjel, sum_gr, sum_el, eltcl1, eltcl2"),
              stored);
}

TEST_P(Sheets, UnusableParametersAreNamed)
{
    struct Case {
        const char *change;
        bool pension, medical; // which sheet needs the parameter
        const char *message;
    } cases[] = {
        {"DELETE FROM CSB WHERE cs = 'dwyl'", true, false, "参数表中没有参数 dwyl（单位养老保险缴费率），无法计算申报表。"},
        {"UPDATE CSB SET Val = 'abc' WHERE cs = 'dwsy'", true, false,
         "参数 dwsy（单位失业保险缴费率）的值“abc”不是数字，无法计算申报表。"},
        {"UPDATE CSB SET Val = '' WHERE cs = 'dwel1'", false, true,
         "参数 dwel1（单位基本医疗保险缴费率）的值“”不是数字，无法计算申报表。"},
        {"UPDATE CSB SET Val = '-1' WHERE cs = 'dwel2'", false, true,
         "参数 dwel2（单位地方附加医疗保险缴费率）的值“-1”不是数字，无法计算申报表。"},
        {"UPDATE CSB SET Val = '202613' WHERE cs = 'ny'", true, true,
         "参数 ny（当前年月）的值“202613”不是六位年月（YYYYMM），无法计算申报表。"},
        {"DELETE FROM CSB WHERE cs = 'ny'", true, true, "参数表中没有参数 ny（当前年月），无法计算申报表。"},
    };
    addEmployees(kStaff);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        exec(db(), "DELETE FROM CSB");
        reference::seedInstallation(db(), QDate(2026, 3, 1));
        exec(db(), c.change);
        for (auto [needs, compute] : {std::pair{c.pension, &computePensionSheet}, std::pair{c.medical, &computeMedicalSheet}}) {
            if (!needs) {
                EXPECT_NO_THROW(compute(db()));
                continue;
            }
            try {
                compute(db());
                ADD_FAILURE() << "computed without a usable parameter";
            } catch (const SheetError &e) {
                EXPECT_EQ(e.message().toStdString(), c.message);
            }
        }
    }
}

TEST_P(Sheets, OneRowPerPeriodEachSheetWritingItsOwnPositions)
{
    addEmployees(kStaff);
    // The medical sheet first: the pension positions stay empty.
    saveMedicalSheet(db(), computeMedicalSheet(db()));
    EXPECT_EQ(row("a1, a17, ny, sum_pjgz, jbeldw, sum_gr, eltcl1, eltcl2"),
              (QStringList{"<null>", "<null>", "202603", "450.5", "9.1", "22.5", "2", "10"}));
    // Then the pension sheet twice, the second time after a change of the base.
    savePensionSheet(db(), computePensionSheet(db()));
    exec(db(), "UPDATE grb_d SET pjgz = '300' WHERE gh = '1'");
    const Sheet second = computePensionSheet(db());
    savePensionSheet(db(), second);
    EXPECT_EQ(rows("sbb"), 1);
    const ResultSet all = fetchAll(db(), "SELECT * FROM sbb");
    ASSERT_EQ(all.columns.size(), 28); // the 27 stored texts and the hidden key last
    EXPECT_EQ(all.columns.last().toLower(), "rid");
    for (int p = 0; p < 17; ++p)
        EXPECT_EQ(all.rows[0][p].toString(), second.lines[p]) << "position " << p;
    EXPECT_EQ(all.rows[0][0].toString(), "550.5");
    EXPECT_EQ(all.rows[0][17].toString(), "202603");
    // The medical positions still hold the medical save.
    EXPECT_EQ(all.rows[0][18].toString(), "450.5");
    EXPECT_EQ(all.rows[0][20].toString(), "9.1");
}

TEST_P(Sheets, ASheetOfAMonthClosedMeanwhileIsNotSaved)
{
    addEmployees(kStaff);
    const Sheet pension = computePensionSheet(db());
    const Sheet medical = computeMedicalSheet(db());
    // Another workstation closes March while the sheets are open.
    exec(db(), "UPDATE CSB SET Val = '202604' WHERE cs = 'ny'");
    for (auto save : {savePensionSheet, saveMedicalSheet}) {
        try {
            save(db(), save == savePensionSheet ? pension : medical);
            ADD_FAILURE() << "saved for a period no longer current";
        } catch (const SheetError &e) {
            EXPECT_EQ(e.message(), monthly::periodChangedNotice());
        }
    }
    EXPECT_EQ(rows("sbb"), 0);
}

TEST_P(Sheets, ArchiveKeepsOneRowPerMonthAndReadsInPeriodOrder)
{
    exec(db(), "INSERT INTO SBBBAK (a1, ny, jbeldw) VALUES ('2', '202312', '90.5'), ('1', '202311', NULL)");
    EXPECT_THROW(exec(db(), "INSERT INTO SBBBAK (a1, ny) VALUES ('3', '202311')"), DbError);
    const QList<QStringList> archive = readArchive(db());
    ASSERT_EQ(archive.size(), 2);
    EXPECT_EQ(archive[0][17], "202311");
    EXPECT_EQ(archive[0][0], "1");
    EXPECT_EQ(archive[0][20], "");
    EXPECT_EQ(archive[1][17], "202312");
    EXPECT_EQ(archive[1][20], "90.5");
    EXPECT_EQ(archive[1].size(), kStoredColumns);
}

TAS_BOTH_ENGINES(Sheets);

// The employer amounts as the sheets show them: raised to the next 0.1 in double
// precision, so 1.01 and 0.01 rise as well and a million keeps its decimal.
TEST(EmployerAmounts, RiseToTheNextTenth)
{
    const struct {
        double amount;
        const char *shown;
    } cases[] = {{123.40, "123.4"}, {123.405, "123.4"}, {123.41, "123.5"}, {123.45, "123.5"}, {99.99, "100"},
                 {113.625, "113.7"}, {1.11, "1.2"},     {1.01, "1.1"},     {0, "0"},           {0.01, "0.1"},
                 {0.02, "0.1"},     {101.3625, "101.4"}, {9.01, "9.1"},    {45.05, "45.1"},    {6.825, "6.9"},
                 {1125000.1125, "1125000.2"}};
    for (const auto &c : cases)
        EXPECT_EQ(numberText(F2j(c.amount)).toStdString(), c.shown) << c.amount;
}
