// Keyboard use of the reference windows, each opened through the window seam as the
// menu opens it: every Enter chain that ends on a button goes on with Enter on that
// button, and Tab reaches every control, a grid's neighbours included.
#include "code_window_driver.h"
#include "keyboard_walk.h"
#include "recorders.h"
#include "app/registration.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace tas;
using namespace tas::test;

namespace {

const EnterChain kChains[] = {
    {"DWGL",
     {{"Textdwbm", "001"}, {"Textdwmc"}, {"lxr"}, {"lxdh"}, {"lxdz"}, {"yzbm"}, {"bz"}},
     "Command1",
     "保存成功！"},
    {"grb",
     {{"Textdwbm", "001"}, {"Text1", "7"}, {"Text2"}, {"Text3"}, {"Text4"}, {"Text5"}, {"Text6"}, {"Text7"},
      {"Text8"}, {"Text9"}, {"Text10"}, {"Text11"}, {"Check1"}, {"Check2"}, {"Check3"}, {"Text12"}, {"Text14"},
      {"Text15"}, {"Text16"}},
     "Command1",
     "该人员基本信息已修改 ！"},
    {"csb", {{"Text1(1)"}, {"Text1(2)"}}, "Command1(0)", nullptr},
    {"bmh",
     {{"Command1"}, {"Text1(0)", "88"}, {"Text1(1)"}, {"Text1(2)"}, {"Text1(3)"}, {"Text1(4)"}, {"Text1(5)"}},
     "Command2",
     "部门说明已修改！"},
    {"csb_bglx",
     {{"Command1"}, {"Text1(0)", "9z"}, {"Text1(1)", "借调"}, {"Text1(2)", "1"}, {"Text1(3)", "0"}, {"Text1(4)", "1"}},
     "Command2(0)",
     "保存成功！"},
    {"query_gr",
     {{"Textdwbm", "001"}, {"Text1(0)"}, {"Text1(1)"}, {"Text1(2)"}, {"Text1(3)"}, {"Check1"}, {"Check2"}},
     "Command1",
     "共找到符合条件的数据1 条     "},
    {"qy_grbfz",
     {{"Textdwbm", "001"}, {"Text1(0)"}, {"Text1(1)"}, {"Text1(2)"}, {"Text1(3)"}, {"Check1"}, {"Check2"}},
     "Command1",
     "找不到符合条件的数据！请重新查询 "},
    {"dw_query", {{"Textdwbm", "001"}}, "Command2", "共找到符合条件的数据1 条     "},
};

// Every window of the reference subsystem with controls to reach. The change-types
// window hides its panel when the focus comes to "退出", so the walk backwards starts
// from the panel's last button.
const TabForm kForms[] = {{"DWGL"},     {"grb"},      {"csb"},      {"bmh", "Command1"}, {"csb_bglx", "Command1", "Command2(1)"},
                       {"query_gr"}, {"qy_grbfz"}, {"dw_query"}, {"output"}};

} // namespace

class WindowKeyboard : public InstallationTest
{
protected:
    void more() override
    {
        seedUnit(db(), {});
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES ('88', '后勤', '', '', '', '')");
        seedEmployee(db(), {.gh = "7", .xm = "张三", .CJGZNY = "199001", .gl92 = "0203", .sfzh = "110101700101123",
                            .pjgz = " 3000", .bm = "88", .Y = 1, .e = 0, .s = 1});
        registerReferenceWindows();
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

TEST_P(WindowKeyboard, EnterOnTheButtonThatEndsAChainPressesIt)
{
    for (const EnterChain &chain : kChains)
        expectEnterChainPressesTheButton(chain);
}

TEST_P(WindowKeyboard, TabAndShiftTabReachEveryControlAndLeaveGrids)
{
    for (const TabForm &form : kForms)
        expectTabWalkReachesEverything(form);
}

TAS_BOTH_ENGINES(WindowKeyboard);
