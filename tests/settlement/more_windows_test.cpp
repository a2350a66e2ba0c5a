// The comparison, the settlement history and the exports of the settlement windows.
#include "code_window_driver.h"
#include "settlement/apportionment.h"
#include "settlement/windows/DWJE.h"
#include "settlement/windows/SBBMX_CX.h"
#include "settlement/windows/ZH_MX.h"
#include "settlement/windows/sb_mx.h"
#include "settlement/windows/zhdb.h"
#include "ui/data_grid.h"
#include "workbook/workbook.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace tas;
using namespace tas::test;

namespace {

// The staged templates copied into the program folder, and the report folder.
void templates(const QString &folder, std::initializer_list<const char *> names)
{
    // TAS_STAGE_DIR chooses where the staged templates are; without it they are looked for in
    // ../stage beside the test executable.
    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + "/../stage";
    // print receives the templates; 社会保险报表打印 must exist because ExportWindows::output opens the
    // exported workbooks from it.
    QDir(folder).mkdir("print");
    QDir(folder).mkdir("社会保险报表打印");
    for (const char *n : names)
        QFile::copy(stage + "/print/" + QString::fromUtf8(n), folder + "/print/" + QString::fromUtf8(n));
}

void units(const QSqlDatabase &db)
{
    // Installation dated 2026-03-15, current period 202603, and two units: 001 一分厂 and 002 机关.
    reference::seedInstallation(db, QDate(2026, 3, 15));
    exec(db, "UPDATE CSB SET Val = '202603' WHERE cs = 'ny'");
    exec(db, "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '一分厂'), ('002', '机关')");
}

// Text of the named line edit in window w.
QString box(QWidget &w, const char *name) { return control<QLineEdit>(w, name)->text(); }

} // namespace

// Settlement rows in sbbmx for both units, but no declaration row in sbb for the month.
class ZhdbNoDeclaration : public WindowTest<zhdb>
{
protected:
    void seed() override
    {
        units(db());
        exec(db(), "INSERT INTO sbbmx (dwbm, ylhj, elhj, syhj) VALUES ('001', 100.5, 1, 2), ('002', 200.25, 0, 0)");
    }
};

TEST_P(ZhdbNoDeclaration, SaysUndeclaredAndShowsTheSettlementTotals)
{
    // The window reports "未申报" with no icon and leaves the declared pension empty. The settled
    // pension is the units' sum, 100.5 + 200.25 = 300.75, and the medical is 1 + 0 = 1.
    ASSERT_EQ(rec.texts(), QStringList{"未申报"});
    EXPECT_EQ(rec.last().icon, MsgIcon::None);
    EXPECT_EQ(box(*w, "qvr_yl"), "");
    EXPECT_EQ(box(*w, "my_yl"), "300.75");
    EXPECT_EQ(box(*w, "my_el"), "1");
    EXPECT_EQ(focusName(), "Command1");
}

// The comparison is opened from the settlement window: its "未申报", shown while it
// loads, stands centred over the settlement window with its whole title, not at the
// corner of the screen.
TEST_P(ZhdbNoDeclaration, TheUndeclaredBoxStandsOverTheOpenerWithItsWholeTitle)
{
    // The fixture's window is hidden and a separate opener is shown at a known place, so the box's
    // position can only come from the opener.
    w->hide();
    QWidget opener;
    opener.setGeometry(200, 150, 500, 360);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    QRect shown;
    QString title;
    int titleWidth = 0;
    zhdb opened;
    // The real message box is captured while a fresh zhdb loads, recording where it stands and how
    // wide its title is.
    onTheRealBox([&] { opened.load(); },
                 [&](QMessageBox &box) {
                     shown = box.frameGeometry();
                     title = box.windowTitle();
                     titleWidth = box.fontMetrics().horizontalAdvance(title);
                 });
    EXPECT_EQ(title, QString::fromUtf8(TAS_PROGRAM_TITLE));
    // Centres may differ by at most 4 pixels in x plus y together, which leaves room for frame
    // rounding.
    EXPECT_LE((shown.center() - opener.frameGeometry().center()).manhattanLength(), 4)
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    // 60 pixels beyond the title's text width leaves room for the frame buttons, so the title is
    // not cut off.
    EXPECT_GT(shown.width(), titleWidth + 60);
}

TAS_BOTH_ENGINES(ZhdbNoDeclaration);

// Only a declaration row for 202603, with no settlement rows at all.
class ZhdbNoSettlement : public WindowTest<zhdb>
{
protected:
    void seed() override
    {
        units(db());
        exec(db(), "INSERT INTO sbb (ny, a8, a6, a16, jbeldw, fjeldw, qtyjel, sum_gr) VALUES"
                   " ('202603', '500.5', '80', '20', '90.5', '45.1', '0', '81.3')");
    }
};

TEST_P(ZhdbNoSettlement, ShowsTheDeclarationWithoutAMessage)
{
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(box(*w, "qvr_yl"), "500.5");
    EXPECT_EQ(box(*w, "gryl"), "80");
    // 216.9 equals jbeldw + fjeldw + qtyjel + sum_gr = 90.5 + 45.1 + 0 + 81.3.
    EXPECT_EQ(box(*w, "qvr_el"), "216.9");
    EXPECT_EQ(box(*w, "qvr_sy"), "20");
    // No settlement rows, so the settled pension box stays empty.
    EXPECT_EQ(box(*w, "my_yl"), "");
}

TAS_BOTH_ENGINES(ZhdbNoSettlement);

// Three history rows: two months for unit 001 and one for unit 002.
class SbbmxCxWindow : public WindowTest<SBBMX_CX>
{
protected:
    void seed() override
    {
        units(db());
        exec(db(), "INSERT INTO SBBMXBAK (dwbm, bgny, ylhj) VALUES ('001', '202601', 1), ('001', '202602', 2),"
                   " ('002', '202601', 3)");
    }
};

TEST_P(SbbmxCxWindow, QueriesByCodeOrByName)
{
    EXPECT_EQ(focusName(), "Textdwmc");
    control<QPushButton>(*w, "Command1")->click();
    // A query with no criteria finds all three rows; the trailing spaces are part of the messages
    // as shown.
    EXPECT_EQ(rec.texts(), (QStringList{"历史单位明细帐查询（不含当月） ", "共找到符合条件的数据3 条     "}));
    // Entering the code fills in the unit name and moves focus to the query button.
    typeAndEnter(*w, "Textdwbm", "001");
    EXPECT_EQ(box(*w, "Textdwmc"), "一分厂");
    EXPECT_EQ(focusName(), "Command1");
    rec.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rec.texts().last(), "共找到符合条件的数据2 条     ");
    // Row 1 of the grid is unit 001's second month, 202602.
    EXPECT_EQ(control<DataGrid>(*w, "DataGrid1")->value(1, 2).toString(), "202602");
    EXPECT_EQ(focusName(), "Check1");
    control<QCheckBox>(*w, "Check1")->click();
    // With Check1 toggled, the name text 机 alone finds unit 002's single row.
    control<QLineEdit>(*w, "Textdwmc")->setText("机");
    rec.clear();
    control<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(rec.texts().last(), "共找到符合条件的数据1 条     ");
}

TAS_BOTH_ENGINES(SbbmxCxWindow);

// One employee in unit 001 with rates and an apportionment rebuilt for 202603. The three export
// templates are copied in before any window opens.
class ExportWindows : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        units(db());
        exec(db(), "INSERT INTO grb_d (gh, xm, pjgz, yld, eld, SYD, bybz, dwbm) VALUES"
                   " ('1', '张三', '234.5', '18.8', '4.7', '1.2', '1', '001')");
        settlement::rebuildApportionment(db(), "202603");
        templates(folder(), {"单位表1.xlsx", "单位表3.xlsx", "四金分解表.xlsx"});
    }
    std::unique_ptr<Workbook> output(const char *name)
    {
        return std::make_unique<Workbook>(folder() + "/社会保险报表打印/" + QString::fromUtf8(name));
    }
    MessageRecorder rec;
};

TEST_P(ExportWindows, ApportionmentPrepaidAndFourFundWorkbooks)
{
    {
        ZH_MX w;
        openActive(w);
        control<QPushButton>(w, "Command2")->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.last().text.startsWith("文件已输出至：")) << rec.last().text.toStdString();
        EXPECT_EQ(focusName(), "Command3");
        EXPECT_EQ(control<QLabel>(w, "SHOWDW")->text(), "数据导出，单位分解差异合计表 ：001一分厂");
        // C2 of the exported sheet shows the period 202603 written as 2026年03月.
        EXPECT_EQ(output("单位表3.xlsx")->sheet("单位个人分解表")->cell("C2").text, "2026年03月");
    }
    rec.clear();
    {
        exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc) VALUES ('001', '100', '50', '30.5', '10')");
        DWJE w;
        openActive(w);
        control<QPushButton>(w, "Command2")->click();
        auto book = output("单位表1.xlsx");
        const Worksheet &s = *book->sheet("sheet1");
        EXPECT_EQ(s.cell("B1").text, "单位预存帐户");
        EXPECT_EQ(s.cell("A4").text, "001");
        // 109.5 = 100 + 50 − 30.5 − 10, the seeded syjy, byxz, byzc and qtzc.
        EXPECT_EQ(s.cell("H4").number, 109.5);
    }
    rec.clear();
    {
        sb_mx w;
        openActive(w);
        // Answering No to the direct-print question keeps the export to a written workbook.
        rec.answer(MsgAnswer::No);
        control<QPushButton>(w, "Command6")->click();
        ASSERT_EQ(rec.messages().size(), 2);
        EXPECT_EQ(rec.messages()[0].text, "需要直接打印吗？");
        EXPECT_EQ(rec.messages()[0].title, "打印提示");
        auto book = output("四金分解表.xlsx");
        const Worksheet &s = *book->sheet("sheet1");
        EXPECT_EQ(s.cell("B5").text, "001");
        EXPECT_EQ(s.cell("A8").text, "1");
        EXPECT_EQ(s.cell("A9").text, "合计");
        // The form appears twice on the sheet, so 合计 closes both the first copy at row 9 and the
        // second at row 23.
        EXPECT_EQ(s.cell("A23").text, "合计"); // the second copy of the short form
    }
}

// The apportionment export with 3,000 extra persons must not repaint its progress label for each
// person.
TEST_P(ExportWindows, TheApportionmentProgressIsRepaintedAFewTimesASecondNotForEveryPerson)
{
    // 3,000 persons whose charged shares differ: the differences sheet lists each.
    exec(db(), "INSERT INTO grb_fz (dwbm, dwmc, gh, xm, bgny, dwyl, SB_DWYL, dwel, SB_DWEL, dwsy, SB_DWSY)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
               " SELECT '001', '一分厂', CAST(1000 + i AS TEXT), '某人', '202603', '1.5', '1.499', '1', '1', '1', '1'"
               " FROM n");
    ZH_MX w;
    openActive(w);
    auto *label = control<QLabel>(w, "SHOWDW");
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // A bool adds 1 only for paint events; returning false lets the label still paint.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    label->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    control<QPushButton>(w, "Command2")->click();
    const qint64 ms = clock.elapsed();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith("文件已输出至：")) << rec.last().text.toStdString();
    // Allows 3 paints plus one per 100 ms, about ten a second. For example, a 2,000 ms export may
    // repaint at most 23 times.
    EXPECT_LE(counter.paints, 3 + ms / 100) << ms << " ms";
    EXPECT_EQ(label->text(), "数据导出，单位分解差异合计表 ：001一分厂");
    auto book = output("单位表3.xlsx");
    const Worksheet &diffs = *book->sheet("个人分解差异表");
    // The fixture's own person differs too and comes first.
    EXPECT_EQ(diffs.cell(4 + 3000, 3).text, "4000");
    EXPECT_TRUE(diffs.cell(4 + 3001, 3).isEmpty());
}

TAS_BOTH_ENGINES(ExportWindows);
