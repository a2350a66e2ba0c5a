// The export sequence xls_output: template from print/, output into the report folder,
// the notice, and a warning for every failure.
#include "package.h"
#include "recorders.h"
#include "core/files.h"
#include "workbook/workbook.h"
#include "workbook/xls_output.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tas;
using namespace tas::test;

namespace {

// Fixture: each test gets a fresh temporary program folder holding a print/ template whose sheet1
// has a styled D1 and an empty sheet2, plus a MessageRecorder that captures the notices and
// warnings xls_output would show.
class XlsOutputTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    void SetUp() override
    {
        // Template and output paths resolve inside the temporary folder through this setting;
        // TearDown clears it again so it does not outlive this folder.
        setProgramFolder(dir.path());
        QDir(dir.path()).mkdir("print");
        // D1 carries style 1 so the first test can check that filling keeps the template's
        // formatting.
        writePackage(templatePath(), minimalWorkbook({{"sheet1", R"(<row r="1"><c r="D1" s="1"/></row>)"}, {"sheet2", ""}}));
    }
    void TearDown() override { setProgramFolder(QString()); }
    QString templatePath() const { return dir.filePath("print/grbxx.xlsx"); }
    QString outputPath() const { return dir.filePath(QStringLiteral("社会保险报表打印/个人信息.xlsx")); }
    // Positions are row then column, 1-based: (1, 4) is the styled D1. Row 4 holds a
    // numeric-looking text, a double and a null QVariant, which must come back as Text, Number and
    // Empty.
    static void fillList(Worksheet &s)
    {
        s.setText(1, 4, QStringLiteral("职工社会保险名册"));
        s.setText(3, 1, QStringLiteral("工号"));
        s.setValue(4, 1, QVariant(QStringLiteral("0009")));
        s.setValue(4, 2, QVariant(3000.5));
        s.setValue(4, 3, QVariant());
    }
    // Template file name first, then the output file name, which lands in the report folder under
    // the program folder.
    ExportSpec spec() const { return {"grbxx.xlsx", QStringLiteral("个人信息.xlsx")}; }
    // The ASSERT stops the helper on a wrong count and prints every recorded text; each failed
    // export must show exactly one exclamation warning naming both the path involved and a cause
    // phrase.
    void expectOneWarningNaming(const QString &file, const QString &cause)
    {
        ASSERT_EQ(messages.messages().size(), 1) << messages.texts().join('\n').toStdString();
        const Message &m = messages.last();
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_TRUE(m.text.contains(file)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(cause)) << m.text.toStdString();
    }
};

} // namespace

// Success path: the returned path is the output, one question-icon notice gives that path followed
// by three spaces, and the template's bytes stay unchanged, so the fill works on a copy.
TEST_F(XlsOutputTest, FillsTheSheetSavesIntoTheReportFolderAndTellsWhere)
{
    QByteArray before = fileBytes(templatePath());
    QString out = xls_output(nullptr, spec(), fillList);
    EXPECT_EQ(out, outputPath());
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("文件已输出至：") + outputPath() + "   ");
    EXPECT_EQ(messages.last().title, QStringLiteral("提示"));
    EXPECT_EQ(messages.last().icon, MsgIcon::Question);
    EXPECT_EQ(fileBytes(templatePath()), before);

    // Reading the output back checks that the title kept D1's style and that each value type
    // survived the save.
    Workbook back(outputPath());
    Worksheet &s = *back.sheet("sheet1");
    EXPECT_EQ(s.cell(1, 4).text, QStringLiteral("职工社会保险名册"));
    EXPECT_EQ(s.cell(1, 4).style, 1);
    EXPECT_EQ(s.cell(4, 1).type, CellType::Text);
    EXPECT_EQ(s.cell(4, 1).text, "0009");
    EXPECT_EQ(s.cell(4, 2).type, CellType::Number);
    EXPECT_EQ(s.cell(4, 3).type, CellType::Empty);
}

// The callback opens the output at the moment the notice appears; for both notice orders it must
// already hold the filled title, so the file is complete before the notice either way.
TEST_F(XlsOutputTest, TheFileIsCompleteWhenTheNoticeShowsInEitherOrder)
{
    for (NoticeOrder order : {NoticeOrder::BeforeClosing, NoticeOrder::AfterClosing}) {
        messages.clear();
        bool readable = false;
        messages.onMessage([&](const Message &) {
            readable = Workbook(outputPath()).sheet("sheet1")->cell(1, 4).text == QStringLiteral("职工社会保险名册");
        });
        ExportSpec sp = spec();
        sp.noticeOrder = order;
        EXPECT_FALSE(xls_output(nullptr, sp, fillList).isEmpty());
        EXPECT_TRUE(readable);
    }
}

// The report folder does not exist before the first export. The second export replaces rather than
// merges: row 5 from the first run is gone, and exactly one file, hidden ones included, remains in
// the folder.
TEST_F(XlsOutputTest, ReplacesAnOlderOutputAndCreatesTheFolder)
{
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("社会保险报表打印"))));
    xls_output(nullptr, spec(), [](Worksheet &s) { s.setText(5, 1, "first"); });
    xls_output(nullptr, spec(), [](Worksheet &s) { s.setText(6, 1, "second"); });
    Workbook back(outputPath());
    EXPECT_EQ(back.sheet("sheet1")->cell(5, 1).type, CellType::Empty);
    EXPECT_EQ(back.sheet("sheet1")->cell(6, 1).text, "second");
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("社会保险报表打印"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A missing template gives an empty result, a warning naming its full path under print/, and no
// output file.
TEST_F(XlsOutputTest, WarnsWhenTheTemplateIsMissing)
{
    ExportSpec sp = spec();
    sp.templateName = QStringLiteral("个人基本信息.xlsx");
    EXPECT_TRUE(xls_output(nullptr, sp, fillList).isEmpty());
    expectOneWarningNaming(dir.filePath(QStringLiteral("print/个人基本信息.xlsx")), QStringLiteral("找不到"));
    EXPECT_FALSE(QFileInfo::exists(outputPath()));
}

// The bytes start like a zip signature but are not an archive, so opening must fail with a warning
// that mentions xlsx.
TEST_F(XlsOutputTest, WarnsWhenTheTemplateIsMalformed)
{
    QFile f(templatePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("PK but not really a zip");
    f.close();
    EXPECT_TRUE(xls_output(nullptr, spec(), fillList).isEmpty());
    expectOneWarningNaming(templatePath(), QStringLiteral("xlsx"));
}

// With an unknown sheet the fill callback is never called, and the warning names both the template
// and the sheet.
TEST_F(XlsOutputTest, WarnsWhenTheSheetIsMissing)
{
    ExportSpec sp = spec();
    sp.sheetName = "sheet9";
    bool filled = false;
    EXPECT_TRUE(xls_output(nullptr, sp, [&](Worksheet &) { filled = true; }).isEmpty());
    EXPECT_FALSE(filled);
    expectOneWarningNaming(templatePath(), QStringLiteral("sheet9"));
}

// Row and column 0 lie outside the sheet, so the fill fails; the warning names the output and no
// file is left there.
TEST_F(XlsOutputTest, WarnsWhenTheFillStepFails)
{
    EXPECT_TRUE(xls_output(nullptr, spec(), [](Worksheet &s) { s.setText(0, 0, "x"); }).isEmpty());
    expectOneWarningNaming(outputPath(), QStringLiteral("超出"));
    EXPECT_FALSE(QFileInfo::exists(outputPath()));
}

TEST_F(XlsOutputTest, WarnsWhenTheReportFolderCannotBeMade)
{
    // A plain file already holding the report folder's name makes creating that folder fail.
    QFile blocker(dir.filePath(QStringLiteral("社会保险报表打印")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(xls_output(nullptr, spec(), fillList).isEmpty());
    expectOneWarningNaming(dir.filePath(QStringLiteral("社会保险报表打印")), QStringLiteral("无法建立"));
}

TEST_F(XlsOutputTest, WarnsWhenTheOutputCannotBeWritten)
{
    // A folder stands where the file should go.
    QDir(dir.path()).mkpath(QStringLiteral("社会保险报表打印/个人信息.xlsx"));
    // Saving fails because a directory occupies the output path; the warning names that path.
    EXPECT_TRUE(xls_output(nullptr, spec(), fillList).isEmpty());
    expectOneWarningNaming(outputPath(), QStringLiteral("文件夹"));
}

TEST_F(XlsOutputTest, WarnsWhenTheReportFolderRefusesNewFiles)
{
    // Even root cannot make files in /proc: the report folder is a link to such a folder.
    if (!QFileInfo(QStringLiteral("/proc/self")).isDir())
        GTEST_SKIP() << "no /proc here";
    // The report folder name becomes a link to /proc/self, where creating the output fails even
    // for root.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), dir.filePath(QStringLiteral("社会保险报表打印"))));
    EXPECT_TRUE(xls_output(nullptr, spec(), fillList).isEmpty());
    expectOneWarningNaming(outputPath(), QStringLiteral("无法写入"));
}

TEST_F(XlsOutputTest, WarnsWhenTheReportFolderIsNotWritable)
{
    // Root ignores directory permission bits, so the write would succeed and the test could not
    // fail as meant.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: folder permissions do not stop root (the /proc case covers it)";
    QString folder = dir.filePath(QStringLiteral("社会保险报表打印"));
    QDir().mkpath(folder);
    // Owner read and execute only: the folder can be entered, but no file can be created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(xls_output(nullptr, spec(), fillList).isEmpty());
    // Write permission is restored before the assertions, so a failing ASSERT cannot leave a
    // folder that QTemporaryDir cannot delete.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    expectOneWarningNaming(outputPath(), QStringLiteral("无法写入"));
}

// The first export creates the output; an office program's lock file beside it then marks it as
// open, so the second export must refuse and leave the earlier output unchanged byte for byte.
TEST_F(XlsOutputTest, WarnsWhenTheOutputIsHeldOpenByAnOfficeProgram)
{
    xls_output(nullptr, spec(), fillList);
    messages.clear();
    QByteArray before = fileBytes(outputPath());
    QFile lock(dir.filePath(QStringLiteral("社会保险报表打印/.~lock.个人信息.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("someone,host,,01.01.2024 10:00,file:///home/someone/.config/libreoffice/4;");
    lock.close();
    EXPECT_TRUE(xls_output(nullptr, spec(), [](Worksheet &s) { s.setText(9, 9, "changed"); }).isEmpty());
    expectOneWarningNaming(outputPath(), QStringLiteral("其他程序打开"));
    EXPECT_EQ(fileBytes(outputPath()), before);
}
