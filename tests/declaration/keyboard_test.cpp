// Keyboard use of the declaration windows, each opened through the window seam as the
// menu opens it: Tab and Shift+Tab reach every control and one Tab leaves a grid.
#include "app/registration.h"
#include "keyboard_walk.h"

#include <QLabel>

using namespace tas;
using namespace tas::test;

namespace {

// The declaration windows open on a button and have no Enter chains.
const TabForm kForms[] = {{"sb"}, {"sb_el"}, {"query_sb"}, {"query_el"}};

} // namespace

class DeclarationKeyboard : public KeyboardTest
{
protected:
    void registerWindows() override { registerDeclarationWindows(); }
};

TEST_P(DeclarationKeyboard, TabAndShiftTabReachEveryControlAndLeaveGrids)
{
    for (const TabForm &form : kForms)
        expectTabWalkReachesEverything(form);
}

// The history viewers: Tab reaches the archived month, and the arrow and Page keys
// step through the months.
TEST_P(DeclarationKeyboard, TheArchivedMonthIsChosenByKeyboard)
{
    exec(db(), "INSERT INTO SBBBAK (a1, a2, ny) VALUES ('500', '0', '200312'), ('400', '0', '200311')");
    for (const char *form : {"query_sb", "query_el"}) {
        SCOPED_TRACE(form);
        MessageRecorder rec;
        throughTheSeam(form, [&](TasDialog *w) {
            auto *month = control<QLabel>(*w, "ny");
            EXPECT_EQ(month->text(), "2003年11月");
            const qsizetype stops = tabStops(w).size();
            for (qsizetype i = 0; i < stops && focusName() != "HS"; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(focusName(), "HS");
            QWidget *hs = QApplication::focusWidget();
            QTest::keyClick(hs, Qt::Key_Right);
            EXPECT_EQ(month->text(), "2003年12月");
            QTest::keyClick(hs, Qt::Key_PageUp);
            EXPECT_EQ(month->text(), "2003年11月");
            QTest::keyClick(hs, Qt::Key_PageDown);
            EXPECT_EQ(month->text(), "2003年12月");
            QTest::keyClick(hs, Qt::Key_Up);
            EXPECT_EQ(month->text(), "2003年11月");
            QTest::keyClick(hs, Qt::Key_End);
            EXPECT_EQ(month->text(), "2003年12月");
            QTest::keyClick(hs, Qt::Key_Left);
            EXPECT_EQ(month->text(), "2003年11月");
        });
    }
}

TAS_BOTH_ENGINES(DeclarationKeyboard);
