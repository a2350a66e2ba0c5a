// The templates built from templates/*.tpl into print/ of the staged program folder:
// their layout, their use through xls_output, and what a real spreadsheet reads.
#include "recorders.h"
#include "core/files.h"
#include "workbook/workbook.h"
#include "workbook/xls_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;

namespace {

// The staged program folder: TAS_STAGE_DIR, else stage/ beside the tests' folder of
// the build tree.
QString stageDir()
{
    // The environment variable wins. The fallback needs a QCoreApplication for applicationDirPath.
    // A folder that does not exist gives an empty string, so printTemplate then yields
    // "/print/<name>", which REQUIRE_TEMPLATE finds missing and skips.
    QString d = qEnvironmentVariable("TAS_STAGE_DIR");
    if (d.isEmpty() && QCoreApplication::instance())
        d = QCoreApplication::applicationDirPath() + "/../stage";
    return QFileInfo::exists(d) ? QDir(d).absolutePath() : QString();
}

QString printTemplate(const QString &name) { return stageDir() + "/print/" + name; }

// GTEST_SKIP returns from the current function, so the macro has to be used in the test body
// itself. It expands to an unbraced if, so it must not be followed by an else.
#define REQUIRE_TEMPLATE(name)                                                                     \
    if (!QFileInfo::exists(printTemplate(name)))                                                   \
    GTEST_SKIP() << "the built template " << QString(name).toStdString()                           \
                 << " is not there (TAS_STAGE_DIR unset or templates not built)"

// A program folder of its own whose print/ is a copy of the built templates.
class ProgramFolder
{
public:
    // Copies the built templates into a private print/ folder and points the program folder there.
    // Outputs and any template changes then stay inside the temporary folder, and the destructor
    // resets the program folder to empty. Only files are copied, not subfolders.
    ProgramFolder()
    {
        QDir(dir.path()).mkdir("print");
        for (const QString &f : QDir(stageDir() + "/print").entryList(QDir::Files))
            QFile::copy(stageDir() + "/print/" + f, dir.filePath("print/" + f));
        setProgramFolder(dir.path());
    }
    ~ProgramFolder() { setProgramFolder(QString()); }
    QString path(const QString &rel) const { return dir.filePath(rel); }
    QTemporaryDir dir;
};

// A private profile under work keeps LibreOffice away from any user profile or running instance.
// The exit status is not checked: whether the CSV exists decides the result, and without it the
// list is empty.
QStringList csvOf(const QString &xlsx, const QString &work)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStandardPaths::findExecutable("soffice"),
            {"--headless", "--norestore", "-env:UserInstallation=file://" + work + "/profile", "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", work + "/csv", xlsx});
    p.waitForFinished(180000);
    QFile f(work + "/csv/" + QFileInfo(xlsx).completeBaseName() + ".csv");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Splitting on '\n' leaves an empty last entry after the final newline. Trailing commas are
    // stripped so that rows of different widths compare without padding. For example, a title row
    // "\"x\",,," becomes "\"x\"".
    QStringList rows = QString::fromUtf8(f.readAll()).split('\n');
    for (QString &r : rows) // empty cells at the end of a row are left out
        while (r.endsWith(','))
            r.chop(1);
    return rows;
}

// The sample's fill: three detail rows from the pattern row 4, then a total row.
void fillSample(Worksheet &s)
{
    // Row 4 of the template is the pattern row. Rows 5 and 6 copy A4:G4 before they are filled, so
    // the E formula and the F:G merge follow them.
    s.setText(1, 1, QStringLiteral("二〇二四年六月样例"));
    const char *names[] = {"张三", "李四", "王五"};
    for (int i = 0; i < 3; ++i) {
        int r = 4 + i;
        if (r > 4)
            s.copyRange("A4:G4", QStringLiteral("A%1").arg(r));
        s.setText(r, 1, QStringLiteral("00%1").arg(i + 1));
        s.setText(r, 2, QString::fromUtf8(names[i]));
        // An integer QVariant is written as a number: 1000, 2000 and 3000.
        s.setValue(r, 3, QVariant(1000 * (i + 1)));
        s.setNumber(r, 4, 8);
    }
    // The total row also starts as a copy of the pattern. B and D are then cleared, while E's
    // formula is replaced by a sum.
    s.copyRange("A4:G4", "A7");
    s.setText(7, 1, QStringLiteral("合计"));
    s.clear(7, 2);
    // 1000 + 2000 + 3000 = 6000. E rows 4 to 6 come from C*D/100: 80 + 160 + 240 = 480.
    s.setFormula(7, 3, "SUM(C4:C6)");
    s.clear(7, 4);
    s.setFormula(7, 5, "SUM(E4:E6)");
}

} // namespace

TEST(Templates, TheSampleHasItsLayout)
{
    REQUIRE_TEMPLATE("sample.xlsx");
    Workbook book(printTemplate("sample.xlsx"));
    // The sheet is stored as "sheet1", yet the next line finds it as "Sheet1", because lookup
    // ignores case.
    EXPECT_EQ(book.sheetNames(), QStringList{"sheet1"});
    Worksheet &s = *book.sheet("Sheet1");
    EXPECT_EQ(s.cell(1, 1).text, QStringLiteral("样例报表"));
    CellStyle title = book.cellStyle(s.cell(1, 1).style);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(title.fontSize, 16);
    EXPECT_EQ(title.horizontalAlignment, "center");
    EXPECT_EQ(s.cell(3, 5).text, QStringLiteral("金额"));
    CellStyle header = book.cellStyle(s.cell(3, 1).style);
    EXPECT_TRUE(header.bold);
    EXPECT_TRUE(header.hasBorder);
    // right(6) compares only the last six hex digits, ignoring any alpha prefix in fillColor.
    EXPECT_EQ(header.fillColor.right(6), "D9D9D9");
    EXPECT_EQ(s.cell(4, 5).formula, "C4*D4/100");
    EXPECT_EQ(book.cellStyle(s.cell(4, 5).style).numberFormat, "0.00");
    EXPECT_EQ(book.cellStyle(s.cell(4, 1).style).numberFormat, "@");
    EXPECT_TRUE(s.mergedRanges().contains(CellRange::parse("A1:E1")));
    EXPECT_TRUE(s.mergedRanges().contains(CellRange::parse("F4:G4")));
    EXPECT_DOUBLE_EQ(s.rowHeight(4), 18.75);
}

TEST(Templates, TheSampleFilledThroughTheExportSequence)
{
    REQUIRE_TEMPLATE("sample.xlsx");
    ProgramFolder folder;
    MessageRecorder messages;
    QString out = xls_output(nullptr, {"sample.xlsx", QStringLiteral("样例.xlsx")}, fillSample);
    // The output is placed in a subfolder of the program folder, under the name given as the
    // second element.
    ASSERT_EQ(out, folder.path(QStringLiteral("社会保险报表打印/样例.xlsx")));
    // The message ends in three spaces, and the comparison is exact.
    EXPECT_EQ(messages.last().text, QStringLiteral("文件已输出至：") + out + "   ");

    Workbook back(out);
    Worksheet &s = *back.sheet("sheet1");
    EXPECT_EQ(s.cell(5, 1).text, "002");
    EXPECT_EQ(s.cell(5, 1).type, CellType::Text);
    EXPECT_EQ(s.cell(6, 3).type, CellType::Number);
    // Row 6's formula is the pattern's C4*D4/100 moved down two rows.
    EXPECT_EQ(s.cell(6, 5).formula, "C6*D6/100");
    EXPECT_EQ(s.cell(6, 5).style, s.cell(4, 5).style);
    EXPECT_EQ(s.cell(7, 5).formula, "SUM(E4:E6)");
    EXPECT_DOUBLE_EQ(s.rowHeight(6), 18.75);
    for (int r = 4; r <= 7; ++r)
        EXPECT_TRUE(s.mergedRanges().contains(CellRange::parse(QStringLiteral("F%1:G%1").arg(r)))) << r;
    EXPECT_EQ(s.cell(6, 6).text, QStringLiteral("备注"));
    // The template itself is untouched.
    EXPECT_EQ(Workbook(folder.path("print/sample.xlsx")).sheet("sheet1")->cell(5, 1).type, CellType::Empty);
}

TEST(Templates, ASpreadsheetProgramReadsTheFilledSample)
{
    REQUIRE_TEMPLATE("sample.xlsx");
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: the check with a real spreadsheet program is skipped";
    ProgramFolder folder;
    MessageRecorder messages;
    QString out = xls_output(nullptr, {"sample.xlsx", QStringLiteral("样例.xlsx")}, fillSample);
    QStringList csv = csvOf(out, folder.path("work"));
    // Rows up to index 6 are read below, so at least seven are needed.
    ASSERT_GE(csv.size(), 7) << "LibreOffice wrote no CSV";
    EXPECT_EQ(csv[0].toStdString(), "\"二〇二四年六月样例\"");
    // Column F of the header is empty, so the stripped row ends after the fifth field.
    EXPECT_EQ(csv[2].toStdString(), "\"工号\",\"姓名\",\"基数\",\"费率\",\"金额\"");
    // 1000*8/100 = 80, shown with two decimals by the cell format.
    EXPECT_EQ(csv[3].toStdString(), "\"001\",\"张三\",1000.00,8.00,80.00,\"备注\"");
    EXPECT_EQ(csv[5].toStdString(), "\"003\",\"王五\",3000.00,8.00,240.00,\"备注\"");
    EXPECT_EQ(csv[6].toStdString(), "\"合计\",,6000.00,,480.00,\"备注\"");
}

TEST(Templates, EmployeeListTemplatesHaveSheet1AndATitleCell)
{
    for (const QString &name : {QStringLiteral("grbxx.xlsx"), QStringLiteral("个人基本信息.xlsx"), QStringLiteral("个人历月信息.xlsx")}) {
        // Inside the loop, the skip ends the whole test at the first missing template, including
        // any names after it.
        REQUIRE_TEMPLATE(name);
        Workbook book(printTemplate(name));
        Worksheet *s = book.sheet("sheet1");
        ASSERT_NE(s, nullptr) << name.toStdString();
        CellStyle title = book.cellStyle(s->cell(1, 4).style);
        EXPECT_TRUE(title.bold) << name.toStdString();
        EXPECT_GE(title.fontSize, 14) << name.toStdString();
        // A data cell written by the program takes the column's font.
        s->setText(4, 2, QStringLiteral("单位"));
        EXPECT_EQ(book.cellStyle(s->cell(4, 2).style).fontName, QStringLiteral("宋体")) << name.toStdString();
    }
}

TEST(Templates, AMistakeInADescriptionStopsTheBuildAndLeavesNoFile)
{
    // The generator is looked for beside the staged folder, in templates/.
    QString generator = stageDir() + "/../templates/make_templates";
    if (stageDir().isEmpty() || !QFileInfo(generator).isExecutable())
        GTEST_SKIP() << "the template generator is not there";
    QTemporaryDir dir;
    QFile d(dir.filePath("bad.tpl"));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("workbook bad.xlsx\nsheet sheet1\ncell A1 nosuchstyle \"x\"\n");
    d.close();
    QProcess p;
    // The arguments are the output folder followed by the description file.
    p.start(generator, {dir.path(), dir.filePath("bad.tpl")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("bad.tpl:3")) << err.toStdString();
    EXPECT_TRUE(err.contains("nosuchstyle")) << err.toStdString();
    // A failed build must leave no workbook in the output folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("bad.xlsx")));
}
