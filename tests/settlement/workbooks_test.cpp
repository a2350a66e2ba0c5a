// The settlement's workbooks filled from their templates: the apportionment workbook,
// the four-fund breakdown and the unit statement.
#include "settlement/apportionment_workbook.h"
#include "settlement/prepaid.h"
#include "settlement/prepaid_workbook.h"
#include "settlement/statement_workbooks.h"
#include "settlement_fixture.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace tas;
using namespace tas::settlement;

namespace {

// Fills the settlement workbooks from staged templates and reads their cells back: the
// apportionment workbook, the four-fund breakdown and the unit statement. The fixture's person
// helper inserts grb_fz rows whose shares differ only where a test passes them, so each expected
// cell can be traced by hand. Staging comes from TAS_STAGE_DIR or a stage folder beside the test
// binary. Each test calls one writer on a template's sheet1 and checks titles, block positions and
// totals. The last test raises stored amounts to 1e308 so that a sum overflows, and expects each
// writer to refuse and name that sum.
QString stagedTemplate(const char *name)
{
    // An empty or unset TAS_STAGE_DIR falls back to ../stage relative to the executable, so the
    // tests run from a build tree without any setup.
    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + "/../stage";
    return stage + "/print/" + QString::fromUtf8(name);
}

QString text(const Worksheet &ws, const char *cell)
{
    const CellValue v = ws.cell(QString::fromLatin1(cell));
    // Numbers are printed with 15 significant digits, so 52.8 reads back as "52.8" rather than its
    // binary expansion, and text and number cells compare against the same literal.
    return v.type == CellType::Number ? QString::number(v.number, 'g', 15) : v.text;
}

} // namespace

class SettlementWorkbooks : public tas::test::SettlementTest
{
protected:
    // A person of the apportionment with its shares as stored texts.
    void person(const char *unit, const char *name, const char *gh, const char *dwyl, const char *sbDwyl,
                const char *dwsy = "4", const char *tzSy = nullptr, const char *bz = nullptr)
    {
        // Every row gets the same fixed shares: pjgz 200, dwel 24, yl 16, el 4, sy 1, dwgjj and
        // grgjj 50, for bgny 202603. Only dwyl, SB_DWYL, dwsy and TZ_SY vary. A null tzSy stores
        // SQL NULL, not an empty string.
        exec(db(),
             "INSERT INTO grb_fz (dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, SB_DWYL, dwel, SB_DWEL, dwsy, SB_DWSY, TZ_SY,"
             " yl, el, sy, dwgjj, grgjj, bgny) VALUES (?, ?, ?, ?, '110', '200', ?, ?, '24', '24', ?, '4', ?, '16', '4',"
             " '1', '50', '50', '202603')",
             {QString(unit), QString::fromUtf8(name), QString(gh), QStringLiteral("职工") + gh, QString(dwyl),
              QString(sbDwyl), QString(dwsy), tzSy ? QVariant(QString(tzSy)) : QVariant()});
        if (bz)
            exec(db(), "UPDATE grb_fz SET bgny = bgny WHERE gh = ?", {QString(gh)});
    }
};

TEST_P(SettlementWorkbooks, ApportionmentWorkbookBlocksPerUnitAndTotals)
{
    addUnit("001", "一分厂");
    addUnit("002", "二分厂");
    person("001", "一分厂", "5", "45", "45");
    person("002", "二分厂", "10", "45", "45");
    person("002", "二分厂", "9", "52.8", "52.763", "4.4", "-0.4");
    // Also missing from the grand total: F23 is 600, which is three persons at pjgz 200, not four.
    person("777", "无此单位", "1", "45", "45"); // no unit row: left out of the first sheet
    Workbook book(stagedTemplate("单位表3.xlsx"));
    QStringList progress;
    // The writer receives only sheet1 and leaves three named sheets in its place, as the
    // sheetNames check shows.
    writeApportionmentWorkbook(db(), *book.sheet("sheet1"), "2026年03月", [&](const QString &p) { progress << p; });
    // The units' rows leave memory as they are finished: the workbook is read back from its file.
    QTemporaryDir dir;
    book.save(dir.filePath("out.xlsx"));
    Workbook saved(dir.filePath("out.xlsx"));
    EXPECT_EQ(saved.sheetNames(), (QStringList{"单位个人分解表", "个人分解差异表", "单位分解差异表"}));
    // The in-memory book no longer holds the written rows, so reading C4 from it throws.
    EXPECT_THROW(book.sheet("单位个人分解表")->cell("C4"), WorkbookError);
    const Worksheet &s1 = *saved.sheet("单位个人分解表");
    // Unit 001's block starts at row 1: title in F1, period in C2, unit code in G2, header in row
    // 3, its one person in row 4, a blank row, then the total in row 6. Unit 002's block starts
    // again at row 10.
    EXPECT_EQ(text(s1, "F1"), "单位个人分解表");
    EXPECT_EQ(text(s1, "C2"), "2026年03月");
    EXPECT_EQ(text(s1, "G2"), "001");
    EXPECT_EQ(text(s1, "A3"), "单位编码");
    EXPECT_EQ(text(s1, "C4"), "5");
    EXPECT_TRUE(s1.cell("A5").isEmpty());
    EXPECT_EQ(text(s1, "C6"), "合计");
    EXPECT_EQ(text(s1, "F10"), "单位个人分解表");
    // Unit 002: staff number 9 before 10; the adjustment lowers K to 4.
    EXPECT_EQ(text(s1, "C13"), "9");
    // K is dwsy plus TZ_SY: 4.4 + (-0.4) = 4. The unit total in K16 is then 4 + 4 = 8, since
    // person 10 keeps the default dwsy 4 and a null TZ_SY.
    EXPECT_EQ(text(s1, "K13"), "4");
    EXPECT_EQ(text(s1, "G13"), "52.8");
    EXPECT_EQ(text(s1, "C14"), "10");
    EXPECT_EQ(text(s1, "C16"), "合计");
    EXPECT_EQ(s1.cell("K16").number, 8);
    // Person total 52.8 + 16 + 24 + 4 + 4.4 - 0.4 + 1 + 50 + 50.
    EXPECT_EQ(text(s1, "O13"), "201.8");
    EXPECT_EQ(text(s1, "C22"), "项目");
    EXPECT_EQ(text(s1, "C23"), "所有单位合计");
    // The grand-total block follows the last unit at row 22.
    EXPECT_EQ(s1.cell("F23").number, 600);
    // G23 sums dwyl over the three persons with a unit: 45 + 45 + 52.8 = 142.8.
    EXPECT_DOUBLE_EQ(s1.cell("G23").number, 142.8);
    // The person differences by unit, then the staff number as text; the unit's.
    const Worksheet &s2 = *saved.sheet("个人分解差异表");
    EXPECT_EQ(text(s2, "B1"), "个人明细表（差异）");
    EXPECT_EQ(text(s2, "C4"), "9");
    // Only person 9 has dwyl differing from SB_DWYL (52.8 against 52.763), so one difference row
    // and an empty A5.
    EXPECT_EQ(text(s2, "H4"), "52.763");
    EXPECT_TRUE(s2.cell("A5").isEmpty());
    const Worksheet &s3 = *saved.sheet("单位分解差异表");
    EXPECT_EQ(text(s3, "A4"), "002");
    // The unit's difference is 52.8 − 52.763 = 0.437, and unit 001 has no row because its shares
    // match.
    EXPECT_EQ(text(s3, "I4"), "0.437");
    // The header text keeps its trailing blank.
    EXPECT_EQ(text(s3, "M3"), "备注 ");
    // Progress is reported per unit in unit order, so the first entry names 001.
    EXPECT_EQ(progress.first(), "数据导出，单位个人分解表 ：001一分厂");
}

TEST_P(SettlementWorkbooks, ApportionmentWorkbookWithoutRowsHoldsTheGrandTotalOnly)
{
    // With no grb_fz rows and no units, only the grand-total block is written, starting at row 3.
    Workbook book(stagedTemplate("单位表3.xlsx"));
    writeApportionmentWorkbook(db(), *book.sheet("sheet1"), "2026年03月", [](const QString &) {});
    const Worksheet &s1 = *book.sheet("单位个人分解表");
    EXPECT_EQ(text(s1, "C3"), "项目");
    EXPECT_EQ(text(s1, "C4"), "所有单位合计");
    EXPECT_EQ(s1.cell("O4").type, CellType::Number);
    // The total is written as a number 0, not left blank.
    EXPECT_EQ(s1.cell("O4").number, 0);
    EXPECT_TRUE(book.sheet("个人分解差异表")->cell("A4").isEmpty());
}

TEST_P(SettlementWorkbooks, FourFundBreakdownFitsTwiceUpToSixPersons)
{
    struct Case { int persons; int totalRow; bool copy; };
    // Persons start at row 8 and the total sits right below them, so totalRow = 8 + persons. A
    // second copy 14 rows further down appears for 0 and 6 persons but not for 7.
    for (const Case c : {Case{0, 8, true}, Case{6, 14, true}, Case{7, 15, false}}) {
        SCOPED_TRACE(c.persons);
        exec(db(), "DELETE FROM grb_fz");
        for (int i = 1; i <= c.persons; ++i)
            person("001", "一分厂", QByteArray::number(i).constData(), "45", "45", "4.4", i == 1 ? "-0.4" : nullptr);
        Workbook book(stagedTemplate("四金分解表.xlsx"));
        Worksheet &ws = *book.sheet("sheet1");
        // The period is passed with surrounding blanks and still prints as 2026年03月 in H5. The
        // writer returns the number of persons it wrote.
        EXPECT_EQ(writeFourFundBreakdown(db(), ws, "001", "一分厂", " 202603 "), c.persons);
        EXPECT_EQ(text(ws, "H5"), "2026年03月");
        EXPECT_EQ(ws.cell(c.totalRow, 1).text, "合计");
        EXPECT_EQ(ws.cell(c.totalRow, 2).text, "---");
        EXPECT_DOUBLE_EQ(ws.cell(c.totalRow, 4).number, 45.0 * c.persons);
        EXPECT_DOUBLE_EQ(ws.cell(c.totalRow, 6).number, 4.4 * c.persons - (c.persons ? 0.4 : 0));
        EXPECT_EQ(ws.cell(c.totalRow + 14, 1).text == "合计", c.copy);
        if (c.persons) {
            EXPECT_DOUBLE_EQ(ws.cell(8, 6).number, 4); // 4.4 - 0.4
            EXPECT_EQ(ws.cell(8, 5).text, "16");       // the individual amount as stored
            // Column 13 is the person's total: 45 + 16 + 24 + 4 + 4.4 − 0.4 + 1 + 50 + 50 = 194.
            EXPECT_DOUBLE_EQ(ws.cell(8, 13).number, 45 + 16 + 24 + 4 + 4.4 - 0.4 + 1 + 50 + 50);
        }
    }
}

TEST_P(SettlementWorkbooks, StatementWritesTheStoredSettlementAndTheAccount)
{
    exec(db(), "INSERT INTO sbbmx (dwbm, ylpjgzze, ylDWJNZE, tz_yb, ylhj, elhj, syhj, qtzc, dwgjj, grgjj, bgny)"
               " VALUES ('001', 12.5, 235.5, -0.1, 320.3, 10, 0.5, 50, 60, 60, '200312')");
    exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc) VALUES ('001', '100', '50', '30.5', '10')");
    {
        Workbook book(stagedTemplate("单位表2.xlsx"));
        Worksheet &ws = *book.sheet("sheet1");
        // The AllText form writes every amount as text with a leading blank.
        writeStatement(db(), ws, "001", "一分厂", "200312", StatementForm::AllText);
        EXPECT_EQ(text(ws, "C2"), "2003年12月");
        EXPECT_EQ(text(ws, "B3"), "单位名称：一分厂");
        EXPECT_EQ(text(ws, "E3"), "编号：001");
        EXPECT_EQ(ws.cell("C5").text, " 12.5");
        // C8 is ylDWJNZE plus tz_yb: 235.5 + (-0.1) = 235.4.
        EXPECT_EQ(ws.cell("C8").text, " 235.4");
        // F21 is ylhj + elhj + syhj + qtzc: 320.3 + 10 + 0.5 + 50 = 380.8. F24 is dwgjj + grgjj =
        // 120.
        EXPECT_EQ(ws.cell("F21").text, " 380.8");
        EXPECT_EQ(ws.cell("F24").text, " 120");
        // From DWje: F26 is byzc + qtzc = 30.5 + 10 = 40.5, and F27 is syjy + byxz − F26 = 100 +
        // 50 − 40.5 = 109.5.
        EXPECT_EQ(ws.cell("F26").text, " 40.5");
        EXPECT_EQ(ws.cell("F27").text, " 109.5");
    }
    {
        Workbook book(stagedTemplate("单位表2.xlsx"));
        Worksheet &ws = *book.sheet("sheet1");
        exec(db(), "DELETE FROM DWje");
        // A fresh book from the same template, so cells written by the AllText run cannot leak
        // into this check.
        writeStatement(db(), ws, "001", "一分厂", "200312", StatementForm::StoredValues);
        EXPECT_EQ(ws.cell("C5").type, CellType::Number);
        EXPECT_EQ(ws.cell("C5").number, 12.5);
        // The stored-values form writes numbers; the sum 235.4 is compared with a tolerance
        // because it comes from addition.
        EXPECT_DOUBLE_EQ(ws.cell("C8").number, 235.4);
        // Without an account the template's cells stay.
        EXPECT_TRUE(ws.cell("C26").isEmpty());
        EXPECT_TRUE(ws.cell("F27").isEmpty());
    }
}

// A sum a workbook adds itself beyond the largest number (amounts stored before typed
// amounts were checked) refuses the workbook naming the sum: never a cell of 0 or of
// "#NUM!". Every case holds two persons of unit 001, its settlement and its account.
TEST_P(SettlementWorkbooks, ASumBeyondTheLargestNumberRefusesTheWorkbookNamingIt)
{
    // Yields one filler per statement form, each bound to unit 001 and period 202603.
    auto statement = [this](StatementForm form) {
        return [this, form](Worksheet &ws) { writeStatement(db(), ws, "001", "一分厂", "202603", form); };
    };
    auto fourFunds = [this](Worksheet &ws) { writeFourFundBreakdown(db(), ws, "001", "一分厂", "202603"); };
    auto apportionment = [this](Worksheet &ws) { writeApportionmentWorkbook(db(), ws, "2026年03月", [](const QString &) {}); };
    // The prepaid workbook is built from currentAccounts rather than from the database directly,
    // so it meets the overflowing DWje amounts through that list.
    auto prepaid = [this](Worksheet &ws) { writePrepaidWorkbook(ws, currentAccounts(db())); };
    struct Case {
        const char *amounts;
        const char *workbook;
        std::function<void(Worksheet &)> fill;
        const char *named;
    };
    // Each case pairs two 1e308 amounts (or a grb_fz column over both persons) so that their sum
    // exceeds the largest double. The named text is what the refusal must mention.
    const Case cases[] = {
        {"UPDATE sbbmx SET ylDWJNZE = 1e308, tz_yb = 1e308", "单位表2.xlsx", statement(StatementForm::AllText),
         "ylDWJNZE、tz_yb"},
        {"UPDATE DWje SET syjy = '1e308', byxz = '1e308'", "单位表2.xlsx", statement(StatementForm::StoredValues),
         "本月结余（syjy、byxz、byzc、qtzc）"},
        {"UPDATE grb_fz SET dwyl = '1e308', TZ_YB = '1e308' WHERE gh = '1'", "四金分解表.xlsx", fourFunds, "dwyl、tz_yb"},
        {"UPDATE grb_fz SET dwgjj = '1e308'", "四金分解表.xlsx", fourFunds, "dwgjj"},
        {"UPDATE grb_fz SET dwyl = '1e308', TZ_YB = '1e308' WHERE gh = '2'", "单位表3.xlsx", apportionment,
         "dwyl、tz_yb"},
        {"UPDATE grb_fz SET grgjj = '-1e308'", "单位表3.xlsx", apportionment, "grgjj"},
        {"UPDATE DWje SET syjy = '1e308', byxz = '1e308'", "单位表1.xlsx", prepaid, "本月结余（syjy、byxz、byzc、qtzc）"},
    };
    // Added once, since the loop clears only grb_fz, sbbmx and DWje.
    addUnit("001", "一分厂");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amounts);
        // Each case starts from the same two persons, settlement row and zeroed account before its
        // own UPDATE overflows them.
        for (const char *table : {"grb_fz", "sbbmx", "DWje"})
            exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        person("001", "一分厂", "1", "45", "45");
        person("001", "一分厂", "2", "45", "45");
        exec(db(), "INSERT INTO sbbmx (dwbm, ylDWJNZE, tz_yb, ylhj, bgny) VALUES ('001', 45, 0, 55, '202603')");
        exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, bgny) VALUES ('001', '0', '0', '0', '0', '202603')");
        exec(db(), QString::fromLatin1(c.amounts));
        Workbook book(stagedTemplate(c.workbook));
        // The filler runs inside the helper so that the refusal it raises can be checked against
        // the named sum.
        test::expectSumRefused([&] { c.fill(*book.sheet("sheet1")); }, QString::fromUtf8(c.named));
    }
}

// TEST_P cases run only once the suite is instantiated; this line provides that instantiation.
TAS_BOTH_ENGINES(SettlementWorkbooks);
