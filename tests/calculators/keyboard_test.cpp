// Keyboard use of the calculator windows, each opened through the window seam as the
// menu opens it: Tab and Shift+Tab reach every control and one Tab leaves a grid. Their
// Enter chains end in a computation, not on a button (the back-payment calculator's
// with "基数已输入完成！" on the last base, the result on the next tab); the window tests
// walk them.
#include "app/registration.h"
#include "keyboard_walk.h"

using namespace tas;
using namespace tas::test;

namespace {

// The back-payment calculator enables the yearly bases of the years its three ranges
// cover when the focus leaves the last range box: the ranges cover every year.
const TabForm kForms[] = {{"bjjsq",
                           nullptr,
                           nullptr,
                           {{"TextYL(0)", "199301"}, {"TextYL(1)", "200312"}, {"TextEL(0)", "199301"},
                            {"TextEL(1)", "200312"}, {"TextSY(0)", "199301"}, {"TextSY(1)", "200312"}}},
                          {"lljsq"},
                          {"yljjsq"},
                          {"jgylj"}};

} // namespace

class CalculatorKeyboard : public KeyboardTest
{
protected:
    void registerWindows() override { registerCalculatorWindows(); }
};

TEST_P(CalculatorKeyboard, TabAndShiftTabReachEveryControlAndLeaveGrids)
{
    for (const TabForm &form : kForms)
        expectTabWalkReachesEverything(form);
}

TAS_BOTH_ENGINES(CalculatorKeyboard);
