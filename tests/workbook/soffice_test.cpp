// A real spreadsheet program reads what the workbook layer writes: LibreOffice converts
// a filled output to CSV, and the values, texts and computed formulas are checked.
#include "package.h"
#include "spreadsheet_csv.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;


TEST(LibreOfficeReadsOutputs, ValuesTextsAndFormulaResults)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: the check with a real spreadsheet program is skipped";
    QTemporaryDir dir;
    // Row 2 is the pattern row: A2 is text, B2 has the "0.00" format, and C2 holds B2*2 with a
    // stale cached value of 0.
    std::string rows =
        R"(<row r="1"><c r="A1" s="1"/></row>)"
        R"(<row r="2"><c r="A2" s="4"/><c r="B2" s="3"/><c r="C2" s="3"><f>B2*2</f><v>0</v></c></row>)";
    QString tpl = dir.filePath(QStringLiteral("模板.xlsx"));
    writePackage(tpl, minimalWorkbook({{"sheet1", rows}}));
    Workbook book(tpl);
    Worksheet &s = *book.sheet("sheet1");
    s.setText(1, 1, QStringLiteral("职工社会保险名册"));
    for (int r = 2; r <= 5; ++r) {
        // Rows 3 to 5 are copies of row 2, so each one gets the formula shifted to its own row.
        // For example, C5 = B5*2 = 51.25*2 = 102.50.
        if (r > 2)
            s.copyRange("A2:C2", QStringLiteral("A%1").arg(r));
        s.setText(r, 1, QStringLiteral("00%1").arg(r));
        // Row 2 gets 2*10.25 = 20.5, which the "0.00" format shows as 20.50.
        s.setNumber(r, 2, r * 10.25);
    }
    s.setText(6, 1, "110101199001011234");
    // C6 has no style, so the sum appears without decimals: 2*20.5 + 2*30.75 + 2*41 + 2*51.25 =
    // 287.
    s.setFormula(6, 3, "SUM(C2:C5)");
    QString out = dir.filePath(QStringLiteral("输出 文件.xlsx"));
    book.save(out);

    QString error;
    // CSV rows count from 0, so value(1) is sheet row 2. value() returns an empty string for a row
    // that is not there.
    QStringList csv = spreadsheetCsvRows(out, dir.path(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    EXPECT_EQ(csv.value(0).toStdString(), "\"职工社会保险名册\",,");
    EXPECT_EQ(csv.value(1).toStdString(), "\"002\",20.50,41.00");
    EXPECT_EQ(csv.value(4).toStdString(), "\"005\",51.25,102.50");
    EXPECT_EQ(csv.value(5).toStdString(), "\"110101199001011234\",,287");
}
