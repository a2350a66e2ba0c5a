// The back-payment record driven offscreen: look-up with and without a row, the mirror
// of box 4 into box 5, adding and modifying, and a new employee's empty boxes.
#include "month_window_driver.h"
#include "monthly/windows/bjb.h"
#include "ui/form_controls.h"

#include <gtest/gtest.h>

using namespace tas;
using test::focusName;
using test::typeAndEnter;

// Each test starts from the month fixture plus one back-payment row for employee 7 of unit 001.
// Its unlisted columns stay null and show as empty boxes.
class BjbWindow : public test::MonthWindowTest<bjb>
{
protected:
    void seed() override
    {
        MonthWindowTest::seed();
        // The figures map onto the boxes this way: ZHBJY 6 to box 2, zhbjze 100 to box 3, ZHGRBJ
        // 120 to box 4 and again to box 5, and DWYLBJ 300 to box 8.
        exec(db(), "INSERT INTO BJB (gh, xm, dwbm, ZHBJY, zhbjze, ZHGRBJ, DWYLBJ) VALUES ('7', '张三', '001', 6, 100, 120, 300)");
    }
    // box(i) names element i of the Text1 control array. Box 1 takes the staff number, and box 15
    // shows the month, 200312, before any look-up.
    QString box(int i) { return controls::element("Text1", i); }
    // The unit code is entered first, then the staff number. Enter in the staff-number box runs
    // the look-up.
    void lookUp(const QString &gh)
    {
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, box(1), gh);
    }
};

TEST_P(BjbWindow, ShowsAndModifiesTheRow)
{
    EXPECT_EQ(edit(box(15))->text(), "200312");
    lookUp("7");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(edit("xm")->text(), "张三");
    // want is indexed by box number, so entries 0 and 1 stay unused and want[i] lines up with
    // box(i).
    const char *want[14] = {nullptr, nullptr, "6", "100", "120", "120", "", "", "300", "", "", "", "", ""};
    for (int i = 2; i <= 13; ++i)
        EXPECT_EQ(edit(box(i))->text(), want[i]) << i;
    EXPECT_EQ(focusName(), box(2));
    // Box 5 follows box 4 as soon as the focus leaves either.
    enter(box(2));
    enter(box(3));
    typeAndEnter(*w, box(4), "150");
    EXPECT_EQ(edit(box(5))->text(), "150");
    // The 99 typed into box 5 is replaced by box 4's 150 when the focus leaves, so box 5 cannot
    // keep a value of its own.
    typeAndEnter(*w, box(5), "99");
    EXPECT_EQ(edit(box(5))->text(), "150");
    for (int i = 6; i <= 13; ++i)
        enter(box(i));
    EXPECT_EQ(focusName(), "Command1");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"该人员补缴数据已修改！"}));
    EXPECT_EQ(rec.last().title, "存盘确认");
    // The saved ZHGRBJ is box 4's 150, and bgny takes the month shown in box 15.
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT ZHGRBJ FROM BJB WHERE gh = '7'").toDouble(), 150);
    EXPECT_EQ(scalar(db(), "SELECT bgny FROM BJB WHERE gh = '7'").toString(), "200312");
    // The save clears the person's boxes but keeps box 15's month. The button stays off until the
    // next look-up.
    EXPECT_EQ(edit(box(1))->text(), "");
    EXPECT_EQ(edit(box(2))->text(), "");
    EXPECT_EQ(edit(box(15))->text(), "200312");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    EXPECT_EQ(focusName(), box(1));
}

TEST_P(BjbWindow, ANewEmployeeStartsWithEmptyBoxes)
{
    lookUp("7");
    lookUp("8"); // no row: the previous person's figures are not kept for him
    EXPECT_EQ(rec.texts(), QStringList({"该人员未进行过补缴计算器计算，建议可先经过计算器计算 !   "}));
    EXPECT_EQ(rec.last().title, "系统初始");
    for (int i = 2; i <= 13; ++i)
        EXPECT_EQ(edit(box(i))->text(), "") << i;
    typeAndEnter(*w, box(2), "3");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.last().text, "该人员补缴数据已添加！");
    // The added row takes box 2's 3 as ZHBJY and the empty box 4 as 0. A total of two rows shows
    // that employee 7's row is untouched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BJB WHERE gh = '8' AND dwbm = '001' AND ZHBJY = 3 AND ZHGRBJ = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BJB"), 2);
}

TEST_P(BjbWindow, NotFoundAndEditedKeys)
{
    lookUp("7");
    typeAndEnter(*w, box(1), "99");
    EXPECT_EQ(rec.last().text, "工号：99,  该人员不存在！ ");
    EXPECT_EQ(rec.last().title, "请重新输入：");
    // An unknown number leaves a single space in box 1 and the save disabled.
    EXPECT_EQ(edit(box(1))->text(), " ");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    lookUp("7");
    // Typing into the unit code without Enter is enough to withdraw the save.
    type("Textdwbm", "2");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

TAS_BOTH_ENGINES(BjbWindow);
