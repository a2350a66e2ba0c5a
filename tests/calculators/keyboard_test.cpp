// Keyboard use of the calculator windows, each opened through the window seam as the
// menu opens it: Tab and Shift+Tab reach every control and one Tab leaves a grid. Their
// Enter chains end in a computation, not on a button (the back-payment calculator's
// with "基数已输入完成！" on the last base, the result on the next tab); the window tests
// walk them.
#include "app/registration.h"
#include "keyboard_walk.h"

#include <QImage>
#include <QPixmap>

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

// The arrow keys move between the rate options and choose the one they reach.
TEST_P(CalculatorKeyboard, ArrowKeysMoveBetweenTheRateOptions)
{
    MessageRecorder rec;
    throughTheSeam("lljsq", [&](TasDialog *w) {
        auto *first = control<QRadioButton>(*w, "Option1(0)");
        auto *second = control<QRadioButton>(*w, "Option1(1)");
        // None is chosen when the window opens.
        first->setFocus(Qt::TabFocusReason);
        for (auto [key, to] : {std::pair{Qt::Key_Right, second}, std::pair{Qt::Key_Left, first},
                               std::pair{Qt::Key_Down, second}, std::pair{Qt::Key_Down, first},
                               std::pair{Qt::Key_Up, second}}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(QApplication::focusWidget(), to) << key;
            EXPECT_TRUE(to->isChecked()) << key;
        }
    });
}

// A base box of a year the ranges do not cover is disabled and looks it: it is drawn
// in another colour than an open one.
TEST_P(CalculatorKeyboard, ClosedBaseBoxesLookClosed)
{
    MessageRecorder rec;
    throughTheSeam("bjjsq", [&](TasDialog *w) {
        auto *open = control<QLineEdit>(*w, "Text9(3)");
        auto *closed = control<QLineEdit>(*w, "Text9(12)");
        ASSERT_TRUE(open->isEnabled());
        ASSERT_FALSE(closed->isEnabled());
        auto middle = [](QWidget *b) {
            const QImage image = b->grab().toImage();
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        EXPECT_NE(middle(open), middle(closed));
    });
}

TAS_BOTH_ENGINES(CalculatorKeyboard);
