// Keyboard use of the monthly windows, each opened through the window seam as the menu
// opens it: Tab and Shift+Tab reach every control and one Tab leaves a grid; every
// Enter chain that ends on a button goes on with Enter on that button.
#include "app/registration.h"
#include "keyboard_walk.h"

using namespace tas;
using namespace tas::test;

namespace {

// Employee 7 of unit 001 is looked up where a chain needs a person. The change entry
// ends on the exit button while the person's change types are not offered yet. Not
// here: bg_dele (its chain stops with a message for a person without changes this
// month), the annual list (a grid) and the windows that open on a button.
const EnterChain kChains[] = {
    {"ylgrbg", {{"Textdwbm", "001"}, {"Text1", "7"}}, "c(8)", nullptr},
    {"ryadd",
     {{"Text1(1)", "7"}, {"Text1(2)"}, {"Text1(3)"}, {"Text1(4)"}, {"Text1(5)"}, {"T_pjgz_gjj"}},
     "Command1",
     nullptr},
    {"jstz",
     {{"Textdwbm", "001"}, {"Text1", "7"}, {"newjs"}, {"newjsgjj"}, {"bjdwyl"}, {"bjdwel"}, {"bjdwsy"}, {"bjgryl"},
      {"bjgrel"}, {"bjgrsy"}},
     "Command1",
     nullptr},
    {"bjb",
     {{"Textdwbm", "001"}, {"Text1(1)", "7"}, {"Text1(2)"}, {"Text1(3)"}, {"Text1(4)"}, {"Text1(5)"}, {"Text1(6)"},
      {"Text1(7)"}, {"Text1(8)"}, {"Text1(9)"}, {"Text1(10)"}, {"Text1(11)"}, {"Text1(12)"}, {"Text1(13)"}},
     "Command1",
     nullptr},
    {"gjj", {{"Textdwbm", "001"}, {"Text1", "7"}, {"dwgjj"}, {"grgjj"}}, "Command1", nullptr},
    {"query", {{"Textdwbm", "001"}}, "Command2", nullptr},
};

const TabForm kForms[] = {{"ylgrbg"}, {"ryadd"}, {"jstz"}, {"bjb"}, {"bg_dele"}, {"gjj"}, {"bgtj"}, {"query"}, {"xtcs"}, {"ndqs"}};

} // namespace

class MonthlyKeyboard : public KeyboardTest
{
protected:
    void registerWindows() override { registerMonthlyWindows(); }
};

TEST_P(MonthlyKeyboard, EnterOnTheButtonThatEndsAChainPressesIt)
{
    for (const EnterChain &chain : kChains)
        expectEnterChainPressesTheButton(chain);
}

TEST_P(MonthlyKeyboard, TabAndShiftTabReachEveryControlAndLeaveGrids)
{
    for (const TabForm &form : kForms)
        expectTabWalkReachesEverything(form);
}

// Shift+Tab goes back to the control before, as the window shows them.
TEST_P(MonthlyKeyboard, ShiftTabGoesBackToTheControlBefore)
{
    struct Back {
        const char *form, *from, *to;
    };
    for (const Back &b : {Back{"bjb", "Text1(1)", "Textdwbm"}, Back{"ylgrbg", "Text1", "Textdwbm"}}) {
        SCOPED_TRACE(b.form);
        MessageRecorder rec;
        throughTheSeam(b.form, [&](TasDialog *w) {
            QWidget *from = control(*w, QString::fromLatin1(b.from));
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(focusName(), QLatin1String(b.to));
        });
    }
}

TAS_BOTH_ENGINES(MonthlyKeyboard);

