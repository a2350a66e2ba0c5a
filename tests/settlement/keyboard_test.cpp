// Every control of the settlement windows is reachable by Tab and Shift+Tab, and one
// Tab leaves a grid.
#include "code_window_driver.h"
#include "app/registration.h"
#include "keyboard_walk.h"
#include "ui/data_grid.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"

#include <QLabel>
#include <QPushButton>

using namespace tas;
using namespace tas::test;

class SettlementKeyboard : public InstallationTest
{
protected:
    void more() override
    {
        exec(db(), "UPDATE CSB SET Val = '202603' WHERE cs = 'ny'");
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '一分厂')");
        exec(db(), "INSERT INTO grb_d (gh, xm, pjgz, bybz, dwbm) VALUES ('1', '张三', '234.5', '1', '001')");
        settlement::rebuildApportionment(db(), "202603");
        settlement::generateSettlements(db(), settlement::readSettlementParameters(db()));
        exec(db(), "INSERT INTO SBBMXBAK (dwbm, bgny) VALUES ('001', '202602')");
        registerSettlementWindows();
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

TEST_P(SettlementKeyboard, TabReachesEveryControlAndLeavesGrids)
{
    struct Form { const char *form; const char *panel; };
    for (const Form form : {Form{"ZH_MX", nullptr}, Form{"DWJE", "Command5"}, Form{"sb_mx", nullptr},
                            Form{"zhdb", nullptr}, Form{"SBBMX_CX", "Command1"}}) {
        SCOPED_TRACE(form.form);
        MessageRecorder rec;
        WindowRecorder windows([&](TasDialog *w) {
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            if (form.panel)
                control<QPushButton>(*w, QString::fromLatin1(form.panel))->click();
            for (bool backwards : {false, true}) {
                EXPECT_GE(reachable(w).size(), 2);
                expectTabReachesEveryControl(w, backwards);
            }
            expectOneTabLeavesGrids(w);
            expectShiftTabFromTheFirstBoxKeepsTheWindow(w);
            w->hide();
            return 0;
        });
        showWindow(QString::fromLatin1(form.form));
        EXPECT_EQ(windows.opened(), QStringList{QString::fromLatin1(form.form)});
    }
}

// The apportionment grid by keyboard: entering it puts the cursor in the adjustment
// column of the current row, a key typed in a read-only column never moves the current
// row, the totals frame stays put when the recalculation mark appears, and the rebuild
// shows the rebuilt totals at once.
TEST_P(SettlementKeyboard, TheApportionmentGridTakesTypedTextOnlyInTheAdjustmentColumn)
{
    exec(db(), "INSERT INTO grb_d (gh, xm, pjgz, bybz, dwbm) VALUES ('2', '李四', '900', '1', '001')");
    settlement::rebuildApportionment(db(), "202603");
    MessageRecorder rec;
    throughTheSeam("ZH_MX", [&](TasDialog *w) {
        auto *grid = control<DataGrid>(*w, "DataGrid1");
        auto cell = [grid] { return std::pair{grid->currentIndex().row(), grid->currentIndex().column()}; };
        EXPECT_EQ(focusName(), "DataGrid1");
        EXPECT_EQ(cell(), std::pair(0, 7));
        // Back to the staff number column, where typing 2 once jumped to employee 2.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(grid, Qt::Key_Left);
        EXPECT_EQ(cell(), std::pair(0, 2));
        QTest::keyClick(grid, Qt::Key_2);
        EXPECT_EQ(cell(), std::pair(0, 2));
        EXPECT_EQ(QApplication::focusWidget(), grid);
        // Leaving and entering again by keyboard comes back to the adjustment column.
        QTest::keyClick(grid, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), grid);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(cell(), std::pair(0, 7));

        auto *totals = control<QWidget>(*w, "Frame1");
        const QRect before = totals->geometry();
        QTest::keyClick(grid, Qt::Key_0);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, ".5");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(control<QLabel>(*w, "j1")->isVisible());
        EXPECT_EQ(totals->geometry(), before);
        EXPECT_NE(control<QLabel>(*w, "yl2")->text(), control<QLabel>(*w, "yl1")->text());

        auto *rebuild = control<QPushButton>(*w, "Command1");
        rebuild->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rebuild, Qt::Key_Return);
        EXPECT_EQ(rec.texts().last(), "计算已完成！");
        EXPECT_EQ(control<QLabel>(*w, "yl2")->text(), control<QLabel>(*w, "yl1")->text());
        EXPECT_NE(control<QLabel>(*w, "yl1")->text(), "0");
    });
}

// The prepaid account window with its grid hidden keeps its title and frame at the top.
TEST_P(SettlementKeyboard, ThePrepaidAccountFrameStandsUnderItsTitle)
{
    MessageRecorder rec;
    throughTheSeam("DWJE", [&](TasDialog *w) {
        auto *title = control<QWidget>(*w, "Label7");
        auto *frame = control<QWidget>(*w, "Frame2");
        ASSERT_FALSE(control<QWidget>(*w, "Frame1")->isVisible());
        const int line = title->sizeHint().height();
        EXPECT_LT(title->height(), 2 * line);
        EXPECT_LT(frame->geometry().top(), 3 * line);
        EXPECT_LT(frame->height(), frame->sizeHint().height() + line);
    });
}

TAS_BOTH_ENGINES(SettlementKeyboard);
