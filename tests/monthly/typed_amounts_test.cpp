// Amounts and bases typed into the month's entry windows: a text that is no plain
// number, or a number beyond any office's amounts, is named in a warning and nothing
// is stored; full-width digits are the digits they show.
#include "core/numbers.h"
#include "month_window_driver.h"
#include "monthly/windows/bjb.h"
#include "monthly/windows/gjj.h"
#include "monthly/windows/jstz.h"
#include "ui/form_controls.h"

#include <gtest/gtest.h>

using namespace tas;
using test::focusName;
using test::typeAndEnter;

namespace {

// Texts the lenient reading would have turned into some other number.
struct Refusal {
    const char16_t *typed;
    const char *problem; // what the warning says after the box's caption
};
const Refusal kRefused[] = {
    {u"1e308", "必须是数字（可带负号），"},       {u"1,234.5", "必须是数字（可带负号），"},
    {u"abc", "必须是数字（可带负号），"},         {u"１２ab", "必须是数字（可带负号），"},
    {u"1000000000000", "数值过大（须小于1000000000000），"},
};

QString text(const Refusal &r) { return QString::fromUtf16(r.typed); }
// What an amount box shows of it: full-width characters in their ASCII form.
QString shown(const Refusal &r) { return typedNumberText(text(r)); }

} // namespace

class JstzAmounts : public test::MonthWindowTest<jstz>
{
protected:
    void SetUp() override
    {
        MonthWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, "Text1", "7");
    }
    int stored() { return count("SELECT COUNT(*) FROM JSTZB") + count("SELECT COUNT(*) FROM BJB"); }
};

TEST_P(JstzAmounts, RefusesToComputeOrSaveWhatIsNoAmount)
{
    for (const Refusal &r : kRefused) {
        rec.clear();
        typeAndEnter(*w, "newjs", text(r));
        ASSERT_EQ(rec.messages().size(), 1) << text(r).toStdString();
        EXPECT_EQ(rec.last().text, "调整后社保基数" + QString::fromUtf8(r.problem) + "未计算！");
        EXPECT_EQ(rec.last().title, "提示：");
        EXPECT_EQ(edit("newjs")->text(), shown(r)); // left as typed to be corrected
        EXPECT_EQ(edit("Text7")->text(), "");
        EXPECT_EQ(focusName(), "newjs");
    }
    // The fund base is stored as typed: it is checked on Enter and again at the save.
    typeAndEnter(*w, "newjs", "６０００");
    EXPECT_EQ(edit("newjs")->text(), "6000");
    rec.clear();
    typeAndEnter(*w, "newjsgjj", "1e308");
    EXPECT_EQ(rec.texts(), QStringList({"调整后公积金基数必须是数字（可带负号），未计算！"}));
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    typeAndEnter(*w, "newjsgjj", "5000");
    ASSERT_TRUE(pushButton("Command1")->isEnabled());
    for (const Refusal &r : kRefused) {
        rec.clear();
        edit("bjgrsy")->setText(text(r));
        pushButton("Command1")->click();
        EXPECT_EQ(rec.texts(), QStringList({"失业个人补缴" + QString::fromUtf8(r.problem) + "未保存！"}));
        EXPECT_EQ(focusName(), "bjgrsy");
        EXPECT_EQ(stored(), 0) << text(r).toStdString();
    }
    rec.clear();
    edit("bjgrsy")->setText("－１．５");
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"调整数据已保存！"}));
    EXPECT_EQ(scalar(db(), "SELECT gjjpjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), "5000");
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT GRSYBJ FROM BJB WHERE gh = '7' AND dwbm = '001'").toDouble(), -1.5);
}

TAS_BOTH_ENGINES(JstzAmounts);


class BjbAmounts : public test::MonthWindowTest<bjb>
{
protected:
    QString box(int i) { return controls::element("Text1", i); }
};

TEST_P(BjbAmounts, RefusesToSaveWhatIsNoAmount)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, box(1), "7");
    rec.clear();
    for (const Refusal &r : kRefused) {
        rec.clear();
        edit(box(8))->setText(text(r));
        pushButton("Command1")->click();
        EXPECT_EQ(rec.texts(), QStringList({"单位养老补缴金额" + QString::fromUtf8(r.problem) + "未保存！"}));
        EXPECT_EQ(rec.last().title, "存盘确认");
        EXPECT_EQ(focusName(), box(8));
        EXPECT_EQ(count("SELECT COUNT(*) FROM BJB"), 0);
    }
    edit(box(8))->setText("３００．５");
    EXPECT_EQ(edit(box(8))->text(), "300.5");
    rec.clear();
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"该人员补缴数据已添加！"}));
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT DWYLBJ FROM BJB WHERE gh = '7'").toDouble(), 300.5);
}

// The months back-paid so far and those of this calendar year are whole months.
TEST_P(BjbAmounts, MonthCountsAreWholeMonthsInTheirRange)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, box(1), "7");
    struct Case { int box; const char *typed; };
    const Case refused[] = {{2, "12.5"}, {2, "999999999999.99"}, {2, "1000"}, {2, "-1"}, {2, "十二"},
                            {11, "13"},  {11, "0.5"},            {11, "-0.5"}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.typed);
        edit(box(c.box))->setText(QString::fromUtf8(c.typed));
        rec.clear();
        pushButton("Command1")->click();
        const QString caption = c.box == 2 ? "累计补缴月数必须是0至999的整数月数，未保存！"
                                           : "本自然年度补缴月必须是0至12的整数月数，未保存！";
        EXPECT_EQ(rec.texts(), QStringList({caption}));
        EXPECT_EQ(focusName(), box(c.box));
        EXPECT_EQ(count("SELECT COUNT(*) FROM BJB"), 0);
        edit(box(c.box))->clear();
    }
    edit(box(2))->setText("999");
    edit(box(11))->setText("12.0");
    rec.clear();
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"该人员补缴数据已添加！"}));
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT ZHBJY FROM BJB WHERE gh = '7'").toDouble(), 999);
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT zryue FROM BJB WHERE gh = '7'").toDouble(), 12);
}

TAS_BOTH_ENGINES(BjbAmounts);

class GjjAmounts : public test::MonthWindowTest<gjj>
{
};

TEST_P(GjjAmounts, RefusesToSaveWhatIsNoAmount)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text1", "7");
    for (const Refusal &r : kRefused) {
        rec.clear();
        edit("grgjj")->setText(text(r));
        pushButton("Command1")->click();
        EXPECT_EQ(rec.texts(), QStringList({"个人缴纳公积金" + QString::fromUtf8(r.problem) + "未保存！"}));
        EXPECT_EQ(rec.last().title, "提示：");
        EXPECT_EQ(scalar(db(), "SELECT grgjj FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), " 600");
    }
    edit("grgjj")->setText("６１０");
    rec.clear();
    pushButton("Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(scalar(db(), "SELECT grgjj FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(), " 610");
}

// What is typed is stored as the number's text, with the leading blank the fund
// amounts carry everywhere else, never with the blanks, points or signs typed.
TEST_P(GjjAmounts, StoresTheNumberNotTheTypedText)
{
    struct Case { const char *typed; const char *stored; };
    const Case cases[] = {{"12\t", " 12"}, {" 12 ", " 12"}, {"12.", " 12"}, {"-0", " 0"},
                          {"0.50", " 0.5"}, {"-7.5", "-7.5"}, {"", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndEnter(*w, "Textdwbm", "001");
        typeAndEnter(*w, "Text1", "7");
        typeAndEnter(*w, "dwgjj", QString::fromUtf8(c.typed));
        QTest::keyClick(edit("grgjj"), Qt::Key_Return);
        ASSERT_EQ(focusName(), "Command1");
        rec.clear();
        QTest::keyClick(pushButton("Command1"), Qt::Key_Return);
        EXPECT_EQ(rec.texts(), QStringList({"保存成功！"}));
        EXPECT_EQ(scalar(db(), "SELECT dwgjj FROM grb_d WHERE gh = '7' AND dwbm = '001'").toString(),
                  QString::fromUtf8(c.stored));
    }
}

TAS_BOTH_ENGINES(GjjAmounts);

// The staff-number boxes of the adjustment, the back-payment record and the housing
// fund find the employee whatever blanks surround the key typed.
TEST_P(JstzAmounts, FindsAStaffNumberTypedWithBlanks)
{
    typeAndEnter(*w, "Text1", " 8 ");
    EXPECT_EQ(edit("Text1")->text(), "8");
    EXPECT_EQ(edit("xm")->text(), "李四");
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(BjbAmounts, FindsAStaffNumberTypedWithBlanks)
{
    typeAndEnter(*w, "Textdwbm", "001 ");
    typeAndEnter(*w, box(1), "7\u3000");
    EXPECT_EQ(edit("xm")->text(), "张三");
    EXPECT_TRUE(pushButton("Command1")->isEnabled());
}

TEST_P(GjjAmounts, FindsAStaffNumberTypedWithBlanks)
{
    typeAndEnter(*w, "Textdwbm", " 001");
    typeAndEnter(*w, "Text1", "7 ");
    EXPECT_EQ(edit("Text2")->text(), "张三");
    EXPECT_TRUE(rec.messages().isEmpty());
}
