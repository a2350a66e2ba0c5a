// The change cancellation driven offscreen: the look-up's notice and labels, and the
// notices after the cancellation, in their order.
#include "month_window_driver.h"
#include "monthly/windows/bg_dele.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;
using test::control;
using test::focusName;
using test::typeAndEnter;

class BgDeleWindow : public test::MonthWindowTest<bg_dele>
{
protected:
    void seed() override
    {
        MonthWindowTest::seed();
        exec(db(), "INSERT INTO BGLSB (gh, xm, bglx, jfbz, bgny, dwbm) VALUES ('7', '张三', '3A', '0', '200312', '001'),"
                   " ('7', '张三', '3B', '0', '200312', '001')");
        exec(db(), "INSERT INTO BJB (gh, dwbm, xm) VALUES ('7', '001', '张三'), ('8', '001', '李四')");
    }
    void lookUp(const QString &gh)
    {
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, "Text1", gh);
    }
    QString l(const char *name) { return control<QLabel>(*w, name)->text(); }
};

TEST_P(BgDeleWindow, CancelsChangesAndBackPayment)
{
    lookUp("7");
    EXPECT_EQ(rec.texts(), QStringList({"此工号人员本月有变更！   此工号人员本月有补缴！"}));
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(edit("Text2")->text(), "张三");
    EXPECT_EQ(l("l1"), "停保       调出       ");
    EXPECT_EQ(l("l2"), "本月有补缴");
    EXPECT_EQ(focusName(), "Command1");
    rec.clear();
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"补缴已删除!", "本月变更已删除!", "本月变更已删除!"}));
    EXPECT_EQ(rec.last().title, "提示 ");
    EXPECT_EQ(edit("Text1")->text(), " ");
    EXPECT_EQ(l("l1"), "");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    EXPECT_EQ(focusName(), "Text1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB") + count("SELECT COUNT(*) FROM BJB WHERE gh = '7'"), 0);
}

TEST_P(BgDeleWindow, OnlyABackPaymentOrNothing)
{
    lookUp("8");
    EXPECT_EQ(rec.last().text, "   此工号人员本月有补缴！");
    EXPECT_EQ(l("l2"), "本月有补缴");
    rec.clear();
    QTest::keyClick(pushButton("Command1"), Qt::Key_Return);
    EXPECT_EQ(rec.texts(), QStringList({"补缴已删除!"}));
    EXPECT_EQ(edit("Text1")->text(), "8");
    // The notice follows what is left: the back payment is gone.
    EXPECT_EQ(l("l2"), "本月无补缴");
    lookUp("8");
    EXPECT_EQ(rec.last().text, "此工号人员本月无变更！");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    // An edited key withdraws the cancellation of the person looked up.
    lookUp("7");
    type("Text1", "1");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

// Keys only: Tab from the staff number typed looks the employee's records up as Enter
// does and offers "确认删除", instead of landing on "退出" with the number unread.
TEST_P(BgDeleWindow, TabFromTheStaffNumberLooksUpAsEnterDoes)
{
    typeStaffNumberAndLeave("7", Qt::Key_Tab);
    EXPECT_EQ(rec.texts(), QStringList({"此工号人员本月有变更！   此工号人员本月有补缴！"}));
    EXPECT_TRUE(control<QPushButton>(*w, "Command1")->isEnabled());
    EXPECT_EQ(focusName(), "Command1");
}

TAS_BOTH_ENGINES(BgDeleWindow);
