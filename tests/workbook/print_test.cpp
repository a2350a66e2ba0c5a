// Printing through a temporary copy: LibreOffice makes the PDF, lp sends it. A fake lp
// that files the PDF away stands in for the printer; missing programs and a refused
// print job give warnings; the temporary copies never stay behind.
#include "package.h"
#include "recorders.h"
#include "workbook/print.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;

namespace {

// Each test gets its own temporary folder with tmp/, printer/ and bin/. The print tool settings
// are process-wide, so the fixture saves them and restores them in TearDown.
class PrintTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    // This is initialised when the fixture is constructed, which is before SetUp replaces the
    // tools. It therefore holds the settings that were in force outside the test.
    PrintTools saved = printTools();

    void SetUp() override
    {
        QDir d(dir.path());
        d.mkdir("tmp");
        d.mkdir("printer");
        d.mkdir("bin");
        // The workbook has a single text cell in style 1, which is enough for the fake and the
        // real converter.
        writePackage(workbookPath(), minimalWorkbook({{"sheet1", R"(<row r="1"><c r="A1" s="1" t="inlineStr"><is><t>打印样张</t></is></c></row>)"}}));
        // "PDF file printer": lp files the document it is given under printer/.
        script("lp", "#!/bin/sh\nfor a; do last=\"$a\"; done\ncp \"$last\" \"" + dir.filePath("printer") + "/$(date +%s%N).pdf\"\n");
        // Writes lp's refusal to stderr and exits with 1. The no-printer test expects this text to
        // be passed on in the warning.
        script("lp-refusing", "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n");
        // A quick stand-in for LibreOffice: writes <name>.pdf into the --outdir folder.
        script("soffice-fake",
               "#!/bin/sh\nout=\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
               "n=$(basename \"$1\" .xlsx)\nprintf '%%PDF-1.4 fake\\n' > \"$out/$n.pdf\"\n");
        // Exits with 1 without writing any PDF.
        script("soffice-broken", "#!/bin/sh\necho 'source file could not be loaded'\nexit 1\n");
        // Pointing tempFolder into the test folder is what lets tempEmpty see any copies left
        // behind.
        PrintTools t;
        t.soffice = bin("soffice-fake");
        t.lp = bin("lp");
        t.tempFolder = dir.filePath("tmp");
        setPrintTools(t);
    }
    void TearDown() override { setPrintTools(saved); }

    QString workbookPath() const { return dir.filePath(QStringLiteral("四金分解表.xlsx")); }
    QString bin(const QString &name) const { return dir.filePath("bin/" + name); }
    // An ASSERT inside this void helper returns only from the helper, not from the test. The
    // permissions are set after close, making the script executable for its owner only.
    void script(const QString &name, const QString &text)
    {
        QFile f(bin(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList printed() const { return QDir(dir.filePath("printer")).entryList(QDir::Files); }
    // Hidden entries count as well, so a leftover dot file also fails the check.
    bool tempEmpty() const { return QDir(dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(); }
    // Swaps only the two programs and keeps tempFolder as SetUp set it.
    void use(const QString &soffice, const QString &lp)
    {
        PrintTools t = printTools();
        t.soffice = soffice;
        t.lp = lp;
        setPrintTools(t);
    }
    // Requires exactly one message, with the exclamation icon and containing the given text. On
    // failure it prints the text.
    void expectWarning(const QString &part)
    {
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(messages.last().text.contains(part)) << messages.last().text.toStdString();
    }
};

} // namespace

TEST_F(PrintTest, SendsAPdfToThePrinterAndRemovesTheCopies)
{
    EXPECT_TRUE(printWorkbook(nullptr, workbookPath()));
    EXPECT_TRUE(messages.messages().isEmpty());
    ASSERT_EQ(printed().size(), 1);
    // The fake lp names each copy after the time in nanoseconds, so the single entry has an
    // unknown name and is looked up here.
    QFile pdf(dir.filePath("printer/" + printed().first()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The fake converter writes "%PDF-1.4 fake", whose first five bytes are the PDF signature.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, TheInstallationPasswordStaysWithTheProgram)
{
    // Both programs note whether they were handed the password.
    const QString seen = dir.filePath("seen");
    // Both wrapper scripts append what they saw and then exec the working fakes, so the print
    // itself still succeeds.
    script("soffice-env", "#!/bin/sh\necho \"soffice=${TAS_USERS_PASSWORD:-none}\" >> \"" + seen + "\"\nexec \""
                              + bin("soffice-fake") + "\" \"$@\"\n");
    script("lp-env", "#!/bin/sh\necho \"lp=${TAS_USERS_PASSWORD:-none}\" >> \"" + seen + "\"\nexec \"" + bin("lp")
                         + "\" \"$@\"\n");
    use(bin("soffice-env"), bin("lp-env"));
    // qgetenv returns a null array when the variable is unset. isNull then tells the unset case
    // apart from a set but empty value, and the environment is put back as it was.
    const QByteArray before = qgetenv("TAS_USERS_PASSWORD");
    qputenv("TAS_USERS_PASSWORD", "install-secret");
    const bool ok = printWorkbook(nullptr, workbookPath());
    if (before.isNull())
        qunsetenv("TAS_USERS_PASSWORD");
    else
        qputenv("TAS_USERS_PASSWORD", before);
    ASSERT_TRUE(ok) << messages.texts().join(" ").toStdString();
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The :-none expansion prints none when the variable is unset or empty. Both lines saying none
    // means neither child program received the value.
    EXPECT_EQ(f.readAll(), QByteArray("soffice=none\nlp=none\n"));
}

TEST_F(PrintTest, PrintsAWorkbookHeldInMemory)
{
    // The in-memory overload has to print the unsaved change as well. The template file is only
    // opened, never written.
    Workbook book(workbookPath());
    book.sheet("sheet1")->setText(2, 1, "filled");
    EXPECT_TRUE(printWorkbook(nullptr, book));
    EXPECT_EQ(printed().size(), 1);
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WithLibreOfficeTheRealPdfIsPrinted)
{
    // The test is skipped when soffice is not on PATH.
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: the real PDF conversion is skipped";
    use("soffice", bin("lp"));
    EXPECT_TRUE(printWorkbook(nullptr, workbookPath())) << messages.texts().join('\n').toStdString();
    ASSERT_EQ(printed().size(), 1);
    QFile pdf(dir.filePath("printer/" + printed().first()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // A real conversion is far larger than the fake's dozen or so bytes, which shows that
    // LibreOffice and not the fake made the file.
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WarnsWhenLibreOfficeIsMissing)
{
    // The program path does not exist at all.
    use(dir.filePath("bin/no-soffice"), bin("lp"));
    EXPECT_FALSE(printWorkbook(nullptr, workbookPath()));
    expectWarning("LibreOffice");
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WarnsWhenLpIsMissing)
{
    // A bare name that is not on PATH. The warning is expected to name the cups-client package as
    // well.
    use(bin("soffice-fake"), "tas-no-such-lp-program");
    EXPECT_FALSE(printWorkbook(nullptr, workbookPath()));
    expectWarning("lp");
    EXPECT_TRUE(messages.last().text.contains("cups-client"));
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WarnsWhenNoPrinterIsSetUp)
{
    use(bin("soffice-fake"), bin("lp-refusing"));
    EXPECT_FALSE(printWorkbook(nullptr, workbookPath()));
    expectWarning(QStringLiteral("打印机"));
    EXPECT_TRUE(messages.last().text.contains("no default destination"));
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WarnsWhenThePdfCannotBeMade)
{
    use(bin("soffice-broken"), bin("lp"));
    EXPECT_FALSE(printWorkbook(nullptr, workbookPath()));
    expectWarning(QStringLiteral("未能生成"));
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_TRUE(tempEmpty());
}

TEST_F(PrintTest, WarnsWhenTheFileIsMissing)
{
    // Opening fails before any program runs, and the warning names the file.
    EXPECT_FALSE(printWorkbook(nullptr, dir.filePath("none.xlsx")));
    expectWarning("none.xlsx");
}
