// The new-person entry driven offscreen: the Enter chain with its fills and amounts,
// the save of both rows, and the saves it refuses.
#include "core/globals.h"
#include "core/numbers.h"
#include "month_window_driver.h"
#include "monthly/windows/ryadd.h"
#include "ui/form_controls.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;
using test::focusName;
using test::typeAndEnter;

class RyaddWindow : public test::MonthWindowTest<ryadd>
{
protected:
    void seed() override
    {
        MonthWindowTest::seed();
        g_bglx = "1A";
        g_gh2 = "9";
        g_bgny = "200312";
        g_dwbm = "001";
    }
    QString box(int i) { return controls::element("Text1", i); }
    // Name, start of work and service left empty, identity number, base, fund base.
    void fill(const QString &base, const QString &fundBase)
    {
        typeAndEnter(*w, box(1), "赵六");
        typeAndEnter(*w, box(2), "");
        typeAndEnter(*w, box(3), "");
        typeAndEnter(*w, box(4), "110101198001011234");
        typeAndEnter(*w, box(5), base);
        typeAndEnter(*w, "T_pjgz_gjj", fundBase);
    }
    // Keys only: name, start of work and service left empty, identity number and base
    // typed, each left by Enter; the fund base selected for typing over.
    void typeUpToTheFundBase()
    {
        for (const char *typed : {"赵六", "", "", "110101198001011234", "5000"}) {
            test::typeText(QString::fromUtf8(typed));
            test::press(Qt::Key_Return);
        }
        ASSERT_EQ(focusName(), "T_pjgz_gjj");
        test::press(Qt::Key_A, Qt::ControlModifier);
    }
};

TEST_P(RyaddWindow, EnterChainComputesAndSavesBothRows)
{
    EXPECT_EQ(edit(box(0))->text(), "9");
    EXPECT_FALSE(edit(box(0))->isEnabled());
    EXPECT_EQ(focusName(), box(1));
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    typeAndEnter(*w, box(1), "赵六");
    typeAndEnter(*w, box(2), "");
    EXPECT_EQ(edit(box(2))->text(), "200312");
    typeAndEnter(*w, box(3), "");
    EXPECT_EQ(edit(box(3))->text(), "0000");
    typeAndEnter(*w, box(4), "110101198001011234");
    typeAndEnter(*w, box(5), "99999");
    EXPECT_EQ(edit(box(5))->text(), "18000");
    EXPECT_EQ(edit(box(6))->text(), "1440");
    EXPECT_EQ(edit(box(7))->text(), "360");
    EXPECT_EQ(edit(box(8))->text(), "90");
    EXPECT_EQ(edit("T_pjgz_gjj")->text(), "0");
    EXPECT_EQ(focusName(), "T_pjgz_gjj");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    typeAndEnter(*w, "T_pjgz_gjj", "1");
    EXPECT_EQ(edit("T_pjgz_gjj")->text(), "2000");
    EXPECT_EQ(edit("t_dwgjj")->text(), "240");
    EXPECT_EQ(focusName(), "Command1");
    pushButton("Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "     9  赵六  人员新增变更已完成！");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(scalar(db(), "SELECT pjgz || '|' || yld || '|' || yl2d || '|' || CJGZNY || '|' || gl92 || '|' || gjjpjgz"
                           " FROM grb_d WHERE gh = '9' AND dwbm = '001'").toString(),
              "18000|1440|1440|200312|0000|2000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB WHERE gh = '9' AND bglx = '1A' AND jfbz = '1'"), 1);
}

// An ID typed through a Chinese input method (an ideographic blank first, the check
// letter in full width) or with a lower-case check letter, all by keys, is stored as
// the queries look it up: in ASCII, the check letter the capital X.
TEST_P(RyaddWindow, AnIdTypedInFullWidthOrLowerCaseIsStoredInASCIIWithTheCapitalX)
{
    struct Case { const char *gh; QString typed, stored; };
    const Case cases[] = {
        {"9", QStringLiteral("　１１０１０１１９９００１０１１２３Ｘ"), QStringLiteral("11010119900101123X")},
        {"10", QStringLiteral("11010119900101124x"), QStringLiteral("11010119900101124X")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        g_gh2 = c.gh;
        rec.clear();
        test::openActive(*w);
        for (const QString &typed : {QStringLiteral("赵六"), QString(), QString(), c.typed, QStringLiteral("5000")}) {
            test::typeText(typed);
            test::press(Qt::Key_Return);
        }
        EXPECT_EQ(edit(box(4))->text(), c.stored);
        ASSERT_EQ(focusName(), "T_pjgz_gjj");
        test::press(Qt::Key_Return);
        ASSERT_EQ(focusName(), "Command1");
        test::press(Qt::Key_Return);
        EXPECT_EQ(rec.texts(), QStringList({QStringLiteral("     %1  赵六  人员新增变更已完成！").arg(c.gh)}));
        EXPECT_EQ(scalar(db(), "SELECT sfzh FROM grb_d WHERE gh = ?", {c.gh}).toString(), c.stored);
    }
}

TEST_P(RyaddWindow, AnEditedBaseWithdrawsTheSaveUntilEnter)
{
    fill("5000", "0");
    EXPECT_TRUE(pushButton("Command1")->isEnabled());
    type(box(5), "0");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    // Enter in the fund base computes the edited base again before allowing the save.
    typeAndEnter(*w, "T_pjgz_gjj", "0");
    EXPECT_EQ(edit(box(6))->text(), "1440"); // 50000 held at the upper limit
    EXPECT_TRUE(pushButton("Command1")->isEnabled());
    type("T_pjgz_gjj", "5");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

TEST_P(RyaddWindow, RefusesAnExistingStaffNumberAndAMissingUnit)
{
    struct Case {
        const char *gh, *dwbm, *notice;
    };
    const Case cases[] = {
        {"7", "001", "该单位已有此工号人员，不能重复增加！"},
        {"7 ", "001", "该单位已有此工号人员，不能重复增加！"}, // blanks around a key do not count
        {" 7", "001 ", "该单位已有此工号人员，不能重复增加！"},
        {"9", "009", "没有该单位，不能增加人员！"},
    };
    for (const Case &c : cases) {
        g_gh2 = c.gh;
        g_dwbm = c.dwbm;
        rec.clear();
        test::openActive(*w);
        fill("5000", "0");
        pushButton("Command1")->click();
        EXPECT_EQ(rec.texts(), QStringList({c.notice}));
        EXPECT_FALSE(pushButton("Command1")->isEnabled());
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), 0);
}

TEST_P(RyaddWindow, AsksBeforeSavingAnIdentityNumberOnFile)
{
    fill("5000", "0");
    edit(box(4))->setText("110101197001011236 "); // 王五's, in the other unit
    rec.answer(MsgAnswer::No);
    pushButton("Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "身份证号110101197001011236已是单位002工号7（王五）的身份证号，确实要保存吗？");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9'") + count("SELECT COUNT(*) FROM BGLSB"), 0);
    EXPECT_TRUE(w->isVisible());
    // Yes saves the person as typed.
    rec.clear();
    rec.answer(MsgAnswer::Yes);
    pushButton("Command1")->click();
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.last().text, "     9  赵六  人员新增变更已完成！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9' AND dwbm = '001'"), 1);
}

TEST_P(RyaddWindow, RefusesBasesThatAreNoAmount)
{
    // Texts the lenient reading would have turned into some other number.
    struct Refusal { const char16_t *typed; const char *problem; };
    const Refusal kRefused[] = {
        {u"1e308", "必须是数字（可带负号），"}, {u"1,234.5", "必须是数字（可带负号），"},
        {u"１２ab", "必须是数字（可带负号），"}, {u"1000000000000", "数值过大（须小于1000000000000），"},
    };
    auto text = [](const Refusal &r) { return QString::fromUtf16(r.typed); };
    typeAndEnter(*w, box(1), "赵六");
    for (const Refusal &r : kRefused) {
        rec.clear();
        typeAndEnter(*w, box(5), text(r));
        EXPECT_EQ(rec.texts(), QStringList({"社会保险基数" + QString::fromUtf8(r.problem) + "未计算！"}));
        EXPECT_EQ(rec.last().title, "提示：");
        EXPECT_EQ(edit(box(5))->text(), typedNumberText(text(r))); // as the box shows it
        EXPECT_EQ(edit(box(6))->text(), "0");
    }
    typeAndEnter(*w, box(5), "１２００"); // full width: 1200, raised to the lower limit
    EXPECT_EQ(edit(box(5))->text(), "3600");
    for (const Refusal &r : kRefused) {
        rec.clear();
        typeAndEnter(*w, "T_pjgz_gjj", text(r));
        EXPECT_EQ(rec.texts(), QStringList({"公积金缴费基数" + QString::fromUtf8(r.problem) + "未计算！"}));
        EXPECT_FALSE(pushButton("Command1")->isEnabled());
    }
    typeAndEnter(*w, "T_pjgz_gjj", "5000");
    ASSERT_TRUE(pushButton("Command1")->isEnabled());
    // A base edited after Enter withdraws the save; Enter in the fund base checks it again.
    edit(box(5))->clear();
    type(box(5), "1e308");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    rec.clear();
    typeAndEnter(*w, "T_pjgz_gjj", "5000");
    EXPECT_EQ(rec.texts(), QStringList({"社会保险基数必须是数字（可带负号），未计算！"}));
    EXPECT_EQ(edit(box(5))->text(), "1e308"); // leaving the box computed nothing
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9'"), 0);
}

TEST_P(RyaddWindow, AMissingLimitIsSaidNotACrash)
{
    exec(db(), "UPDATE CSB SET Val = 'abc' WHERE cs = 'maxpjgz'");
    test::openActive(*w);
    EXPECT_EQ(rec.texts(), QStringList({"参数“maxpjgz”的值“abc”不是数字，请先修改参数！"}));
    typeAndEnter(*w, box(5), "5000");
    typeAndEnter(*w, "T_pjgz_gjj", "0");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

// Keys only: the boxes typed and left with Enter, the last one left with Tab. Tab from
// the fund base takes the step that offers "保存" (and goes there) instead of landing on
// "取消", where the next Enter would throw everything away; a refused fund base keeps the
// focus.
TEST_P(RyaddWindow, TabFromTheFundBaseOffersTheSaveAsEnterDoes)
{
    using test::press;
    using test::typeText;
    typeUpToTheFundBase();
    typeText("abc");
    press(Qt::Key_Tab);
    EXPECT_EQ(rec.texts(), QStringList({"公积金缴费基数必须是数字（可带负号），未计算！"}));
    EXPECT_EQ(focusName(), "T_pjgz_gjj");
    EXPECT_FALSE(pushButton("Command1")->isEnabled());

    rec.clear();
    press(Qt::Key_A, Qt::ControlModifier);
    typeText("1");
    press(Qt::Key_Tab);
    EXPECT_EQ(edit("T_pjgz_gjj")->text(), "2000");
    EXPECT_EQ(edit("t_dwgjj")->text(), "240");
    EXPECT_EQ(focusName(), "Command1");
    press(Qt::Key_Return);
    EXPECT_EQ(rec.texts(), QStringList({"     9  赵六  人员新增变更已完成！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d WHERE gh = '9' AND xm = '赵六' AND gjjpjgz = '2000'"), 1);

    // Shift+Tab from the fund base only goes back.
    test::openActive(*w);
    edit("T_pjgz_gjj")->setFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), box(5));
    EXPECT_FALSE(pushButton("Command1")->isEnabled());
}

// Keys only: six fields typed, then Escape and Enter on the real question: its default
// answer is No, so the window and the fields stay.
TEST_P(RyaddWindow, EscapeThenEnterKeepsTheTypedFields)
{
    using test::press;
    typeUpToTheFundBase();
    test::typeText("3000");
    test::onTheRealBox([] { press(Qt::Key_Escape); },
                       [](QMessageBox &box) {
                           QWidget *focused = box.focusWidget();
                           QTest::keyClick(focused ? focused : &box, Qt::Key_Return);
                       });
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(edit(box(1))->text(), "赵六");
    EXPECT_EQ(edit(box(4))->text(), "110101198001011234");
    EXPECT_EQ(edit(box(5))->text(), "5000");
    EXPECT_EQ(edit("T_pjgz_gjj")->text(), "3000");
}

TAS_BOTH_ENGINES(RyaddWindow);
