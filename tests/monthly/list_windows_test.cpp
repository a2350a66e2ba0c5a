// The housing-fund window, the change summary and the change history driven offscreen.
#include "month_window_driver.h"
#include "monthly/windows/bgtj.h"
#include "monthly/windows/gjj.h"
#include "monthly/windows/query.h"
#include "ui/data_grid.h"
#include "ui/unit_pair.h"

#include <QCheckBox>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace tas;
using test::control;
using test::focusName;
using test::typeAndEnter;

// This fixture is the month fixture unchanged.
class GjjWindow : public test::MonthWindowTest<gjj>
{
};

TEST_P(GjjWindow, ProposesSavesAndLists)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text1", "7");
    // The proposal keeps a leading space. Only its first three characters, " 60", are selected on
    // arrival.
    EXPECT_EQ(edit("Text3")->text(), "5000");
    EXPECT_EQ(edit("dwgjj")->text(), " 600");
    EXPECT_EQ(edit("dwgjj")->selectedText(), " 60");
    EXPECT_EQ(focusName(), "dwgjj");
    typeAndEnter(*w, "dwgjj", "610");
    EXPECT_EQ(focusName(), "grgjj");
    EXPECT_EQ(edit("grgjj")->selectedText(), " 60");
    enter("grgjj");
    EXPECT_EQ(focusName(), "Command1");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"保存成功！"}));
    // One concatenated query checks both columns at once. grgjj keeps the proposed amount because
    // Enter accepted it unchanged.
    EXPECT_EQ(scalar(db(), "SELECT dwgjj || '|' || grgjj FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), " 610| 600");
    // After the save the unit code is cleared and the focus returns to it, with the save off until
    // the next look-up.
    EXPECT_EQ(edit("Textdwbm")->text(), "");
    EXPECT_EQ(focusName(), "Textdwbm");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());

    auto *grid = control<DataGrid>(*w, "DataGrid1");
    // With no unit code the list shows all three employees of the fixture. With 001 it shows the
    // two of that unit, with the unit's name in column 1.
    pushButton("Command3")->click();
    EXPECT_EQ(grid->rowCount(), 3);
    edit("Textdwbm")->setText("001");
    pushButton("Command3")->click();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->value(0, 1).toString(), "第一分公司");
}

TEST_P(GjjWindow, NotFoundAndEditedKeys)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text1", "99");
    EXPECT_EQ(rec.last().text, "此工号人员不存在！");
    EXPECT_EQ(rec.last().title, "查找....");
    // A failed look-up leaves the save disabled.
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    typeAndEnter(*w, "Text1", "7");
    // Typing into the staff number without Enter withdraws the save that the look-up of 7 enabled.
    type("Text1", "1");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

class BgtjWindow : public test::MonthWindowTest<bgtj>
{
protected:
    // This adds a change for employee 8 and a back payment for employee 7, both in unit 001.
    void seed() override
    {
        MonthWindowTest::seed();
        exec(db(), "INSERT INTO BGLSB (gh, xm, bglx, jfbz, bgny, dwbm) VALUES ('8', '李四', '3A', '0', '200312', '001')");
        exec(db(), "INSERT INTO BJB (gh, dwbm, xm, ZHBJY) VALUES ('7', '001', '张三', 6)");
    }
};

TEST_P(BgtjWindow, FourTabsOfTheMonth)
{
    auto *tabs = control<QTabWidget>(*w, "SSTab1");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "本月新增缴费人员");
    EXPECT_EQ(tabs->tabText(3), "本月补缴情况");
    // The array is indexed by grid number, with entry 0 unused. Grid 1 is empty and grids 2 to 4
    // hold one row each. Grid 3's row shows change type 3A as 停保.
    const int rows[5] = {0, 0, 1, 1, 1};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(control<DataGrid>(*w, QStringLiteral("DataGrid%1").arg(i))->rowCount(), rows[i]) << i;
    EXPECT_EQ(control<DataGrid>(*w, "DataGrid3")->value(0, 3).toString(), "停保");
    EXPECT_EQ(control<QPushButton>(*w, "Command1")->text(), " 退出");
}

class QueryWindow : public test::MonthWindowTest<query>
{
protected:
    void seed() override
    {
        MonthWindowTest::seed();
        // The history holds two unit-001 rows in different months, plus a 2A change of unit 002 in
        // 200312.
        exec(db(), "INSERT INTO bgbak (gh, xm, bglx, jfbz, bgny, dwbm) VALUES ('7', '张三', '3A', '0', '200311', '001'),"
                   " ('8', '李四', '3B', '0', '200312', '001'), ('7', '王五', '2A', '1', '200312', '002')");
    }
};

TEST_P(QueryWindow, FiltersByCodeOrNameAndPeriod)
{
    typeAndEnter(*w, "Textdwbm", "001");
    EXPECT_EQ(focusName(), "Command2");
    pushButton("Command2")->click();
    // The unit code alone matches both unit-001 rows, whatever their month.
    EXPECT_EQ(rec.last().text, "共找到符合条件的数据2 条     ");
    EXPECT_EQ(focusName(), "Check1");
    control<QCheckBox>(*w, "Check1")->click();
    EXPECT_EQ(rec.last().text, "按单位名称查询");
    // The name "第二" together with period 200312 leaves only the unit-002 row, whose type 2A shows
    // as 恢复缴费 in column 4.
    typeAndEnter(*w, "Textdwmc", "第二");
    EXPECT_EQ(focusName(), "bgny");
    typeAndEnter(*w, "bgny", "200312");
    EXPECT_EQ(focusName(), "Command2");
    QTest::keyClick(pushButton("Command2"), Qt::Key_Space);
    EXPECT_EQ(rec.last().text, "共找到符合条件的数据1 条     ");
    EXPECT_EQ(control<DataGrid>(*w, "DataGrid1")->value(0, 4).toString(), "恢复缴费");
    // A name of "%" finds no rows.
    edit("Textdwmc")->setText("%");
    pushButton("Command2")->click();
    EXPECT_EQ(rec.last().text, "找不到符合条件的数据！请重新查询 ");
}

// A unit code typed through a Chinese input method finds the changes its ASCII code finds.
TEST_P(QueryWindow, AFullWidthUnitCodeFindsTheUnitsChanges)
{
    edit("Textdwbm")->setFocus();
    // A full-width space and digits arrive as committed input-method text. The look-up must still
    // find unit 001 and its two changes.
    test::commitText(QStringLiteral("　００１"));
    QTest::keyClick(edit("Textdwbm"), Qt::Key_Return);
    EXPECT_NE(edit("Textdwmc")->text(), kNoSuchUnit);
    pushButton("Command2")->click();
    EXPECT_EQ(rec.last().text, "共找到符合条件的数据2 条     ");
}

TAS_BOTH_ENGINES(GjjWindow);
TAS_BOTH_ENGINES(BgtjWindow);
TAS_BOTH_ENGINES(QueryWindow);
