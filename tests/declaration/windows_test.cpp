// The declaration windows driven offscreen: the sheets show the month's figures, save
// and confirm only after the commit, write their workbooks (read back by the workbook
// layer and by a real spreadsheet program) and report a failed output without a
// completion notice; the history viewers page through the archive in period order and
// write and print the shown month the same way.
#include "declaration/declaration.h"
#include "declaration/windows/query_el.h"
#include "declaration/windows/query_sb.h"
#include "declaration/windows/sb.h"
#include "declaration/windows/sb_el.h"
#include "core/files.h"
#include "recorders.h"
#include "month.h"
#include "spreadsheet_csv.h"
#include "test_database.h"
#include "fake_printer.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;

namespace {

const char *const kPensionBoxes[18] = {"SUM_PJGZ", "Text1", "dwyl",       "t4",    "SUM_DWYLBJ", "SUM_GRYLBJ",
                                       "SUM_YL",   "hj8",   "SUM_PJGZSY", "Text2", "dwsy",       "t12",
                                       "SUM_DWSYBJ", "SUM_GRSYBJ", "SUM_SY", "hj16", "hj",       "jfrs"};
// The medical window's 10 line boxes in line order; its first box shares the name SUM_PJGZ with
// the pension window, which lets the zero-sheet test read the base the same way in both windows.
const char *const kMedicalBoxes[10] = {"SUM_PJGZ", "SUM_DWELBJ", "dwEL1", "JBELDW", "DWEL2",
                                       "FJELDW",   "QTYJEL",     "SUM_GR", "SUM_EL", "SUM_HJ"};

} // namespace

// Each test starts in March 2026 with the example rates, two contributing employees whose bases
// add up to 200 + 250.5 = 450.5, the workbook templates in the test's program folder and a fresh
// fake printer, so every window opens onto the same figures the sheet tests compute.
class DeclarationWindows : public tas::test::DbTest
{
protected:
    // Kept for the whole test so expectations can read what was printed and cases can switch the
    // print commands; some tests replace it to start a case with an empty print list.
    std::unique_ptr<test::FakePrinter> printer;

    void SetUp() override
    {
        DbTest::SetUp();
        // When the database setup was skipped or failed there is no usable database, so nothing is
        // seeded and no printer is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::startMarch2026(db(), test::kExampleRates);
        // Padded texts such as ' 16' are stored as the employee rows hold them; both rows have
        // bybz '1', so both count as contributors.
        exec(db(), "INSERT INTO grb_d (gh, dwbm, pjgz, yld, eld, SYD, bybz) VALUES"
                   " ('1', '001', '200', ' 16', ' 10', ' 1', '1'), ('2', '001', ' 250.5', ' 20.1', ' 12.5', ' 1.3', '1')");
        // The built templates, copied into this test's program folder.
        test::copyStagedTemplates(folder(), {declaration::kPensionWorkbook, declaration::kMedicalWorkbook});
        printer = std::make_unique<test::FakePrinter>();
    }
    void TearDown() override
    {
        // The fake printer is destroyed before the database fixture tears down, the reverse of the
        // order SetUp made them.
        printer.reset();
        DbTest::TearDown();
    }

    // Opens a window the way the menu does, by form name through windowInstance, then loads and
    // shows it; processing pending events afterwards lets focus settle and any refusal from
    // loading be recorded before the test checks focus or messages.
    TasDialog *open(const char *formName)
    {
        TasDialog *w = windowInstance(QString::fromLatin1(formName));
        w->load();
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Defaults to QLineEdit because most named controls are the line boxes; other kinds are given
    // explicitly, and findChild yields null when no child of that type has the name.
    template <class T = QLineEdit> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    // Collects the texts of the first n named boxes in the given order, so the result lines up
    // with a sheet's lines.
    static QStringList boxTexts(QWidget *w, const char *const *names, int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << child(w, names[i])->text();
        return out;
    }
    // Sends Return as a key click, as a keyboard user would, rather than calling click(); this is
    // what the Enter chains and the repeated-Enter test exercise.
    static void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
    // Rows in the declaration table; both sheets write the same row for the period, so after any
    // mix of saves this is 0 or 1.
    int declarationRows() { return scalar(db(), "SELECT COUNT(*) FROM sbb").toInt(); }
    // Where a workbook is written: the report folder under the program folder, the same path the
    // completion notice names.
    QString output(const char *name) { return programPath(QString::fromUtf8(kReportFolder) + "/" + QString::fromUtf8(name)); }
    // Adds one archived month; a1 is written to both a1 and a9, so the pension and unemployment
    // bases show the same value, and each medical part passed as nullptr is stored as NULL to
    // model a month whose medical sheet was never saved.
    void archive(const char *ny, const char *a1, const char *a4, const char *jbeldw, const char *fjeldw, const char *qtyjel,
                 const char *sumGr)
    {
        exec(db(), "INSERT INTO SBBBAK (a1, a2, a4, a9, ny, jbeldw, fjeldw, qtyjel, sum_gr) VALUES (?, '0', ?, ?, ?, ?, ?, ?, ?)",
             {a1, a4, a1, ny, jbeldw ? QVariant(jbeldw) : QVariant(), fjeldw ? QVariant(fjeldw) : QVariant(),
              qtyjel ? QVariant(qtyjel) : QVariant(), sumGr ? QVariant(sumGr) : QVariant()});
    }
};

// The menu reaches windows only by form name, so each name must yield its concrete window class,
// not merely a dialog.
TEST_P(DeclarationWindows, TheMenuFindsEachWindowByItsFormName)
{
    EXPECT_TRUE(dynamic_cast<sb *>(windowInstance("sb")));
    EXPECT_TRUE(dynamic_cast<sb_el *>(windowInstance("sb_el")));
    EXPECT_TRUE(dynamic_cast<query_sb *>(windowInstance("query_sb")));
    EXPECT_TRUE(dynamic_cast<query_el *>(windowInstance("query_el")));
}

TEST_P(DeclarationWindows, SheetsShowTheMonthAndConfirmTheSaveAfterTheCommit)
{
    struct Case {
        const char *form;
        const char *const *boxes;
        int lines;
        QStringList figures;
        const char *save;
    } cases[] = {
        {"sb", kPensionBoxes, 18,
         {"450.5", "0", "22.5", "101.4", "0", "36.1", "36.1", "137.5", "450.5", "0", "2", "9.1", "0", "2.3", "2.3", "11.4",
          "148.9", "2"},
         "Command1"},
        {"sb_el", kMedicalBoxes, 10, {"450.5", "0", "2", "9.1", "10", "45.1", "0", "22.5", "22.5", "76.7"}, "Command3"},
    };
    // Each case empties the declaration table so the expected single row comes from this window's
    // save alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        exec(db(), "DELETE FROM sbb");
        test::MessageRecorder rec;
        int rowsAtMessage = -1;
        // The row count is taken while the confirmation is shown, so the expected 1 proves the row
        // was committed before the user is told it was saved.
        rec.onMessage([&](const Message &) { rowsAtMessage = declarationRows(); });
        TasDialog *w = open(c.form);
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(child<QLabel>(w, "ny")->text(), "2026年03月");
        EXPECT_EQ(boxTexts(w, c.boxes, c.lines), c.figures);
        // In the sheet windows every figure is computed, so each line box must be disabled and
        // cannot be overtyped.
        for (int i = 0; i < c.lines; ++i)
            EXPECT_FALSE(child(w, c.boxes[i])->isEnabled()) << c.boxes[i];
        auto *save = child<QPushButton>(w, c.save);
        // The save button has focus on opening, so a single Enter saves.
        EXPECT_TRUE(save->hasFocus());
        enter(save);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, "申报信息已保存!");
        // The title is compared exactly, trailing space included.
        EXPECT_EQ(rec.last().title, "提示 ");
        EXPECT_EQ(rec.last().icon, MsgIcon::Question);
        EXPECT_EQ(rowsAtMessage, 1);
        w->close();
    }
}

// The print button saves the sheet, writes the workbook, announces it and sends it to the printer;
// all four effects are checked.
TEST_P(DeclarationWindows, PensionWorkbookHoldsTheShownFigures)
{
    test::MessageRecorder rec;
    TasDialog *w = open("sb");
    child<QPushButton>(w, "Command3")->click();
    const QString path = output(declaration::kPensionWorkbook);
    // The notice is the path followed by three spaces, and it is the only message.
    ASSERT_EQ(rec.texts(), QStringList{"文件已输出至：" + path + "   "});
    EXPECT_EQ(rec.last().title, "提示");
    // The written workbook went to the printer.
    EXPECT_EQ(printer->printed(), QStringList{QString::fromUtf8(declaration::kPensionWorkbook)});
    // The print saved the sheet first.
    EXPECT_EQ(scalar(db(), "SELECT a4 FROM sbb WHERE ny = '202603'").toString(), "101.4");

    Workbook book(path);
    Worksheet *s = book.sheet("sheet1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->cell("B4").type, CellType::Text);
    EXPECT_EQ(s->cell("B4").text, "2026年03月");
    const struct {
        const char *cell;
        double value;
    } numbers[] = {{"B8", 450.5},  {"B9", 0},  {"B10", 22.5}, {"B11", 101.4}, {"B12", 0},  {"B13", 36.1},
                   {"B14", 36.1},  {"B15", 137.5}, {"D8", 450.5}, {"D9", 0},   {"D10", 2},  {"D11", 9.1},
                   {"D12", 0},     {"D13", 2.3}, {"D14", 2.3},  {"D15", 11.4}, {"B17", 148.9}};
    for (const auto &n : numbers) {
        EXPECT_EQ(s->cell(n.cell).type, CellType::Number) << n.cell;
        EXPECT_DOUBLE_EQ(s->cell(n.cell).number, n.value) << n.cell;
    }
    EXPECT_TRUE(s->cell("B18").isEmpty()); // the contributors are not written
    // The written sheet keeps A1:K18 selected.
    EXPECT_EQ(s->selection(), CellRange::parse("A1:K18"));

    // The workbook-layer checks above have already run; only the cross-check with a real
    // spreadsheet program depends on soffice being installed.
    if (!test::spreadsheetProgramInstalled())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: the check with a real spreadsheet program is skipped";
    QString error;
    const QStringList csv = test::spreadsheetCsvRows(path, folder(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    // CSV rows count from 0, so value(3) is sheet row 4 and section 1 is column B, the month
    // written at B4.
    EXPECT_EQ(csv.value(3).section(',', 1, 1), "\"2026年03月\"");
    EXPECT_EQ(csv.value(7), "\"1.养老保险缴费基数\",450.5,\"9.失业保险缴费基数\",450.5");
    EXPECT_EQ(csv.value(10), "\"4.单位应缴养老保险费金额\",101.4,\"12.单位应缴失业保险费金额\",9.1");
    EXPECT_EQ(csv.value(16).section(',', 0, 1), "\"17应缴纳总金额\",148.9");
}

TEST_P(DeclarationWindows, MedicalWorkbookHoldsTheShownFiguresAndTheTotal)
{
    test::MessageRecorder rec;
    TasDialog *w = open("sb_el");
    enter(child<QPushButton>(w, "Command1"));
    const QString path = output(declaration::kMedicalWorkbook);
    ASSERT_EQ(rec.texts(), QStringList{"文件已输出至：" + path + "   "});
    EXPECT_EQ(printer->printed(), QStringList{QString::fromUtf8(declaration::kMedicalWorkbook)});
    EXPECT_EQ(scalar(db(), "SELECT jbeldw FROM sbb WHERE ny = '202603'").toString(), "9.1");
    Workbook book(path);
    Worksheet *s = book.sheet("sheet1");
    EXPECT_EQ(s->cell("D4").text, "2026年03月");
    const double figures[10] = {450.5, 0, 2, 9.1, 10, 45.1, 0, 22.5, 22.5, 76.7};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(s->cell(7 + i, 6).type, CellType::Number) << "F" << 7 + i;
        EXPECT_DOUBLE_EQ(s->cell(7 + i, 6).number, figures[i]) << "F" << 7 + i;
    }
    if (!test::spreadsheetProgramInstalled())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    QString error;
    const QStringList csv = test::spreadsheetCsvRows(path, folder(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    EXPECT_EQ(csv.value(3).section(',', 3, 3), "\"2026年03月\"");
    EXPECT_EQ(csv.value(15).section(',', 5, 5), "76.7");
    EXPECT_EQ(csv.value(9).section(',', 5, 5), "9.1");
}

TEST_P(DeclarationWindows, AnEnterTypedWhileTheWorkbookIsPrintedDoesNotPressTheButtonAgain)
{
    // The history viewers need an archived month, or their print button stays disabled.
    archive("200311", "400", "90", "90.5", "45.1", "0", "81.3"); // for the history viewers
    for (auto [form, print, workbook] : {std::tuple{"sb", "Command3", declaration::kPensionWorkbook},
                                         std::tuple{"sb_el", "Command1", declaration::kMedicalWorkbook},
                                         std::tuple{"query_sb", "Command1", declaration::kPensionWorkbook},
                                         std::tuple{"query_el", "Command1", declaration::kMedicalWorkbook}}) {
        SCOPED_TRACE(form);
        // A new printer per form keeps each form's print list separate, so exactly one entry
        // proves exactly one print.
        printer.reset();
        printer = std::make_unique<test::FakePrinter>();
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        auto *button = child<QPushButton>(w, print);
        button->setFocus();
        // The notice that the workbook is written closes; the user presses Enter again
        // while the workbook goes to the printer.
        rec.onMessage([button](const Message &) {
            QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        });
        enter(button);
        EXPECT_TRUE(button->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
        // Delivers the posted Return; the single notice and single print afterwards show it did
        // not press the button a second time.
        QApplication::processEvents();
        EXPECT_EQ(rec.texts(), QStringList{"文件已输出至：" + output(workbook) + "   "});
        EXPECT_EQ(printer->printed(), QStringList{QString::fromUtf8(workbook)});
        w->close();
    }
}

TEST_P(DeclarationWindows, FailedOutputIsReportedAndNeverConfirmed)
{
    // Without the print folder the template cannot be found, so the output fails before any
    // workbook is written.
    QDir(folder() + "/print").removeRecursively();
    for (auto [form, print] : {std::pair{"sb", "Command3"}, std::pair{"sb_el", "Command1"}}) {
        SCOPED_TRACE(form);
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        child<QPushButton>(w, print)->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rec.last().text.startsWith("找不到报表模板文件")) << rec.last().text.toStdString();
        EXPECT_FALSE(QFile::exists(output(form == std::string("sb") ? declaration::kPensionWorkbook
                                                                      : declaration::kMedicalWorkbook)));
        w->close();
    }
    // The print button saved the period's row before the output failed, and that save is not
    // undone.
    EXPECT_EQ(declarationRows(), 1); // the save before the output stays
}

TEST_P(DeclarationWindows, APrintThatCannotBeMadeIsReportedLast)
{
    struct Case {
        const char *lp, *soffice;
        const char *cause; // what the warning names
    } cases[] = {
        {"lp-refusing", "soffice", "没有可用的打印机"},
        {"lp", "no-soffice", "找不到 LibreOffice"},
    };
    archive("200311", "400", "90", "90.5", "45.1", "0", "81.3"); // for the history viewers
    for (const Case &c : cases) {
        // Each case makes one part of printing fail; the warning must name that cause.
        printer->use(c.lp, c.soffice);
        for (auto [form, print, workbook] : {std::tuple{"sb", "Command3", declaration::kPensionWorkbook},
                                             std::tuple{"sb_el", "Command1", declaration::kMedicalWorkbook},
                                             std::tuple{"query_sb", "Command1", declaration::kPensionWorkbook},
                                             std::tuple{"query_el", "Command1", declaration::kMedicalWorkbook}}) {
            SCOPED_TRACE(std::string(form) + " " + c.lp + " " + c.soffice);
            test::MessageRecorder rec;
            TasDialog *w = open(form);
            enter(child<QPushButton>(w, print));
            // The workbook is written and said so; the print's failure comes last.
            ASSERT_EQ(rec.messages().size(), 2);
            EXPECT_EQ(rec.messages()[0].text, "文件已输出至：" + output(workbook) + "   ");
            EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
            EXPECT_TRUE(rec.last().text.contains(c.cause)) << rec.last().text.toStdString();
            EXPECT_TRUE(QFile::exists(output(workbook)));
            w->close();
        }
    }
    // Across every case and form nothing reached the printer, and the single row comes from the
    // two sheet windows' saves.
    EXPECT_TRUE(printer->printed().isEmpty());
    EXPECT_EQ(declarationRows(), 1);
}

TEST_P(DeclarationWindows, UnusableRateOffersOnlyTheExit)
{
    // 'x' is not a number, so the pension sheet, which needs dwyl, and the medical sheet, which
    // needs dwel1, both refuse to compute.
    exec(db(), "UPDATE CSB SET Val = 'x' WHERE cs IN ('dwyl', 'dwel1')");
    for (auto [form, save, print] : {std::tuple{"sb", "Command1", "Command3"}, std::tuple{"sb_el", "Command3", "Command1"}}) {
        SCOPED_TRACE(form);
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rec.last().text.contains("的值“x”不是数字")) << rec.last().text.toStdString();
        EXPECT_FALSE(child<QPushButton>(w, save)->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, print)->isEnabled());
        // Save and print are disabled and the exit button holds focus, so Enter can only close the
        // window.
        EXPECT_TRUE(child<QPushButton>(w, "Command2")->hasFocus());
        enter(child<QPushButton>(w, "Command2"));
        EXPECT_FALSE(w->isVisible());
    }
    // Neither refused sheet saved anything.
    EXPECT_EQ(declarationRows(), 0);
}

// A nil return: without contributors and back payments both sheets save and print zeros.
TEST_P(DeclarationWindows, EmptyMonthSavesAndPrintsTheZeroSheet)
{
    // With bybz '0' neither employee contributes, so both sheets compute a nil return of zeros.
    exec(db(), "UPDATE grb_d SET bybz = '0'");
    for (auto [form, save, print, workbook, cell] :
         {std::tuple{"sb", "Command1", "Command3", declaration::kPensionWorkbook, "B17"},
          std::tuple{"sb_el", "Command3", "Command1", declaration::kMedicalWorkbook, "F16"}}) {
        SCOPED_TRACE(form);
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(child(w, "SUM_PJGZ")->text(), "0");
        EXPECT_TRUE(child<QPushButton>(w, save)->hasFocus());
        enter(child<QPushButton>(w, save));
        EXPECT_EQ(rec.texts(), QStringList{"申报信息已保存!"});
        enter(child<QPushButton>(w, print));
        EXPECT_EQ(rec.last().text, "文件已输出至：" + output(workbook) + "   ");
        Workbook book(output(workbook));
        ASSERT_TRUE(book.sheet("sheet1"));
        EXPECT_EQ(book.sheet("sheet1")->cell(cell).type, CellType::Number);
        EXPECT_EQ(book.sheet("sheet1")->cell(cell).number, 0);
        w->close();
    }
    // The one row holds 0 in the pension sheet's a17 and in the medical sheet's sum_pjgz, so both
    // saves reached it.
    EXPECT_EQ(scalar(db(), "SELECT a17 || '/' || sum_pjgz FROM sbb WHERE ny = '202603'").toString(), "0/0");
}

TEST_P(DeclarationWindows, RefusedSaveIsReportedWithoutConfirmation)
{
    for (auto [form, save] : {std::pair{"sb", "Command1"}, std::pair{"sb_el", "Command3"}}) {
        SCOPED_TRACE(form);
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        // The declaration table no longer takes the sheet's columns: the database refuses the save.
        exec(db(), "DROP TABLE sbb");
        exec(db(), "CREATE TABLE sbb (ny TEXT)");
        child<QPushButton>(w, save)->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rec.last().text.startsWith("申报信息未保存：\n数据库操作失败")) << rec.last().text.toStdString();
        // The refusal reports the database failure without showing the statement text.
        EXPECT_FALSE(rec.last().text.contains("INSERT")) << rec.last().text.toStdString();
        w->close();
    }
}

// With an empty archive each viewer says so in the month label, disables printing and the month
// scroll bar, leaves the boxes and the first-month label empty and puts focus on the exit button.
TEST_P(DeclarationWindows, EmptyArchiveShowsEmptyBoxes)
{
    for (auto [form, box] : {std::pair{"query_sb", "SUM_PJGZ"}, std::pair{"query_el", "SUM_HJ"}}) {
        SCOPED_TRACE(form);
        test::MessageRecorder rec;
        TasDialog *w = open(form);
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(child<QLabel>(w, "ny")->text(), "无历史记录可供查询！ ");
        EXPECT_FALSE(child<QPushButton>(w, "Command1")->isEnabled());
        EXPECT_FALSE(child<QScrollBar>(w, "HS")->isEnabled());
        EXPECT_EQ(child(w, box)->text(), "");
        EXPECT_EQ(child<QLabel>(w, "first")->text(), "");
        EXPECT_TRUE(child<QPushButton>(w, "Command2")->hasFocus());
    }
}

TEST_P(DeclarationWindows, ViewersPageThroughTheMonthsInPeriodOrder)
{
    // December archived before November: the viewers still go by period.
    archive("200312", "500", "112.5", nullptr, nullptr, nullptr, nullptr);
    archive("200311", "400", "90", "90.5", "45.1", "0", "81.3");
    TasDialog *w = open("query_sb");
    auto *hs = child<QScrollBar>(w, "HS");
    EXPECT_EQ(child<QLabel>(w, "first")->text(), "从 2003年11月");
    EXPECT_EQ(child<QLabel>(w, "last")->text(), "至 2003年12月");
    // Two months give scroll positions 0 and 1; position 0 is the earliest period, whatever the
    // insertion order.
    EXPECT_EQ(hs->maximum(), 1);
    EXPECT_EQ(child<QLabel>(w, "ny")->text(), "2003年11月");
    EXPECT_EQ(child(w, "t4")->text(), "90");
    hs->setValue(1);
    EXPECT_EQ(child<QLabel>(w, "ny")->text(), "2003年12月");
    EXPECT_EQ(child(w, "SUM_PJGZ")->text(), "500");
    hs->setValue(0);
    EXPECT_EQ(child(w, "SUM_PJGZ")->text(), "400");
    // In the viewers the bases stay read-only while computed amounts such as t4 can be overtyped.
    EXPECT_FALSE(child(w, "Text1")->isEnabled());
    EXPECT_TRUE(child(w, "t4")->isEnabled());
    // Enter walks the boxes that can be overtyped, then reaches 报表输出.
    enter(child(w, "SUM_PJGZ"));
    EXPECT_TRUE(child(w, "dwyl")->hasFocus());
    enter(child(w, "hj16"));
    EXPECT_TRUE(child(w, "hj")->hasFocus());
    enter(child(w, "hj"));
    EXPECT_TRUE(child<QPushButton>(w, "Command1")->hasFocus());
    w->close();

    w = open("query_el");
    hs = child<QScrollBar>(w, "HS");
    EXPECT_EQ(child(w, "SUM_HJ")->text(), "216.9");
    hs->setValue(1);
    // A month whose medical part was never saved.
    EXPECT_EQ(child(w, "JBELDW")->text(), "");
    // With every medical part NULL, JBELDW shows empty while the total counts the missing parts as
    // 0.
    EXPECT_EQ(child(w, "SUM_HJ")->text(), "0");
}

// An archived month whose medical total (line 10) is beyond the largest number is
// refused naming the line, its boxes left empty beside the month and nothing printed:
// never a total of 0. The months before it still show.
TEST_P(DeclarationWindows, AnArchivedMedicalTotalBeyondTheLargestNumberIsRefusedNamed)
{
    archive("200311", "400", "90", "90.5", "45.1", "0", "81.3");
    archive("200312", "500", "112.5", "1e308", "1e308", "0", "0");
    test::MessageRecorder rec;
    TasDialog *w = open("query_el");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(child(w, "SUM_HJ")->text(), "216.9");
    const QString refusal = QStringLiteral("申报表第10行的金额超出了数值范围，操作未完成。请检查职工的缴费基数、缴费额和补缴金额中"
                                           "是否有过大的金额。");
    child<QScrollBar>(w, "HS")->setValue(1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(refusal)) << rec.last().text.toStdString();
    EXPECT_EQ(child<QLabel>(w, "ny")->text(), "2003年12月");
    EXPECT_EQ(boxTexts(w, kMedicalBoxes, 10), QStringList(10, QString()));
    // The print button refuses the same month again, so no workbook is written and nothing is
    // printed.
    child<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.last().text.startsWith(refusal)) << rec.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(output(declaration::kMedicalWorkbook)));
    EXPECT_TRUE(printer->printed().isEmpty());
    w->close();
}

TEST_P(DeclarationWindows, ViewerWritesTheShownAndOvertypedFigures)
{
    archive("200311", "400", "90", "90.5", "45.1", "0", "81.3");
    test::MessageRecorder rec;
    TasDialog *w = open("query_sb");
    child(w, "t4")->setText("95.5");
    child<QPushButton>(w, "Command1")->click();
    const QString path = output(declaration::kPensionWorkbook);
    ASSERT_EQ(rec.texts(), QStringList{"文件已输出至：" + path + "   "});
    // The written workbook went to the printer, once.
    EXPECT_EQ(printer->printed(), QStringList{QString::fromUtf8(declaration::kPensionWorkbook)});
    Workbook book(path);
    Worksheet *s = book.sheet("sheet1");
    EXPECT_EQ(s->cell("B4").text, "2003年11月");
    EXPECT_DOUBLE_EQ(s->cell("B11").number, 95.5);
    EXPECT_DOUBLE_EQ(s->cell("B8").number, 400);
    EXPECT_DOUBLE_EQ(s->cell("D8").number, 400);
    EXPECT_TRUE(s->cell("B12").isEmpty()); // an archived column without a value
    EXPECT_EQ(declarationRows(), 0);        // the viewer saves nothing
}

TAS_BOTH_ENGINES(DeclarationWindows);
