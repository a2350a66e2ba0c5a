// The tip window of the employee query: its text, and that only a double click on
// its free area or on its closing hint closes it.
#include "recorders.h"
#include "shell/windows/frmTip.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TipWindow, TextCaptionAndReloadOnEveryShowing)
{
    tas::frmTip tip;
    EXPECT_EQ(tip.windowTitle(), QStringLiteral("I can help you!"));
    auto *text = tip.findChild<QLabel *>(QStringLiteral("lblTipText"));
    ASSERT_NE(text, nullptr);
    const QString expected = QStringLiteral(
        "本查询中的不同选项均可单选或复选，姓名查询为模糊查询，输入被查者姓名中任意一个字即可，出生年月可输入2位数字，"
        "或4位数字，2位代表年份，如 70，代表70年，4位代表年月，如7001，代表70年1月,按部门查询,可在部门列表框中打钩,"
        "查询结果可输出至Excel电子表格中");
    tas::test::WindowRecorder windows;
    tas::showWindow(&tip);
    EXPECT_EQ(text->text(), expected);
    text->setText(QStringLiteral("x"));
    tas::showWindow(&tip);
    EXPECT_EQ(text->text(), expected);
    EXPECT_EQ(text->font().pointSize(), 12);
    EXPECT_EQ(tip.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("帮助..."));
    EXPECT_EQ(tip.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("双击鼠标退出"));
}

// Where the user clicks, and whether a double click there closes the window.
struct ClickCase {
    const char *target; // object name, or "" for the window's free area
    bool closes;
};

TEST(TipWindow, OnlyADoubleClickOnTheFreeAreaOrTheHintCloses)
{
    const ClickCase cases[] = {
        {"", true}, {"Label2", true}, {"Label1", false}, {"lblTipText", false}, {"Picture1", false},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.target);
        tas::frmTip tip;
        tip.load();
        tip.show();
        QWidget *target = *c.target ? tip.findChild<QWidget *>(QString::fromUtf8(c.target)) : &tip;
        ASSERT_NE(target, nullptr);
        // The free area: the window's corner, outside every label.
        const QPoint at = *c.target ? target->rect().center() : QPoint(2, 2);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        EXPECT_TRUE(tip.isVisible());
        QTest::keyClick(&tip, Qt::Key_Escape);
        EXPECT_TRUE(tip.isVisible());
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        EXPECT_EQ(tip.isVisible(), !c.closes);
    }
}

} // namespace
