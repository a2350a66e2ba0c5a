// The workbook layer: opening, finding sheets, writing and reading cells, ranges,
// renaming, views, formulas and saving.
#include "package.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tas;
using namespace tas::test;

namespace {

// A template like the four-fund breakdown: title, header, a pattern row with a formula.
std::vector<SheetSpec> patternSheets()
{
    // Sheet1 has a title row of height 30, a header row 3, and a pattern row 8. C8 mixes relative
    // B8 with absolute $B$1, and D8 is a string formula with a cached value. Merges are A1:C1 and
    // E8:F8. Other refers to Sheet1 both quoted and unquoted, which the rename test uses.
    SheetSpec s1;
    s1.name = "Sheet1";
    s1.rows =
        R"(<row r="1" ht="30" customHeight="1"><c r="A1" s="1" t="inlineStr"><is><t>标题</t></is></c><c r="D1" s="1"/></row>)"
        R"(<row r="3"><c r="A3" s="2" t="inlineStr"><is><t>工号</t></is></c><c r="B3" s="2" t="inlineStr"><is><t>金额</t></is></c></row>)"
        R"(<row r="8" ht="18.75" customHeight="1"><c r="A8" s="4"/><c r="B8" s="3"/><c r="C8" s="3"><f>B8*2+$B$1</f><v>0</v></c>)"
        R"(<c r="D8" s="2" t="str"><f>A8&amp;"x"</f><v>x</v></c></row>)";
    s1.after = R"(<mergeCells count="2"><mergeCell ref="A1:C1"/><mergeCell ref="E8:F8"/></mergeCells>)";
    SheetSpec s2;
    s2.name = "Other";
    s2.rows = R"(<row r="1"><c r="A1"><f>Sheet1!B8+SUM('Sheet1'!C8:C9)</f><v>12</v></c></row>)";
    return {s1, s2};
}

class WorkbookTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes the parts into the temporary folder and returns the full path.
    QString make(const QString &name, const Parts &parts)
    {
        QString p = path(name);
        writePackage(p, parts);
        return p;
    }
};

} // namespace

TEST_F(WorkbookTest, OpensByAChinesePathAndFindsSheetsWithoutRegardToCase)
{
    QDir(dir.path()).mkpath(QStringLiteral("社会 保险/模板"));
    QString p = make(QStringLiteral("社会 保险/模板/个人信息.xlsx"), minimalWorkbook({{"sheet1", ""}, {"数据", ""}}));
    Workbook book(p);
    EXPECT_EQ(book.sheetNames(), QStringList({"sheet1", QStringLiteral("数据")}));
    // Lookup ignores case, but name() returns the name as stored.
    ASSERT_NE(book.sheet("SHEET1"), nullptr);
    EXPECT_EQ(book.sheet("Sheet1")->name(), "sheet1");
    EXPECT_NE(book.sheet(QStringLiteral("数据")), nullptr);
    EXPECT_EQ(book.sheet("sheet3"), nullptr);
}

TEST_F(WorkbookTest, FindsSheetPartsThroughTheRelationshipsNotByTheirNames)
{
    // Absolute targets, and the sheet named sheet1 lives in a part called data.xml while
    // sheet1.xml belongs to another sheet.
    std::vector<SheetSpec> sheets = {
        {"sheet1", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>right</t></is></c></row>)", "", "", "xl/worksheets/data.xml"},
        {"second", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>wrong</t></is></c></row>)", "", "", "xl/worksheets/sheet1.xml"},
    };
    // With absolute targets the sheet's part is "/xl/worksheets/data.xml". The lookup has to
    // follow the relationship, because sheet1.xml holds the sheet named second.
    Workbook book(make("abs.xlsx", minimalWorkbook(sheets, {}, true)));
    EXPECT_EQ(book.sheet("sheet1")->cell(1, 1).text, "right");
    EXPECT_EQ(book.sheet("second")->cell(1, 1).text, "wrong");
}

TEST_F(WorkbookTest, WritesTextNumbersAndNothingKeepingTheCellFormat)
{
    QString tpl = make("t.xlsx", minimalWorkbook(patternSheets()));
    Workbook book(tpl);
    Worksheet &s = *book.sheet("sheet1");
    s.setText(1, 4, QStringLiteral("职工社会保险名册"));
    // An 18-digit text stays text with all its digits, and "0012" keeps its leading zeros.
    s.setText(8, 1, "110101199001011234");
    s.setText(9, 1, "0012");
    s.setNumber(8, 2, 1234.5);
    s.setValue(9, 2, QVariant(42));
    s.setValue(10, 2, QVariant(QStringLiteral("98.8")));
    s.setValue(3, 2, QVariant()); // null: the header cell empties but keeps its border
    // A null QVariant of string type empties the cell, just like an invalid QVariant.
    s.setValue(11, 2, QVariant(QMetaType(QMetaType::QString)));
    s.setText(12, 1, QStringLiteral(" 身份证号 "));
    // XML special characters, the literal _x0041_ and control character 1 all have to read back
    // unchanged.
    s.setText(13, 1, "a<b & \"c\" _x0041_ \x01");
    s.setValue(14, 1, QVariant(true));
    QString out = path("out.xlsx");
    book.save(out);

    Workbook back(out);
    Worksheet &b = *back.sheet("sheet1");
    EXPECT_EQ(b.cell(1, 4).type, CellType::Text);
    EXPECT_EQ(b.cell(1, 4).text, QStringLiteral("职工社会保险名册"));
    // Writing keeps the template cell's style index. D1 was 1 and stays 1.
    EXPECT_EQ(b.cell(1, 4).style, 1);
    EXPECT_EQ(b.cell(8, 1).type, CellType::Text);
    EXPECT_EQ(b.cell(8, 1).text, "110101199001011234");
    EXPECT_EQ(b.cell(8, 1).style, 4);
    EXPECT_EQ(b.cell(9, 1).text, "0012");
    EXPECT_EQ(b.cell(8, 2).type, CellType::Number);
    EXPECT_DOUBLE_EQ(b.cell(8, 2).number, 1234.5);
    EXPECT_EQ(b.cell(8, 2).style, 3);
    EXPECT_EQ(b.cell(9, 2).type, CellType::Number);
    // An integer is stored as a number and reads back as the double 42.0.
    EXPECT_EQ(b.cell(9, 2).value(), QVariant(42.0));
    EXPECT_EQ(b.cell(10, 2).type, CellType::Text);
    EXPECT_EQ(b.cell(3, 2).type, CellType::Empty);
    EXPECT_EQ(b.cell(3, 2).style, 2);
    EXPECT_EQ(b.cell(11, 2).type, CellType::Empty);
    EXPECT_EQ(b.cell(12, 1).text, QStringLiteral(" 身份证号 "));
    EXPECT_EQ(b.cell(13, 1).text, "a<b & \"c\" _x0041_ \x01");
    EXPECT_EQ(b.cell(14, 1).type, CellType::Boolean);
    EXPECT_EQ(b.cell(3, 1).text, QStringLiteral("工号"));

    CellStyle title = back.cellStyle(b.cell(1, 4).style);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(title.fontSize, 16);
    // These indices are those of the styles part of minimalWorkbook.
    EXPECT_EQ(back.cellStyle(3).numberFormat, "0.00");
    EXPECT_EQ(back.cellStyle(4).numberFormat, "@");
    EXPECT_TRUE(back.cellStyle(2).hasBorder);
}

TEST_F(WorkbookTest, NumbersKeepTheirExactValueAndReadAsTheSystemsNumberText)
{
    // The file keeps every number exactly; its text is the program's one number text:
    // 15 significant digits, positional, never an exponent.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1234.5, "1234.5"},
        {42, "42"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {123456789.123456789, "123456789.123457"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
    };
    QString tpl = make("t.xlsx", minimalWorkbook({{"sheet1", ""}}));
    Workbook book(tpl);
    Worksheet &s = *book.sheet("sheet1");
    int row = 1;
    for (const auto &c : cases)
        s.setNumber(row++, 1, c.value);
    s.setRowHeight(1, 18.75);
    QString out = path("numbers.xlsx");
    book.save(out);

    Workbook back(out);
    Worksheet &b = *back.sheet("sheet1");
    row = 1;
    for (const auto &c : cases) {
        CellValue v = b.cell(row++, 1);
        EXPECT_EQ(v.type, CellType::Number) << c.text;
        // Exact comparison: the stored number has to come back bit for bit.
        EXPECT_EQ(v.number, c.value) << c.text;
        EXPECT_EQ(v.text, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(b.rowHeight(1), 18.75);
}

TEST_F(WorkbookTest, RowsAndCellsStayInOrderAndTheDimensionFollows)
{
    Workbook book(make("t.xlsx", minimalWorkbook({{"sheet1", ""}})));
    Worksheet &s = *book.sheet("sheet1");
    s.setText(5, 3, "c");
    s.setText(2, 7, "g");
    s.setText(5, 1, "a");
    s.setNumber(2, 2, 1);
    s.setText(20, 2, "x");
    // Row bounds are 2 and 20. Column bounds are A from A5 and G from G2.
    EXPECT_EQ(s.usedRange(), CellRange::parse("A2:G20"));
    book.save(path("o.xlsx"));
    std::string xml = readPackage(path("o.xlsx"))["xl/worksheets/sheet1.xml"];
    // The template's A1 dimension is replaced with the used range.
    EXPECT_NE(xml.find(R"(<dimension ref="A2:G20"/>)"), std::string::npos) << xml;
    size_t r2 = xml.find(R"(<row r="2")"), r5 = xml.find(R"(<row r="5")"), r20 = xml.find(R"(<row r="20")");
    EXPECT_LT(r2, r5);
    EXPECT_LT(r5, r20);
    EXPECT_LT(xml.find(R"(r="B2")"), xml.find(R"(r="G2")"));
    EXPECT_LT(xml.find(R"(r="A5")"), xml.find(R"(r="C5")"));
}

TEST_F(WorkbookTest, FormulasAreComputedOnOpeningAndTheCalculationChainGoes)
{
    Parts parts = minimalWorkbook(patternSheets());
    // The calculation chain is added together with its content type and relationship, so the
    // package is consistent before the workbook drops them.
    parts.push_back({"xl/calcChain.xml", R"(<?xml version="1.0"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C8" i="1"/></calcChain>)"});
    for (auto &[name, data] : parts) {
        if (name == "[Content_Types].xml")
            data.insert(data.find("</Types>"), R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)");
        if (name == "xl/_rels/workbook.xml.rels")
            data.insert(data.find("</Relationships>"), R"(<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)");
    }
    Workbook book(make("t.xlsx", parts));
    EXPECT_EQ(book.sheet("sheet1")->cell(8, 3).formula, "B8*2+$B$1");
    book.sheet("sheet1")->setNumber(8, 2, 5);
    book.save(path("o.xlsx"));
    auto out = readPackage(path("o.xlsx"));
    // After the save, the chain and every reference to it are gone. fullCalcOnLoad makes the
    // opening program recompute the formulas.
    EXPECT_EQ(out.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(out["[Content_Types].xml"].find("calcChain"), std::string::npos);
    EXPECT_EQ(out["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
    EXPECT_NE(out["xl/workbook.xml"].find(R"(fullCalcOnLoad="1")"), std::string::npos);
    const std::string &s1 = out["xl/worksheets/sheet1.xml"];
    // Cached values are dropped from formula cells. D8 also loses t="str", since it no longer has
    // a cached string.
    EXPECT_NE(s1.find(R"(<c r="C8" s="3"><f>B8*2+$B$1</f></c>)"), std::string::npos) << s1;
    EXPECT_NE(s1.find(R"(<c r="D8" s="2"><f>A8&amp;"x"</f></c>)"), std::string::npos) << s1;
    // The other sheet's cached 12 is dropped too, although that sheet was not changed.
    EXPECT_EQ(out["xl/worksheets/sheet2.xml"].find("<v>"), std::string::npos);
}

TEST_F(WorkbookTest, SharedFormulasBecomeOrdinaryFormulas)
{
    // B1 is the master of shared formula 0 over B1:B3. B2 and B3 carry only si and are expanded by
    // their offset from B1, so B3 reads A3*2.
    std::string rows = R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>2</v></c></row>)"
                       R"(<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/><v>4</v></c></row>)"
                       R"(<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/><v>6</v></c></row>)";
    Workbook book(make("t.xlsx", minimalWorkbook({{"sheet1", rows}})));
    Worksheet &s = *book.sheet("sheet1");
    EXPECT_EQ(s.cell(3, 2).formula, "A3*2");
    // B2 to C5 is 3 rows down and 1 column right, so A2 becomes B5.
    s.copyRange("B2", "C5");
    EXPECT_EQ(s.cell(5, 3).formula, "B5*2");
    book.save(path("o.xlsx"));
    EXPECT_EQ(Workbook(path("o.xlsx")).sheet("sheet1")->cell(2, 2).formula, "A2*2");
}

TEST_F(WorkbookTest, CopiesAPatternRowWithFormatsFormulasMergesAndHeight)
{
    Workbook book(make("t.xlsx", minimalWorkbook(patternSheets())));
    Worksheet &s = *book.sheet("sheet1");
    // Copies A8:F8 to rows 9, 10 and 11 from column A.
    for (int r = 8; r <= 10; ++r)
        s.copyRange(CellRange::parse("A8:F8"), r + 1, 1);
    s.setText(9, 1, "001");
    book.save(path("o.xlsx"));
    Workbook back(path("o.xlsx"));
    Worksheet &b = *back.sheet("sheet1");
    EXPECT_EQ(b.cell(9, 3).formula, "B9*2+$B$1");
    EXPECT_EQ(b.cell(11, 3).formula, "B11*2+$B$1");
    EXPECT_EQ(b.cell(11, 4).formula, "A11&\"x\"");
    EXPECT_EQ(b.cell(11, 2).style, 3);
    EXPECT_EQ(b.cell(11, 1).style, 4);
    EXPECT_EQ(b.cell(9, 1).text, "001");
    EXPECT_DOUBLE_EQ(b.rowHeight(11), 18.75);
    QList<CellRange> m = b.mergedRanges();
    EXPECT_TRUE(m.contains(CellRange::parse("E9:F9")));
    EXPECT_TRUE(m.contains(CellRange::parse("E11:F11")));
    EXPECT_TRUE(m.contains(CellRange::parse("A1:C1")));
    // Five merges: A1:C1, and E:F at rows 8 to 11.
    EXPECT_EQ(m.size(), 5);
}

TEST_F(WorkbookTest, DuplicatesAWholeBlockBelowItself)
{
    Workbook book(make("t.xlsx", minimalWorkbook(patternSheets())));
    Worksheet &s = *book.sheet("sheet1");
    s.setNumber(8, 2, 7);
    s.setText(16, 1, "overwritten");
    // The offset is 14 rows: row 1 goes to 15 and row 8 to 22. A16 is overwritten by source row 2,
    // which is empty.
    s.copyRange("A1:M14", "A15");
    EXPECT_EQ(s.cell(15, 1).text, QStringLiteral("标题"));
    EXPECT_EQ(s.cell(15, 1).style, 1);
    EXPECT_EQ(s.cell(16, 1).type, CellType::Empty); // the target block takes the source's emptiness
    EXPECT_EQ(s.cell(22, 2).number, 7);
    EXPECT_EQ(s.cell(22, 3).formula, "B22*2+$B$1"); // $B$1 stays
    EXPECT_DOUBLE_EQ(s.rowHeight(15), 30);
    EXPECT_TRUE(s.mergedRanges().contains(CellRange::parse("A15:C15")));
    EXPECT_TRUE(s.mergedRanges().contains(CellRange::parse("E22:F22")));
    // No source cell past D is filled, and the last filled source row 8 lands on 22, which gives
    // A1:D22.
    EXPECT_EQ(s.usedRange(), CellRange::parse("A1:D22"));
}

TEST_F(WorkbookTest, RenamesASheetEverywhereItsNameIsRecorded)
{
    // A print area bound to the first sheet through localSheetId="0".
    std::string names = R"(<definedName name="_xlnm.Print_Area" localSheetId="0">Sheet1!$A$1:$M$14</definedName>)";
    Workbook book(make("t.xlsx", minimalWorkbook(patternSheets(), names)));
    EXPECT_THROW(book.renameSheet("sheet1", "other"), WorkbookError); // taken, without regard to case
    EXPECT_THROW(book.renameSheet("sheet1", "a/b"), WorkbookError);
    EXPECT_THROW(book.renameSheet("nosuch", "x"), WorkbookError);
    // Renaming rewrites Other's formula. The quoted 'Sheet1' comes out unquoted, because the new
    // name needs no quotes.
    book.sheet("sheet1")->rename(QStringLiteral("单位个人分解表"));
    EXPECT_EQ(book.sheet(QStringLiteral("单位个人分解表"))->name(), QStringLiteral("单位个人分解表"));
    EXPECT_EQ(book.sheet("sheet1"), nullptr);
    EXPECT_EQ(book.sheet("Other")->cell(1, 1).formula, QStringLiteral("单位个人分解表!B8+SUM(单位个人分解表!C8:C9)"));
    // The old name is matched without regard to case, and the new name has a space.
    book.renameSheet("other", "my list");
    book.save(path("o.xlsx"));
    auto out = readPackage(path("o.xlsx"));
    EXPECT_NE(out["xl/workbook.xml"].find(R"(name="单位个人分解表")"), std::string::npos);
    // The defined name's reference follows the renamed sheet.
    EXPECT_NE(out["xl/workbook.xml"].find(R"(>单位个人分解表!$A$1:$M$14</definedName>)"), std::string::npos);
    EXPECT_NE(out["docProps/app.xml"].find("<vt:lpstr>单位个人分解表</vt:lpstr><vt:lpstr>my list</vt:lpstr>"), std::string::npos);
    EXPECT_EQ(Workbook(path("o.xlsx")).sheetNames(), QStringList({QStringLiteral("单位个人分解表"), "my list"}));
}

TEST_F(WorkbookTest, SetsTheActiveSheetAndTheSelectedRange)
{
    Workbook book(make("t.xlsx", minimalWorkbook(patternSheets())));
    // The sheet is found without regard to case, but activeSheet() returns the stored "Other".
    book.setActiveSheet("OTHER");
    book.sheet("other")->select("A1:K18");
    book.save(path("o.xlsx"));
    Workbook back(path("o.xlsx"));
    EXPECT_EQ(back.activeSheet(), "Other");
    EXPECT_EQ(back.sheet("other")->selection(), CellRange::parse("A1:K18"));
    auto out = readPackage(path("o.xlsx"));
    EXPECT_NE(out["xl/worksheets/sheet2.xml"].find(R"(tabSelected="1")"), std::string::npos);
    // The selection is written as its top-left active cell plus the range in sqref.
    EXPECT_NE(out["xl/worksheets/sheet2.xml"].find(R"(activeCell="A1" sqref="A1:K18")"), std::string::npos);
    // The sheet that was active before loses tabSelected.
    EXPECT_EQ(out["xl/worksheets/sheet1.xml"].find("tabSelected"), std::string::npos);
}

TEST_F(WorkbookTest, SavingLeavesTheTemplateAloneAndReplacesAnOlderOutput)
{
    QString tpl = make("t.xlsx", minimalWorkbook(patternSheets()));
    QByteArray before = fileBytes(tpl);
    QString out = path("o.xlsx");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older output");
    }
    Workbook book(tpl);
    book.sheet("sheet1")->setText(1, 4, "new");
    book.save(out);
    EXPECT_EQ(fileBytes(tpl), before);
    EXPECT_EQ(Workbook(out).sheet("sheet1")->cell(1, 4).text, "new");
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(WorkbookTest, ReportsWhatGoesWrong)
{
    EXPECT_THROW(Workbook(path("missing.xlsx")), WorkbookError);
    QFile junk(path("junk.xlsx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a zip file");
    junk.close();
    try {
        Workbook w(path("junk.xlsx"));
        FAIL();
    } catch (const WorkbookError &e) {
        // Even a file that is not a zip yields a WorkbookError whose text mentions xlsx.
        EXPECT_TRUE(e.message().contains("xlsx")) << e.message().toStdString();
    }
    // The c element is never closed, so the sheet XML is malformed and opening throws.
    Parts broken = minimalWorkbook({{"sheet1", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"}});
    writePackage(path("broken.xlsx"), broken);
    EXPECT_THROW(Workbook(path("broken.xlsx")), WorkbookError);

    Workbook book(make("t.xlsx", minimalWorkbook({{"sheet1", ""}})));
    // Row 0 is out of range, and so is column 16385, which is one past XFD.
    EXPECT_THROW(book.sheet("sheet1")->setText(0, 1, "x"), WorkbookError);
    EXPECT_THROW(book.sheet("sheet1")->setText(1, 16385, "x"), WorkbookError);
    QDir(dir.path()).mkdir("adir.xlsx");
    // Saving fails both when the target is a folder and when its parent folder does not exist.
    EXPECT_THROW(book.save(path("adir.xlsx")), WorkbookError);
    EXPECT_THROW(book.save(path("nofolder/o.xlsx")), WorkbookError);
}

TEST_F(WorkbookTest, ManyCellsInRowOrder)
{
    Workbook book(make("t.xlsx", minimalWorkbook({{"sheet1", ""}})));
    Worksheet &s = *book.sheet("sheet1");
    // 2000 rows by 13 columns makes 26000 cells. Odd columns get text and even columns get
    // numbers, so column 12 of row 2003 holds 2003*0.5 = 1001.5.
    for (int r = 4; r < 2004; ++r)
        for (int c = 1; c <= 13; ++c) {
            if (c % 2)
                s.setText(r, c, QStringLiteral("文本%1").arg(r));
            else
                s.setNumber(r, c, r * 0.5);
        }
    book.save(path("o.xlsx"));
    Workbook back(path("o.xlsx"));
    EXPECT_EQ(back.sheet("sheet1")->cell(2003, 13).text, QStringLiteral("文本2003"));
    EXPECT_DOUBLE_EQ(back.sheet("sheet1")->cell(2003, 12).number, 1001.5);
    EXPECT_EQ(back.sheet("sheet1")->usedRange(), CellRange::parse("A4:M2003"));
}

// The sheet uses the x: prefix. C2 has t="s" but no value, so it reads as empty. The row written
// later has to carry the same prefix.
TEST_F(WorkbookTest, SheetsWrittenWithANamespacePrefixStayReadable)
{
    Parts parts = minimalWorkbook({{"sheet1", ""}});
    for (auto &[name, data] : parts)
        if (name == "xl/worksheets/sheet1.xml")
            data = R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                   R"(<x:sheetData><x:row r="2"><x:c r="B2" s="2"><x:v>5</x:v></x:c><x:c r="C2" t="s"/></x:row></x:sheetData>)"
                   R"(<x:mergeCells count="1"><x:mergeCell ref="D2:E2"/></x:mergeCells></x:worksheet>)";
    Workbook book(make("x.xlsx", parts));
    Worksheet &s = *book.sheet("sheet1");
    EXPECT_EQ(s.cell(2, 2).number, 5);
    EXPECT_EQ(s.cell(2, 3).type, CellType::Empty);
    s.setText(3, 1, "x");
    s.select("A1:B2");
    book.save(path("o.xlsx"));
    std::string xml = readPackage(path("o.xlsx"))["xl/worksheets/sheet1.xml"];
    EXPECT_NE(xml.find(R"(<x:row r="3"><x:c r="A3" t="inlineStr"><x:is><x:t>x</x:t></x:is></x:c></x:row>)"), std::string::npos) << xml;
    Workbook back(path("o.xlsx"));
    EXPECT_EQ(back.sheet("sheet1")->cell(3, 1).text, "x");
    EXPECT_EQ(back.sheet("sheet1")->cell(2, 2).style, 2);
    EXPECT_EQ(back.sheet("sheet1")->mergedRanges().size(), 1);
    EXPECT_EQ(back.sheet("sheet1")->selection(), CellRange::parse("A1:B2"));
}

// A sheet filled from top to bottom can finish its rows as it goes: they leave memory,
// and the saved sheet is the same as when every row waited for the save.
TEST_F(WorkbookTest, FinishedRowsAreSavedAsIfTheyHadWaitedForTheSave)
{
    const QString tpl = make("t.xlsx", minimalWorkbook(patternSheets()));
    // Fills rows 10 to 3009, with a formula in every seventh row, then puts a lone text in row
    // 4000. With finishEvery 0, no row is finished.
    auto fill = [](Worksheet &s, int finishEvery) {
        for (int r = 10; r < 3010; ++r) {
            s.setText(r, 1, QStringLiteral("工号%1 <&>").arg(r));
            s.setNumber(r, 2, r * 0.25);
            if (r % 7 == 0)
                s.setFormula(r, 3, QStringLiteral("B%1*2").arg(r));
            if (finishEvery && r % finishEvery == 0)
                s.finishRowsAbove(r - 1); // the row before last stays open a while
        }
        s.setText(4000, 2, "合计");
    };
    std::string whole;
    CellRange used;
    {
        Workbook book(tpl);
        fill(*book.sheet("sheet1"), 0);
        used = book.sheet("sheet1")->usedRange();
        book.save(path("whole.xlsx"));
        whole = readPackage(path("whole.xlsx"))["xl/worksheets/sheet1.xml"];
    }
    // With 1, rows are finished after each step. With 250 they are finished in blocks. With 5000
    // nothing is finished inside the loop (r stays below 3010), so only the call after it finishes
    // rows.
    for (int every : {1, 250, 5000}) {
        SCOPED_TRACE(every);
        Workbook book(tpl);
        Worksheet &s = *book.sheet("sheet1");
        fill(s, every);
        // With every = 1, rows up to 3008 are already finished. The smaller bound here leaves them
        // finished.
        s.finishRowsAbove(3005); // rows finished already stay so
        EXPECT_EQ(s.usedRange(), used);
        // Finished rows can be neither read nor written; the rows below can.
        EXPECT_THROW(s.cell(1, 1), WorkbookError);
        EXPECT_THROW(s.setText(3004, 1, "x"), WorkbookError);
        EXPECT_THROW(s.clear(8, 3), WorkbookError);
        // Row 3009 was never finished: 3009*0.25 = 752.25.
        EXPECT_EQ(s.cell(3009, 2).number, 752.25);
        s.setText(3009, 16, "y");
        // The saved XML still matches whole, so a cell that is set and then cleared leaves nothing
        // behind.
        s.clear(3009, 16);
        // Formulas among the finished rows could no longer follow a renamed sheet.
        EXPECT_THROW(book.sheet("Other")->rename("其他"), WorkbookError);
        book.save(path("finished.xlsx"));
        // The saved XML has to be byte for byte the same as when every row waited for the save.
        EXPECT_EQ(readPackage(path("finished.xlsx"))["xl/worksheets/sheet1.xml"], whole);
        // A second save writes the finished rows again.
        book.save(path("again.xlsx"));
        EXPECT_EQ(readPackage(path("again.xlsx"))["xl/worksheets/sheet1.xml"], whole);
    }
    Workbook back(path("again.xlsx"));
    EXPECT_EQ(back.sheet("sheet1")->cell(1, 1).text, "标题");
    EXPECT_EQ(back.sheet("sheet1")->cell(3009, 1).text, "工号3009 <&>");
    // Row 14 is a multiple of 7, so it carries a formula.
    EXPECT_EQ(back.sheet("sheet1")->cell(14, 3).formula, "B14*2");
}

// The archive is written straight into a temporary file beside the target: when the
// disk refuses it half way, the older output stays as it was and no half file is left.
TEST_F(WorkbookTest, AWriteFailingHalfWayLeavesTheOlderOutputAndNoHalfFile)
{
    Workbook book(make("t.xlsx", minimalWorkbook({{"sheet1", ""}})));
    Worksheet &s = *book.sheet("sheet1");
    quint32 x = 12345; // texts that do not compress to nothing
    for (int r = 1; r <= 4000; ++r)
        for (int c = 1; c <= 8; ++c) {
            // quint32 arithmetic wraps modulo 2^32. Each step gives a new value, written in base
            // 36, across 32000 cells.
            x = x * 1103515245u + 12345u;
            s.setText(r, c, QString::number(x, 36));
        }
    const QString out = path("o.xlsx");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older output");
    }
    // RLIMIT_FSIZE caps the size of any file this process writes. Going past it raises SIGXFSZ,
    // which ends the process by default. With the signal ignored, the write fails with an error
    // instead.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 64 KiB is far less than the compressed random texts need.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        book.save(out);
    } catch (const WorkbookError &e) {
        message = e.message();
    }
    // The limit and the handler are restored before any check, so the limit never outlives this
    // test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(message.startsWith("文件无法写入（")) << message.toStdString();
    EXPECT_EQ(fileBytes(out), "an older output");
    // The temporary file is gone and the older output is untouched.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"o.xlsx", "t.xlsx"}));
    // With room again the same workbook is saved whole.
    book.save(out);
    // A1:H4000 covers all 4000 rows by 8 columns.
    EXPECT_EQ(Workbook(out).sheet("sheet1")->usedRange(), CellRange::parse("A1:H4000"));
}
