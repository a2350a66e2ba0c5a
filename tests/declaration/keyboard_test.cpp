// Keyboard use of the declaration windows, each opened through the window seam as the
// menu opens it: Tab and Shift+Tab reach every control and one Tab leaves a grid.
#include "app/registration.h"
#include "keyboard_walk.h"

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

TAS_BOTH_ENGINES(DeclarationKeyboard);
