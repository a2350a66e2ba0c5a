// The base adjustment driven offscreen: look-up, computation, Enter chain, the save, and
// the save withdrawn by an edited key or base.
#include "month_window_driver.h"
#include "monthly/windows/jstz.h"

#include <gtest/gtest.h>

using namespace tas;
using test::focusName;
using test::typeAndEnter;

class JstzWindow : public test::MonthWindowTest<jstz>
{
protected:
    void lookUp(const QString &gh)
    {
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, "Text1", gh);
    }
    bool saveEnabled() { return pushButton("Command1")->isEnabled(); }
};

TEST_P(JstzWindow, AdjustsTheEmployeeLookedUp)
{
    lookUp("7");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(edit("xm")->text(), "张三");
    EXPECT_EQ(edit("newjs")->text(), "5000");
    EXPECT_EQ(focusName(), "newjs");
    typeAndEnter(*w, "newjs", "99999");
    EXPECT_EQ(edit("newjs")->text(), " 18000");
    EXPECT_EQ(edit("Text7")->text(), " 1440");
    EXPECT_EQ(edit("bjdwyl")->text(), " 32175"); // 13000 x 11 x 22.5 %
    EXPECT_EQ(edit("bjgryl")->text(), " 11440");  // (1440 - 400) x 11
    EXPECT_EQ(focusName(), "newjsgjj");
    EXPECT_FALSE(saveEnabled());
    enter("newjsgjj");
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(edit("t_dwgjj")->text(), " 600");
    for (const char *b : {"bjdwyl", "bjdwel", "bjdwsy", "bjgryl", "bjgrel"})
        enter(b);
    typeAndEnter(*w, "bjgrsy", "1.005");
    EXPECT_EQ(focusName(), "Command1");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"调整数据已保存！"}));
    EXPECT_EQ(scalar(db(), "SELECT GRSYBJ FROM BJB WHERE gh = '7' AND dwbm = '001'").toDouble(), 1.01);
    EXPECT_EQ(scalar(db(), "SELECT pjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), "18000");
    EXPECT_EQ(edit("Text1")->text(), "");
    EXPECT_EQ(edit("bjdwyl")->text(), "");
    EXPECT_EQ(edit("Textdwmc")->text(), "第一分公司");
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(focusName(), "Text1");
}

TEST_P(JstzWindow, EditsWithdrawTheSave)
{
    lookUp("7");
    typeAndEnter(*w, "newjs", "6000");
    enter("newjsgjj");
    ASSERT_TRUE(saveEnabled());
    // An edited base: Enter in the fund base computes everything again first.
    type("newjs", "0");
    EXPECT_FALSE(saveEnabled());
    enter("newjsgjj");
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(edit("newjs")->text(), " 18000"); // 60000 held at the limit
    // An edited staff number: nothing is saved until the next look-up.
    type("Text1", "8");
    EXPECT_FALSE(saveEnabled());
    pushButton("Command1")->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB"), 0);
    // Another employee looked up: the first one's figures are gone.
    typeAndEnter(*w, "Text1", "8");
    EXPECT_EQ(edit("bjdwyl")->text(), "");
    EXPECT_EQ(edit("Text7")->text(), "");
    EXPECT_FALSE(saveEnabled());
    typeAndEnter(*w, "Text1", "99");
    EXPECT_EQ(rec.last().text, "此工号人员不存在！");
    EXPECT_EQ(rec.last().title, "查找....");
    EXPECT_EQ(focusName(), "Text1");
}

TEST_P(JstzWindow, AClosedMonthRefusesTheSave)
{
    lookUp("7");
    typeAndEnter(*w, "newjs", "6000");
    enter("newjsgjj");
    exec(db(), "UPDATE CSB SET Val = '200401' WHERE cs = 'ny'");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"当前年月已改变（本月可能已结转），请退出本窗口后重新进入！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB") + count("SELECT COUNT(*) FROM BJB"), 0);
    EXPECT_FALSE(saveEnabled());
}

// The adjustment adds onto the month's back payment: a sum beyond what the back-payment
// record's box for it takes is refused, and nothing of the adjustment is written.
TEST_P(JstzWindow, ABackPaymentSumBeyondItsBoxIsNotStored)
{
    struct Case { const char *column; const char *before; bool saved; };
    const Case cases[] = {
        {"DWYLBJ", "999999999999.99", false}, // + 2475
        {"DWYLBJ", "-999999999999.99", true},
        {"ZHBJY", "989", false},              // + 11 months
        {"ZHBJY", "988", true},               // 999 months in all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.before);
        exec(db(), "DELETE FROM JSTZB");
        exec(db(), "DELETE FROM BJB");
        exec(db(), QStringLiteral("INSERT INTO BJB (gh, dwbm, xm, bgny, %1) VALUES ('7', '001', '张三', ?, ?)")
                       .arg(QLatin1String(c.column)),
             {scalar(db(), "SELECT Val FROM CSB WHERE cs = 'ny'"), QString::fromUtf8(c.before).toDouble()});
        const QString pjgz = scalar(db(), "SELECT pjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString();
        lookUp("7");
        typeAndEnter(*w, "newjs", "6000");
        enter("newjsgjj");
        ASSERT_TRUE(saveEnabled());
        rec.clear();
        pushButton("Command1")->click();
        if (c.saved) {
            EXPECT_EQ(rec.texts(), QStringList({"调整数据已保存！"}));
            EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB"), 1);
            exec(db(), QStringLiteral("UPDATE grb_d SET pjgz = ? WHERE gh = '7' AND dwbm = '001'"), {pjgz});
        } else {
            EXPECT_EQ(rec.texts(), QStringList({"该人员本月补缴累计后数值过大，未保存！"}));
            EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB"), 0);
            EXPECT_EQ(scalar(db(), "SELECT pjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), pjgz);
            EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM BJB").arg(QLatin1String(c.column))).toDouble(),
                             QString::fromUtf8(c.before).toDouble());
        }
    }
}

// Keys only, as a clerk types: a new base typed and left by Tab takes Enter's step in every
// box it passes (the figures are computed, the fund base opens "确认"), so that Tab carries
// the clerk to "确认"; "退出" with the base not saved asks first. The staff number left by
// Tab is looked up as by Enter.
TEST_P(JstzWindow, TabTakesEnterStepsUpToTheSaveAndTheExitAsks)
{
    using test::press;
    using test::typeText;
    test::seedEmployees(db(), {{.gh = "1", .xm = "赵一", .pjgz = "5000", .dnjfy = "11", .dnjfze = "8800", .dngrjf = "4400",
                                .sybz = "1", .bybz = "1", .bm = "00", .Y = 1, .e = 1, .s = 1, .gjjpjgz = "5000"},
                               {.gh = "17", .xm = "赵七", .pjgz = "5000", .dnjfy = "11", .dnjfze = "8800", .dngrjf = "4400",
                                .sybz = "1", .bybz = "1", .bm = "00", .Y = 1, .e = 1, .s = 1, .gjjpjgz = "5000"}});
    // 001 Return, 1 Return, 17000, then Return or not, and Tab as often as given.
    struct Case {
        const char *what;
        bool enter;
        int tabs;
        const char *focus;
    };
    const Case cases[] = {
        {"17000 and eight Tabs", false, 8, "Command1"},
        {"17000, Enter and Tab", true, 1, "bjdwyl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w = std::make_unique<jstz>(); // opened afresh, as from the menu
        test::openActive(*w);
        rec.clear();
        typeText("001");
        press(Qt::Key_Return);
        typeText("1");
        press(Qt::Key_Return);
        typeText("17000");
        if (c.enter)
            press(Qt::Key_Return);
        for (int i = 0; i < c.tabs; ++i)
            press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), c.focus);
        EXPECT_EQ(edit("newjs")->text().trimmed(), "17000");
        EXPECT_EQ(edit("Text7")->text(), " 1360"); // 8 % of the new base
        EXPECT_TRUE(saveEnabled());
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(' ').toStdString();
        // Past "确认" to "退出": Enter there asks; No keeps the window and the new base.
        for (int i = 0; i < 10 && focusName() != "Command2"; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "Command2");
        rec.answer(MsgAnswer::No);
        press(Qt::Key_Return);
        EXPECT_EQ(rec.texts(), QStringList{"放弃已输入的内容吗？"});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(edit("newjs")->text().trimmed(), "17000");
    }
    // The staff number left by Tab is looked up: the next base is computed by Enter.
    w = std::make_unique<jstz>();
    test::openActive(*w);
    rec.clear();
    typeText("001");
    press(Qt::Key_Tab);
    typeText("17");
    press(Qt::Key_Tab);
    EXPECT_EQ(edit("xm")->text(), "赵七");
    EXPECT_EQ(focusName(), "newjs");
    typeText("15000");
    press(Qt::Key_Return);
    EXPECT_EQ(edit("Text7")->text(), " 1200");
    EXPECT_EQ(focusName(), "newjsgjj");
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(' ').toStdString();
}

TAS_BOTH_ENGINES(JstzWindow);
