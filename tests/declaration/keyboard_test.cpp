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

// The history viewers: Tab reaches the archived month, and the arrow, Page and End
// keys step through the months.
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
            for (auto [key, shown] : {std::pair{Qt::Key_Right, "2003年12月"}, std::pair{Qt::Key_PageUp, "2003年11月"},
                                      std::pair{Qt::Key_PageDown, "2003年12月"}, std::pair{Qt::Key_Up, "2003年11月"},
                                      std::pair{Qt::Key_End, "2003年12月"}, std::pair{Qt::Key_Left, "2003年11月"}}) {
                QTest::keyClick(hs, key);
                EXPECT_EQ(month->text(), QString::fromUtf8(shown)) << key;
            }
        });
    }
}

TAS_BOTH_ENGINES(DeclarationKeyboard);
