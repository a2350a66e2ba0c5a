// The employee exports written through the windows and read back from the workbook:
// the column export of the employee export window, the employee query and the
// month-by-month contribution query.
#include "code_window_driver.h"
#include "reference/windows/output.h"
#include "reference/windows/query_gr.h"
#include "reference/windows/qy_grbfz.h"
#include "recorders.h"
#include "spreadsheet_csv.h"
#include "core/files.h"
#include "workbook/workbook.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

using namespace tas;
using tas::test::control;
using tas::test::typeAndEnter;

// Fixture that copies the three built templates into the print folder of the test's program folder
// and seeds unit 001, department 01 with a two-part description, and employees 10 and 9, inserted
// in that order.
class EmployeeExports : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The built templates, copied into this test's program folder.
        QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
        // TAS_STAGE_DIR names the folder of built templates; without it, stage beside the folder
        // of the test binary is used.
        if (stage.isEmpty())
            stage = QCoreApplication::applicationDirPath() + "/../stage";
        QDir(folder()).mkdir("print");
        for (const char *name : {"grbxx.xlsx", "个人基本信息.xlsx", "个人历月信息.xlsx"}) {
            QString file = QString::fromUtf8(name);
            // A missing template is a fatal failure, so the test body does not run.
            ASSERT_TRUE(QFile::copy(stage + "/print/" + file, folder() + "/print/" + file)) << name;
        }
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '第一分公司')");
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES ('01', '财务', '科', '', '', '')");
        exec(db(), "INSERT INTO grb_d (gh, dwbm, xm, sfzh, pjgz, yld, bm, Y) VALUES"
                   " ('10', '001', '张三', '110101700101123', ' 3000', ' 240', '01', 1),"
                   " ('9', '001', '李四', '110101197001011242', ' 5000', ' 400', '01', 0)");
    }
    // The workbook an export wrote into the report folder.
    std::unique_ptr<Workbook> written(const char *name)
    {
        // Opened from the file on each call, so a call after a second export reads the new output.
        return std::make_unique<Workbook>(programPath(QString::fromUtf8(kReportFolder) + "/" + QString::fromUtf8(name)));
    }
    static QString at(Worksheet *ws, int row, int column) { return ws->cell(row, column).text; }
};

TEST_P(EmployeeExports, ColumnExportWritesTheTickedColumnsInListOrder)
{
    // ' sfzh ' carries blanks around the name, and the xm title carries blanks and more than
    // twenty characters.
    exec(db(), "INSERT INTO FIELD_LIST (field_name, sm) VALUES ('gh', '工号'), (' sfzh ', '身份证号'),"
               " ('xm', '  姓名（这是一个超过二十个字的很长很长的标题）  '), ('Y', '养老个人缴费')");
    // An older output is replaced without a question.
    QDir(folder()).mkdir(QString::fromUtf8(kReportFolder));
    // An older file of the same name holding "old"; the single message below shows it was replaced
    // without a question.
    QFile old(programPath(QString::fromUtf8(kReportFolder) + "/个人信息.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    test::MessageRecorder rec;
    output w;
    test::openActive(w);
    auto *list = control<QListWidget>(w, "List1");
    // One item for each FIELD_LIST row; the second list stays hidden.
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(control<QListWidget>(w, "List2")->isVisible());
    // Ticked as 3, 1, 4, 2: the columns follow the list.
    for (int i : {2, 0, 3, 1})
        list->item(i)->setCheckState(Qt::Checked);
    control<QPushButton>(w, "Command1")->click();

    ASSERT_EQ(rec.messages().size(), 1);
    const QString path = programPath(QString::fromUtf8(kReportFolder) + "/个人信息.xlsx");
    EXPECT_EQ(rec.last().text, "文件已输出至：" + path + "   ");
    EXPECT_EQ(rec.last().title, "提示");
    auto book = written("个人信息.xlsx");
    Worksheet *ws = book->sheet("sheet1");
    ASSERT_NE(ws, nullptr);
    // Title at row 1, column 4; headers in row 3; data from row 4.
    EXPECT_EQ(at(ws, 1, 4), "职工社会保险名册");
    EXPECT_EQ(at(ws, 3, 1), "工号");
    EXPECT_EQ(at(ws, 3, 2), "身份证号");
    // The title is trimmed and cut to twenty characters: 姓名（ and the next 17 characters end at 标.
    EXPECT_EQ(at(ws, 3, 3), "姓名（这是一个超过二十个字的很长很长的标");
    EXPECT_EQ(at(ws, 3, 4), "养老个人缴费");
    // Staff number 9 before 10; texts stay texts, yes/no as true or false.
    EXPECT_EQ(at(ws, 4, 1), "9");
    // The ID stays a text cell, so no digit is lost to a number format; Y comes as a boolean cell,
    // 0 for 李四 and 1 for 张三.
    EXPECT_EQ(ws->cell(4, 2).type, CellType::Text);
    EXPECT_EQ(at(ws, 4, 2), "110101197001011242");
    EXPECT_EQ(at(ws, 4, 3), "李四");
    EXPECT_EQ(ws->cell(4, 4).type, CellType::Boolean);
    EXPECT_EQ(ws->cell(4, 4).number, 0);
    EXPECT_EQ(at(ws, 5, 1), "10");
    EXPECT_EQ(ws->cell(5, 4).number, 1);
    // Two employees, so row 6 is empty.
    EXPECT_TRUE(ws->cell(6, 1).isEmpty());

    // Nothing ticked: only the title; each employee still takes a row, writing nothing.
    for (int i = 0; i < 4; ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    // All unticked: row 1 keeps the title while the header row and the first data row stay empty.
    control<QPushButton>(w, "Command1")->click();
    book = written("个人信息.xlsx");
    ws = book->sheet("sheet1");
    EXPECT_EQ(at(ws, 1, 4), "职工社会保险名册");
    EXPECT_TRUE(ws->cell(3, 1).isEmpty());
    EXPECT_TRUE(ws->cell(4, 1).isEmpty());
}

TEST_P(EmployeeExports, ASpreadsheetProgramReadsTheColumnExport)
{
    if (!test::spreadsheetProgramInstalled())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: the check with a real spreadsheet program is skipped";
    exec(db(), "INSERT INTO FIELD_LIST (field_name, sm) VALUES ('gh', '工号'), ('sfzh', '身份证号'), ('xm', '姓名'),"
               " ('pjgz', '缴费基数')");
    test::MessageRecorder rec;
    output w;
    test::openActive(w);
    auto *list = control<QListWidget>(w, "List1");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
    control<QPushButton>(w, "Command1")->click();
    QString error;
    // error gets the reason when no rows come back, and the ASSERT below prints it.
    QStringList csv = test::spreadsheetCsvRows(programPath(QString::fromUtf8(kReportFolder) + "/个人信息.xlsx"), folder(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    // The identity numbers keep every digit; the staff numbers come in numeric order.
    EXPECT_EQ(csv.value(0), R"(,,,"职工社会保险名册")");
    EXPECT_EQ(csv.value(2), R"("工号","身份证号","姓名","缴费基数")");
    EXPECT_EQ(csv.value(3), R"("9","110101197001011242","李四"," 5000")");
    EXPECT_EQ(csv.value(4), R"("10","110101700101123","张三"," 3000")");
}

TEST_P(EmployeeExports, ColumnExportRefusesANameThatIsNoEmployeeColumn)
{
    // The second name is no employee column: the export refuses the list with one exclamation
    // notice naming it and writes no file.
    exec(db(), "INSERT INTO FIELD_LIST (field_name, sm) VALUES ('xm', '姓名'), ('xm FROM DWB --', '坏')");
    test::MessageRecorder rec;
    output w;
    test::openActive(w);
    auto *list = control<QListWidget>(w, "List1");
    list->item(0)->setCheckState(Qt::Checked);
    list->item(1)->setCheckState(Qt::Checked);
    control<QPushButton>(w, "Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(rec.last().text.contains("xm FROM DW")) << rec.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(programPath(QString::fromUtf8(kReportFolder) + "/个人信息.xlsx")));
}

TEST_P(EmployeeExports, EmployeeQueryExportsTheRowsShown)
{
    test::MessageRecorder rec;
    query_gr w;
    test::openActive(w);
    // The query over both employees must leave the export button enabled.
    control<QPushButton>(w, "Command1")->click(); // both employees
    ASSERT_TRUE(control<QPushButton>(w, "Command2")->isEnabled());
    // Typed after the query: the export must take the rows shown, not rerun the query with the new
    // criterion.
    typeAndEnter(w, "Text1(0)", "10");              // changed after the query
    rec.clear();
    control<QPushButton>(w, "Command2")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    const QString path = programPath(QString::fromUtf8(kReportFolder) + "/个人基本信息.xlsx");
    EXPECT_EQ(rec.last().text, "文件已输出至：" + path + "   ");
    // fi_name gives back the path written.
    EXPECT_EQ(w.fi_name(), path);

    auto book = written("个人基本信息.xlsx");
    Worksheet *ws = book->sheet("sheet1");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(at(ws, 1, 4), "职工社会保险名册");
    const char *headers[] = {"单位号", "单位名称", "工号", "姓名", " 身份证号 ", " 参加工作年月", "92年工龄",
                             " 缴费基数 ", "养老个人", "养老记帐", " 医疗个人", " 失业个人", " 部门说明"};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(at(ws, 3, c + 1), QString::fromUtf8(headers[c])) << c;
    // Both employees shown, not the one the criterion typed afterwards would select.
    EXPECT_EQ(at(ws, 4, 3), "9");
    EXPECT_EQ(at(ws, 5, 3), "10");
    EXPECT_EQ(at(ws, 5, 5), "110101700101123");
    EXPECT_EQ(at(ws, 5, 8), " 3000");
    // The description joins BMsm1 and bmsm2 of department 01: 财务 and 科 give 财务科.
    EXPECT_EQ(at(ws, 5, 13), "财务科");
    EXPECT_TRUE(ws->cell(6, 3).isEmpty());
}

TEST_P(EmployeeExports, MonthlyExportPutsTheIdentityNumberSixth)
{
    // One monthly row with text amounts, an adjustment 'x' that is no number, and yl, el, sy with
    // leading blanks.
    exec(db(), "INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, sfzh, dwyl, tz_yb, yl, dwel, tz_el, el, dwsy, tz_sy, sy,"
               " dwgjj, grgjj, bz, bgny) VALUES ('001', '第一分公司', '10', '张三', '110101700101123', '120.5', '0.5',"
               " ' 24', '60', 'x', ' 6', '5', '1', ' 3', '100', '90', '备注', '202601')");
    test::MessageRecorder rec;
    qy_grbfz w;
    test::openActive(w);
    control<QPushButton>(w, "Command1")->click();
    control<QPushButton>(w, "Command2")->click();
    // Two messages: the query's and the export's.
    ASSERT_EQ(rec.messages().size(), 2);
    auto book = written("个人历月信息.xlsx");
    Worksheet *ws = book->sheet("sheet1");
    ASSERT_NE(ws, nullptr);
    const char *headers[] = {"单位号", "单位名称", "年月", "工号", "姓名", "身份证号", "单位养老", "个人养老",
                             "单位医疗", "个人医疗", "单位失业", "个人失业", "单位公积金", "个人公积金", "备注"};
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(at(ws, 3, c + 1), QString::fromUtf8(headers[c])) << c;
    // nullptr marks columns 7, 9 and 11, which are checked below as numbers.
    const char *row[] = {"001", "第一分公司", "202601", "10", "张三", "110101700101123", nullptr, " 24",
                         nullptr, " 6", nullptr, " 3", "100", "90", "备注"};
    for (int c = 0; c < 15; ++c) {
        if (row[c]) {
            EXPECT_EQ(at(ws, 4, c + 1), QString::fromUtf8(row[c])) << c;
        }
    }
    // Each unit share comes as a number, amount plus adjustment: 120.5 + 0.5 = 121, 60 with the
    // adjustment 'x' stays 60, 5 + 1 = 6.
    const std::pair<int, double> shares[] = {{7, 121}, {9, 60}, {11, 6}};
    for (auto [column, amount] : shares) {
        EXPECT_EQ(ws->cell(4, column).type, CellType::Number) << column;
        EXPECT_DOUBLE_EQ(ws->cell(4, column).number, amount) << column;
    }
}

namespace {

// The month-by-month query noting, as the export starts to write its rows, whether its
// progress window is there and has drawn its text.
class ProgressProbe : public qy_grbfz
{
public:
    // Set by the test only around the export click, so paints made by the query do not count.
    std::optional<test::PaintRecorder> paints;
    // mutable because fill is const; both stay nullopt if fill never runs, which fails the
    // comparisons.
    mutable std::optional<bool> shownAtFirstRow, drawnAtFirstRow;

protected:
    // Called as the export writes its rows: the state is noted before the real fill writes the
    // first one.
    void fill(Worksheet &ws, const PackedRows &rs) const override
    {
        // The progress window is found by its object name; its QLabel child holds the text that
        // must already be drawn.
        auto *indicator = findChild<QProgressDialog *>(QStringLiteral("busyProgress"));
        QLabel *text = indicator ? indicator->findChild<QLabel *>() : nullptr;
        shownAtFirstRow = indicator && indicator->isVisible();
        drawnAtFirstRow = text && paints && paints->painted(text);
        qy_grbfz::fill(ws, rs);
    }
};

} // namespace

// "输出查询结果" of many rows runs for seconds without coming back to draw: its progress
// window is shown and drawn before the first row is written. A few rows show none.
TEST_P(EmployeeExports, ALargeExportDrawsItsProgressWindowBeforeTheFirstRow)
{
    const struct {
        int rows;
        bool progress;
    } cases[] = {{1, false}, {33334, true}}; // 15 cells a row: the second writes 500,010
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        // Emptied each round so the table holds exactly the rows of that case.
        exec(db(), "DELETE FROM grb_fz_view_bak");
        // A recursive CTE counts 1 to N and inserts one row for each, the count as staff number.
        exec(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                  " INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, dwyl, yl, bgny)"
                                  " SELECT '001', '第一分公司', CAST(i AS TEXT), '张三', '120.5', ' 24', '202601' FROM n")
                       .arg(c.rows));
        test::MessageRecorder rec;
        ProgressProbe w;
        test::openActive(w);
        control<QPushButton>(w, "Command1")->click();
        // Recording starts after the query and stops right after the export.
        w.paints.emplace();
        control<QPushButton>(w, "Command2")->click();
        w.paints.reset();
        EXPECT_TRUE(rec.last().text.startsWith("文件已输出至：")) << rec.last().text.toStdString();
        EXPECT_EQ(w.shownAtFirstRow, std::optional<bool>(c.progress));
        EXPECT_EQ(w.drawnAtFirstRow, std::optional<bool>(c.progress));
        // After the export no progress window is left as a child.
        EXPECT_EQ(w.findChild<QProgressDialog *>(QStringLiteral("busyProgress")), nullptr);
    }
}

// Three fields ticked by Space are input: Escape asks before throwing
// them away (No keeps them), and closes on Yes.
TEST_P(EmployeeExports, FieldsTickedByKeysAreInputThatEscapeAsksAbout)
{
    using tas::test::press;
    exec(db(), "INSERT INTO FIELD_LIST (field_name, sm) VALUES ('gh', '工号'), ('sfzh', '身份证号'), ('xm', '姓名')");
    output w;
    tas::test::openActive(w);
    tas::test::MessageRecorder rec;
    auto *list = control<QListWidget>(w, "List1");
    ASSERT_GE(list->count(), 3);
    // The list takes the focus; each row is made current and ticked with Space.
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i) {
        list->setCurrentRow(i);
        press(Qt::Key_Space);
    }
    const auto ticked = [list] {
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->item(i)->checkState() == Qt::Checked;
        return n;
    };
    EXPECT_EQ(ticked(), 3);
    rec.answer(MsgAnswer::No);
    press(Qt::Key_Escape);
    // Escape with the answer No: one discard question, the window stays and all three ticks are
    // kept.
    EXPECT_EQ(rec.texts(), QStringList({"放弃已输入的内容吗？"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ticked(), 3);
    press(Qt::Key_Escape); // Yes
    EXPECT_FALSE(w.isVisible());
}

TAS_BOTH_ENGINES(EmployeeExports);
