// The annual list: its order, its total, the two columns typed into it, and the
// window that shows and exports it.
#include "core/files.h"
#include "monthly/annual_list.h"
#include "monthly/period.h"
#include "monthly/windows/ndqs.h"
#include "keyboard_walk.h"
#include "recorders.h"
#include "test_database.h"
#include "ui/data_grid.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::monthly;

class AnnualList : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(db(), "INSERT INTO CSB (cs, sm, Val) VALUES ('ny', '年月', '200312')");
        // Staff number 10 before 9 within a unit; units by their code's bytes.
        exec(db(), "INSERT INTO NDQSB (nd, dwbm, gh, xm, sfzh, y, e, s, zryue, pjgz) VALUES"
                   " ('2003', 'b01', '9', '李四', '110102', 1, 1, 1, '12', ''),"
                   " ('2003', 'A01', '9', '王五', '110103', 1, 0, 0, '3', '1000.5'),"
                   " ('2003', 'A01', '10', '张三', '110101', 1, 1, 0, '12', '2000')");
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('A01', '一厂'), ('A02', '二厂'), ('b01', '三厂')");
    }
    QStringList listed()
    {
        QStringList out;
        for (const QVariantList &r : readAnnualList(db()).rows)
            out << r.at(1).toString() + "/" + r.at(2).toString();
        return out;
    }
    qint64 ridOf(const char *gh, const char *dwbm)
    {
        return scalar(db(), "SELECT rid FROM NDQSB WHERE gh = ? AND dwbm = ?", {gh, dwbm}).toLongLong();
    }
    ndqs *open()
    {
        auto *w = static_cast<ndqs *>(windowInstance("ndqs"));
        w->load();
        w->show();
        QApplication::processEvents();
        return w;
    }
    void copyTemplate()
    {
        QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
        if (stage.isEmpty())
            stage = QCoreApplication::applicationDirPath() + "/../stage";
        QDir(folder()).mkdir("print");
        ASSERT_TRUE(QFile::copy(stage + "/print/zip.xlsx", folder() + "/print/zip.xlsx"));
    }
    QStringList sheetRows()
    {
        Workbook wb(programPath(QString::fromUtf8(kReportFolder) + "/年度清算.xlsx"));
        Worksheet *ws = wb.sheet("sheet1");
        QStringList out;
        for (int r = 1; r <= 8; ++r) {
            QStringList cells;
            for (int c = 1; c <= 6; ++c)
                cells << ws->cell(r, c).text;
            out << cells.join('|');
        }
        return out;
    }
};

TEST_P(AnnualList, ListsByUnitThenStaffNumberAsTextAndTotalsTheWages)
{
    EXPECT_EQ(listed(), QStringList({"A01/10", "A01/9", "b01/9"}));
    EXPECT_EQ(annualListTotal(db()), "3000.5");
}

TEST_P(AnnualList, TheTotalIsExactOverManyWages)
{
    // A thousand wages of 0.1 and one of 0.05: summed in binary floating point they
    // come to 99.9999999999986 and some.
    exec(db(), "DELETE FROM NDQSB");
    exec(db(), "INSERT INTO NDQSB (nd, dwbm, gh, pjgz) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
               " WHERE i < 1000) SELECT '2003', 'A01', CAST(i AS TEXT), '0.1' FROM n");
    exec(db(), "INSERT INTO NDQSB (nd, dwbm, gh, pjgz) VALUES ('2003', 'A01', '0', '0.05')");
    EXPECT_EQ(annualListTotal(db()), "100.05");
    exec(db(), "DELETE FROM NDQSB");
    EXPECT_EQ(annualListTotal(db()), "0");
}

TEST_P(AnnualList, TypedValuesReachTheirRowUnlessItChangedMeanwhile)
{
    const qint64 rid = ridOf("9", "b01");
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "pjgz", "", "1800"), ListEdit::Saved);
    EXPECT_EQ(annualListTotal(db()), "4800.5");
    QString current;
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "pjgz", "", "1900", &current), ListEdit::ChangedMeanwhile);
    EXPECT_EQ(current, "1800");
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "dwbm", "b01", "A02"), ListEdit::Saved);
    // A unit code that names no unit on file (a wage typed into the wrong column).
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "dwbm", "A02", "5000"), ListEdit::NoSuchUnit);
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "zryue", "12", "1"), ListEdit::NotEditable);
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid + 100, "pjgz", "", "1"), ListEdit::Gone);
    EXPECT_EQ(listed(), QStringList({"A01/10", "A01/9", "A02/9"}));
}

TEST_P(AnnualList, WindowShowsEditsTotalsAndExports)
{
    copyTemplate();
    test::MessageRecorder rec;
    ndqs *w = open();
    auto *grid = w->findChild<DataGrid *>("data1");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->value(0, 1).toString(), "10");
    EXPECT_EQ(grid->value(1, 1).toString(), "9");
    // A wage typed into the grid is saved, totalled and exported.
    auto *model = grid->model();
    model->setData(model->index(2, 5), "1800");
    EXPECT_EQ(scalar(db(), "SELECT pjgz FROM NDQSB WHERE dwbm = 'b01'").toString(), "1800");
    w->findChild<QPushButton *>("Command1")->click();
    EXPECT_EQ(w->findChild<QLabel *>("tota")->text(), "4800.5");
    w->findChild<QPushButton *>("Command1")->click();
    EXPECT_EQ(w->findChild<QLabel *>("tota")->text(), "4800.5");

    w->findChild<QPushButton *>("Command2")->click();
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.last().text, "文件已输出至：" + programPath(QString::fromUtf8(kReportFolder) + "/年度清算.xlsx") + "   ");
    EXPECT_TRUE(w->findChild<QPushButton *>("Command3")->hasFocus());
    EXPECT_EQ(sheetRows(), QStringList({"|||上年度在职职工工资总额明细表||", "|||||",
                                        "单位编码|工号|姓名| 身份证号 | 上年度合计缴费月|平均工资",
                                        "A01|10|张三|110101|12|2000", "A01|9|王五|110103|3|1000.5",
                                        "b01|9|李四|110102|12|1800", "|||||", "|||||"}));
    w->reject();

    // An empty list gives the title and the header row only.
    exec(db(), "DELETE FROM NDQSB");
    w = open();
    w->findChild<QPushButton *>("Command2")->click();
    EXPECT_EQ(sheetRows().mid(3, 1), QStringList({"|||||"}));
    EXPECT_EQ(sheetRows().at(2), "单位编码|工号|姓名| 身份证号 | 上年度合计缴费月|平均工资");
    w->reject();
}

// Wages stored before typed amounts were checked can add up to more than the largest
// number: 计算合计 names the sum, as every money sum beyond it is named.
TEST_P(AnnualList, WindowNamesATotalBeyondTheLargestNumber)
{
    exec(db(), "UPDATE NDQSB SET pjgz = '1e308'");
    test::MessageRecorder rec;
    ndqs *w = open();
    w->findChild<QPushButton *>("Command1")->click();
    EXPECT_EQ(rec.texts(),
              QStringList{"pjgz 的金额合计超出了数值范围，操作未完成。请检查 pjgz 中是否有过大的金额。"});
    EXPECT_EQ(rec.last().title, "提示");
    w->reject();
}

TEST_P(AnnualList, WindowRefusesAWageThatIsNoAmount)
{
    test::MessageRecorder rec;
    ndqs *w = open();
    auto *grid = w->findChild<DataGrid *>("data1");
    auto *model = grid->model();
    for (const char *typed : {"1e308", "1,800", "abc", "1000000000000"}) {
        rec.clear();
        model->setData(model->index(2, 5), QString::fromUtf8(typed));
        ASSERT_EQ(rec.messages().size(), 1) << typed;
        EXPECT_EQ(rec.last().title, "提示");
        EXPECT_TRUE(rec.last().text.startsWith("月平均工资")) << rec.last().text.toStdString();
        EXPECT_TRUE(rec.last().text.endsWith("未保存！")) << rec.last().text.toStdString();
        EXPECT_EQ(grid->value(2, 5).toString(), "");
        EXPECT_EQ(scalar(db(), "SELECT pjgz FROM NDQSB WHERE dwbm = 'b01'").toString(), "");
    }
    // Full-width digits are stored as the digits they show; an empty wage may be stored.
    rec.clear();
    model->setData(model->index(2, 5), QString::fromUtf8("１８００．５"));
    EXPECT_EQ(scalar(db(), "SELECT pjgz FROM NDQSB WHERE dwbm = 'b01'").toString(), "1800.5");
    EXPECT_EQ(grid->value(2, 5).toString(), "1800.5");
    model->setData(model->index(2, 5), QString());
    EXPECT_EQ(scalar(db(), "SELECT COALESCE(pjgz, '') FROM NDQSB WHERE dwbm = 'b01'").toString(), "");
    // The number is stored and shown as its plain text, never as typed.
    const std::pair<const char *, const char *> plain[] = {{"12\t", "12"}, {" 12 ", "12"}, {"12.", "12"}, {"-0", "0"}};
    for (const auto &[typed, stored] : plain) {
        model->setData(model->index(2, 5), QString::fromUtf8(typed));
        EXPECT_EQ(scalar(db(), "SELECT pjgz FROM NDQSB WHERE dwbm = 'b01'").toString(), stored) << typed;
        EXPECT_EQ(grid->value(2, 5).toString(), stored) << typed;
    }
    EXPECT_TRUE(rec.messages().isEmpty());
    w->reject();
}

// A December close rebuilds the list: an edit in a window opened before the close
// on another workstation is not saved.
TEST_P(AnnualList, AnEditAfterTheMonthClosedElsewhereIsNotSaved)
{
    const qint64 rid = ridOf("9", "b01");
    test::MessageRecorder rec;
    ndqs *w = open();
    exec(db(), "UPDATE CSB SET Val = '200401' WHERE cs = 'ny'");
    EXPECT_EQ(setAnnualListValue(db(), "200312", rid, "pjgz", "", "1800"), ListEdit::PeriodChanged);
    auto *grid = w->findChild<DataGrid *>("data1");
    grid->model()->setData(grid->model()->index(2, 5), "1900");
    EXPECT_EQ(rec.texts(), QStringList{periodChangedNotice()});
    EXPECT_EQ(grid->value(2, 5).toString(), "");
    EXPECT_EQ(scalar(db(), "SELECT pjgz FROM NDQSB WHERE rid = ?", {rid}).toString(), "");
    w->reject();
}

// The keyboard alone: entering the grid (at opening, by Tab, by Shift+Tab) puts the
// cursor in 月平均工资, so that a wage typed goes there; a unit typed into 单位 must be a
// unit on file.
TEST_P(AnnualList, TypedWagesGoToTheWageColumnAndTypedUnitsMustExist)
{
    test::MessageRecorder rec;
    test::throughTheSeam("ndqs", [&](TasDialog *w) {
        auto *grid = w->findChild<DataGrid *>("data1");
        auto *exit = w->findChild<QPushButton *>("Command3");
        const auto currentColumn = [grid] { return grid->currentIndex().column(); };
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(currentColumn(), 5) << "at opening";
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Tab);
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(currentColumn(), 5) << "by Tab";
        QTest::keyClick(grid, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(currentColumn(), 5) << "by Shift+Tab";

        // The row of b01/9, its wage typed and confirmed with Enter.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        // (The editor hands the value over when the event loop runs.)
        test::typeText(QString::fromUtf8("５000"));
        test::press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(scalar(db(), "SELECT pjgz || '/' || dwbm FROM NDQSB WHERE gh = '9' AND xm = '李四'").toString(),
                  "5000/b01");
        EXPECT_TRUE(rec.messages().isEmpty());

        // The unit column: a code of no unit is refused with its name, a unit on file
        // (typed with a full-width digit and blanks) is stored as its ASCII code.
        struct Case { const char *typed, *stored, *message; };
        const Case cases[] = {
            {"5000", "b01", "没有该单位：5000，未保存！"},
            {" A０2 ", "A02", nullptr},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            rec.clear();
            grid->setFocus(Qt::MouseFocusReason);
            grid->setCurrentIndex(grid->model()->index(2, 0));
            test::typeText(QString::fromUtf8(c.typed));
            test::press(Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(scalar(db(), "SELECT dwbm FROM NDQSB WHERE xm = '李四'").toString(), c.stored);
            EXPECT_EQ(grid->value(2, 0).toString(), c.stored);
            if (c.message) {
                ASSERT_EQ(rec.messages().size(), 1);
                EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message));
                EXPECT_EQ(rec.last().title, "提示");
            } else {
                EXPECT_TRUE(rec.messages().isEmpty());
            }
        }
    });
}

// After a unit typed into 单位 is committed the cursor stays in 单位: the next unit code
// typed on the row below goes there, never into 月平均工资.
TEST_P(AnnualList, AfterAUnitIsTypedTheCursorStaysInTheUnitColumn)
{
    exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('003', '四厂')");
    test::MessageRecorder rec;
    test::throughTheSeam("ndqs", [&](TasDialog *w) {
        auto *grid = w->findChild<DataGrid *>("data1");
        ASSERT_TRUE(grid->hasFocus());
        test::press(Qt::Key_Home);
        test::typeText(QStringLiteral("A02"));
        test::press(Qt::Key_Return);
        QApplication::processEvents();
        test::press(Qt::Key_Down);
        test::typeText(QStringLiteral("003"));
        test::press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().column(), 0);
    });
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(' ').toStdString();
    EXPECT_EQ(scalar(db(), "SELECT dwbm || '/' || pjgz FROM NDQSB WHERE xm = '张三'").toString(), "A02/2000");
    EXPECT_EQ(scalar(db(), "SELECT dwbm || '/' || pjgz FROM NDQSB WHERE xm = '王五'").toString(), "003/1000.5");
}

TAS_BOTH_ENGINES(AnnualList);
