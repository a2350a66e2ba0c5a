// The change entry driven offscreen: its type buttons, the look-up, a recorded change,
// the hand-over of a new person, and the save withdrawn by an edit of the key.
#include "core/globals.h"
#include "month_window_driver.h"
#include "monthly/period.h"
#include "monthly/windows/ylgrbg.h"

#include "ui/form_controls.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tas;
using test::control;
using test::focusName;
using test::typeAndEnter;

class YlgrbgWindow : public test::MonthWindowTest<ylgrbg>
{
protected:
    QPushButton *c(int i) { return pushButton(controls::element("c", i)); }
    QList<bool> enabled(int n)
    {
        QList<bool> out;
        for (int i = 1; i <= n; ++i)
            out << c(i)->isEnabled();
        return out;
    }
    void lookUp(const QString &gh)
    {
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, "Text1", gh);
    }
};

TEST_P(YlgrbgWindow, ButtonsOfTheChangeTypes)
{
    EXPECT_EQ(control<QLabel>(*w, "LAB_NY")->text(), "2003年12月");
    // Seven types and the exit button, four to a row; only the exit button enabled.
    EXPECT_EQ(c(8)->text(), "退出");
    EXPECT_EQ(enabled(8), QList<bool>({false, false, false, false, false, false, false, true}));
    EXPECT_EQ(c(3)->pos(), ylgrbg::buttonPosition(3));
    EXPECT_EQ(ylgrbg::buttonPosition(3), QPoint(8 + 2 * 1600 / 15, 16));
    EXPECT_EQ(ylgrbg::buttonPosition(5), QPoint(8, 16 + 700 / 15));
    EXPECT_EQ(focusName(), "Textdwbm");

    // Rebuilt at the next opening: twenty types scroll inside the frame, "&" shown as typed.
    for (int i = 0; i < 13; ++i)
        exec(db(), "INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES (?, ?, '0', '0', '1')",
             {QStringLiteral("4%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("停&保%1").arg(i)});
    w->hide();
    test::openActive(*w);
    EXPECT_EQ(c(8)->text(), "停&&保0");
    EXPECT_EQ(c(21)->text(), "退出");
    EXPECT_EQ(w->findChildren<QPushButton *>(QRegularExpression("^c\\(")).size(), 21);
    auto *scroll = control<QScrollArea>(*w, "Frame1_scroll");
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(YlgrbgWindow, MissingChangeTypesAndPeriodAreSaid)
{
    exec(db(), "UPDATE BGLX_T SET bz = '0'");
    exec(db(), "DELETE FROM CSB WHERE cs = 'ny'");
    w->hide();
    test::openActive(*w);
    EXPECT_EQ(rec.texts(), QStringList({monthly::noPeriodNotice(), "没有可用的变更类型，请先在“变更类型”中设置！"}));
    EXPECT_EQ(c(1)->text(), "退出");
    EXPECT_TRUE(c(1)->isEnabled());
}

TEST_P(YlgrbgWindow, RecordsAChangeOfTheEmployeeLookedUp)
{
    lookUp("7");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(edit("Text2")->text(), "张三");
    EXPECT_EQ(edit("Text4")->text(), "5000");
    // New-person types (1A, 1B) disabled, so is c(1); the others and exit enabled.
    EXPECT_EQ(enabled(8), QList<bool>({false, false, true, true, true, true, true, true}));
    EXPECT_EQ(focusName(), "c(8)");
    c(4)->click(); // 3A 停保
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "         张三  停保 变更已完成！            ");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(rec.last().icon, MsgIcon::None);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB WHERE gh = '7' AND dwbm = '001' AND bglx = '3A' AND bgny = '200312'"), 1);
    EXPECT_EQ(scalar(db(), "SELECT bybz FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), "0");
    EXPECT_EQ(edit("Text1")->text(), "");
    EXPECT_EQ(edit("Text2")->text(), "");
    EXPECT_EQ(enabled(7), QList<bool>(7, false));
    EXPECT_EQ(focusName(), "Text1");
}

TEST_P(YlgrbgWindow, KeysTypedWithBlanksAreTheSameKeys)
{
    // "7 " is the employee 7, not a new person beside him.
    typeAndEnter(*w, "Textdwbm", " 001\u3000");
    EXPECT_EQ(edit("Textdwbm")->text(), "001");
    EXPECT_EQ(edit("Textdwmc")->text(), "第一分公司");
    typeAndEnter(*w, "Text1", "7 ");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(edit("Text2")->text(), "张三");
    EXPECT_EQ(enabled(2), QList<bool>({false, false})); // no new person
    // A new staff number goes to the new-person entry without its blanks.
    test::WindowRecorder windows;
    typeAndEnter(*w, "Text1", "\t99 ");
    EXPECT_EQ(rec.last().text, "此工号人员不存在!");
    // Nothing of the person found before stays on screen.
    for (const char *box : {"Text2", "Text3", "Text4", "Text5", "Text6", "Text7"})
        EXPECT_EQ(edit(box)->text(), "") << box;
    EXPECT_EQ(edit("Text1")->text(), "99");
    c(2)->click();
    EXPECT_EQ(windows.opened(), QStringList({"ryadd"}));
    EXPECT_EQ(g_gh2, "99");
    EXPECT_EQ(g_dwbm, "001");
}

TEST_P(YlgrbgWindow, AnEditedKeyOrAClosedMonthWithdrawsTheChange)
{
    lookUp("7");
    type("Text1", "1");
    EXPECT_EQ(enabled(7), QList<bool>(7, false));
    lookUp("7");
    exec(db(), "UPDATE CSB SET Val = '200401' WHERE cs = 'ny'"); // closed on another workstation
    c(4)->click();
    EXPECT_EQ(rec.texts(), QStringList({monthly::periodChangedNotice()}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), 0);
    exec(db(), "UPDATE CSB SET Val = '200312' WHERE cs = 'ny'");
    lookUp("8");
    exec(db(), "DELETE FROM grb_d WHERE gh = '8'"); // removed on another workstation
    c(4)->click();
    EXPECT_EQ(rec.last().text, "该人员已被修改或删除，请重新查找！");
}

TEST_P(YlgrbgWindow, HandsANewPersonOverToTheNewPersonEntry)
{
    test::WindowRecorder windows;
    lookUp("99");
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "此工号人员不存在!");
    EXPECT_EQ(rec.last().title, "人员新增？");
    EXPECT_EQ(enabled(8), QList<bool>({true, true, false, false, false, false, false, true}));
    EXPECT_EQ(focusName(), "Text1");
    c(2)->click(); // 1B 调入
    EXPECT_EQ(windows.opened(), QStringList({"ryadd"}));
    EXPECT_EQ(g_bglx, "1B");
    EXPECT_EQ(g_gh2, "99");
    EXPECT_EQ(g_bgny, "200312");
    EXPECT_EQ(g_dwbm, "001");
    EXPECT_EQ(edit("Text1")->text(), "");
    EXPECT_EQ(enabled(7), QList<bool>(7, false));

    lookUp("8");
    ASSERT_EQ(edit("Text2")->text(), "李四");
    exec(db(), "INSERT INTO grb_d (gh, dwbm, xm) VALUES ('7', '001', '重名')");
    lookUp("7");
    EXPECT_EQ(rec.last().text, "此工号人员不止一个，请重新输入！");
    EXPECT_EQ(enabled(7), QList<bool>(7, false));
    EXPECT_EQ(edit("Text2")->text(), ""); // not the person looked up before
}

// Keys only: Tab from the staff number typed looks the employee up as Enter does, instead
// of passing the closed change types for "退出" with the number unread.
TEST_P(YlgrbgWindow, TabFromTheStaffNumberLooksUpAsEnterDoes)
{
    using test::press;
    typeStaffNumberAndLeave("7", Qt::Key_Tab);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(edit("Text2")->text(), "张三");
    EXPECT_EQ(enabled(8), QList<bool>({false, false, true, true, true, true, true, true}));
    // With nothing typed Tab only walks on.
    test::openActive(*w);
    edit("Text1")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "c(8)");
    EXPECT_TRUE(rec.messages().isEmpty());
}

TAS_BOTH_ENGINES(YlgrbgWindow);
