// The back-payment calculator driven offscreen: the Enter chain of the input tab with
// its checks, the base entry, the tabs computing their kind, and the save with its
// refusals.
#include "code_window_driver.h"
#include "calculators/windows/bjjsq.h"
#include "reference/seed.h"
#include "ui/form_controls.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::control;
using tas::test::focusName;
using tas::test::typeAndEnter;

namespace {

// w is the window under test. rec records the window's message boxes and answers them as told.
class BjjsqWindow : public tas::test::WindowTest<bjjsq>
{
protected:
    // Seeds unit 001, employee 7, two employees numbered 8 in 001, and employee 9 in unit 004,
    // which DWB lacks; nd is set to 2003 and ny to 200306.
    void seed() override
    {
        reference::seedInstallation(db(), QDate(2003, 6, 1));
        exec(db(), "UPDATE CSB SET Val = '2003' WHERE cs = 'nd'");
        exec(db(), "UPDATE CSB SET Val = '200306' WHERE cs = 'ny'");
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '机械厂')");
        exec(db(), "INSERT INTO grb_d (gh, xm, dwbm) VALUES ('7', '张伟', '001'), ('8', '甲', '001'), ('8', '乙', '001'),"
                   " ('9', '王芳', '004')");
    }
    // Controls are found by object name, such as "Text1(0)" for an element of a control array.
    QLineEdit *edit(const char *name) { return control<QLineEdit>(*w, QString::fromLatin1(name)); }
    QString caption(const char *name) { return control<QLabel>(*w, QString::fromLatin1(name))->text(); }
    // Switching to tabs 1 to 3 makes the window compute that tab's kind, which is how the tests
    // trigger a computation.
    void selectTab(int i) { control<QTabWidget>(*w, "SSTab1")->setCurrentIndex(i); }
    void pressSave() { control<QPushButton>(*w, "Command1")->click(); }
    // The employee and a pension range of 1993, medical and unemployment empty.
    void enterEmployee(const QString &gh = "7", const QString &dwbm = "001")
    {
        // The unit comes first, so the staff-number lookup on Enter searches that unit.
        typeAndEnter(*w, "TextDWBM", dwbm);
        typeAndEnter(*w, "Text1(0)", gh);
    }
    void computeAll()
    {
        for (int i = 1; i <= 3; ++i)
            selectTab(i);
        selectTab(0);
    }
    int rows() { return scalar(db(), "SELECT COUNT(*) FROM BJB").toInt(); }
};

} // namespace

TEST_P(BjjsqWindow, LooksUpTheUnitAndTheEmployee)
{
    // The window opens with the unit box in focus.
    EXPECT_EQ(focusName(), "TextDWBM");
    typeAndEnter(*w, "TextDWBM", "009");
    // An unknown unit is reported in the unit-name box itself, not in a message box, and the focus
    // still moves on to the staff number.
    EXPECT_EQ(edit("TEXTDWMC")->text(), "     没有该单位！！！！");
    EXPECT_EQ(focusName(), "Text1(0)");
    enterEmployee();
    EXPECT_EQ(edit("TEXTDWMC")->text(), "机械厂");
    EXPECT_EQ(edit("Text1(1)")->text(), "张伟");
    EXPECT_EQ(focusName(), "Text1(1)");
    EXPECT_TRUE(rec.messages().isEmpty());

    // A failed look-up clears the name: not found (with its message) and found twice.
    struct Case { const char *gh; bool message; };
    // A number that is not found gives a message, and a number found twice clears the name
    // silently; in both cases the focus moves on.
    for (Case c : {Case{"70", true}, Case{"8", false}}) {
        edit("Text1(1)")->setText("张伟");
        rec.clear();
        typeAndEnter(*w, "Text1(0)", c.gh);
        EXPECT_EQ(edit("Text1(1)")->text(), "") << c.gh;
        EXPECT_EQ(focusName(), "Text1(1)");
        ASSERT_EQ(rec.messages().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(rec.last().text, "此工号人员不存在！");
            EXPECT_EQ(rec.last().title, "查找....");
        }
    }
    // Enter on the name moves to the pension start box.
    QTest::keyClick(edit("Text1(1)"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "TextYL(0)");
}

TEST_P(BjjsqWindow, RangeBoxesCheckTheirYearMonthsOnEnter)
{
    struct Step { const char *box, *text, *focus, *message, *boxAfter; };
    // A bad year-month keeps the focus without a message. An end that is empty or before the start
    // gives "终止年月太小！". A medical start before 200012, or an unemployment start before 199810, is
    // replaced by that month with a message, and blanks count as too early. An empty medical start
    // is accepted.
    const Step steps[] = {
        {"TextYL(0)", "abc", "TextYL(0)", "", "abc"},
        {"TextYL(0)", "199313", "TextYL(0)", "", "199313"},
        {"TextYL(0)", "199212", "TextYL(0)", "", "199212"},
        {"TextYL(0)", "199505", "TextYL(1)", "", "199505"},
        {"TextYL(1)", "", "TextYL(1)", "终止年月太小！", ""},
        {"TextYL(1)", "199504", "TextYL(1)", "终止年月太小！", "199504"},
        {"TextYL(1)", "199812", "TextEL(0)", "", "199812"},
        {"TextEL(0)", "200011", "TextEL(0)", "医保起始年月小于 医保起始执行年月2000年12月！", "200012"},
        {"TextEL(0)", "  ", "TextEL(0)", "医保起始年月小于 医保起始执行年月2000年12月！", "200012"},
        {"TextEL(0)", "", "TextEL(1)", "", ""},
        {"TextEL(1)", "200101", "TextSY(0)", "", "200101"},
        {"TextSY(0)", "199809", "TextSY(0)", "失业保险起始年月小于 失保起始执行年月1998年10月！", "199810"},
        {"TextSY(0)", "199810", "TextSY(1)", "", "199810"},
        // Leaving the unemployment end opens the base boxes of 1995 to 2002 and goes to
        // the first of them.
        {"TextSY(1)", "200103", "Text9(5)", "", "200103"},
    };
    for (const Step &s : steps) {
        rec.clear();
        typeAndEnter(*w, QString::fromLatin1(s.box), QString::fromUtf8(s.text));
        SCOPED_TRACE(std::string(s.box) + " " + s.text);
        EXPECT_EQ(focusName(), QString::fromLatin1(s.focus));
        EXPECT_EQ(edit(s.box)->text(), QString::fromUtf8(s.boxAfter));
        if (*s.message) {
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.last().text, QString::fromUtf8(s.message));
            EXPECT_EQ(rec.last().title, "提示");
        } else {
            EXPECT_TRUE(rec.messages().isEmpty());
        }
    }
    // Text9(k) is the base of year 1990 + k. The ranges entered touch 1995 to 2002, and box 13,
    // for 2003, is always open.
    for (int k = 3; k <= 13; ++k)
        EXPECT_EQ(edit(qPrintable(controls::element("Text9", k)))->isEnabled(), (k >= 5 && k <= 12) || k == 13) << k;
}

TEST_P(BjjsqWindow, BasesAreLimitedAndCopiedOnEnterAndOnLeaving)
{
    // A pension range of 199801-199912 with the other ranges empty opens the boxes from 1997 on,
    // so the Enter chain lands on Text9(7), the 1997 box.
    typeAndEnter(*w, "TextYL(0)", "199801");
    typeAndEnter(*w, "TextYL(1)", "199912");
    typeAndEnter(*w, "TextEL(0)", "");
    typeAndEnter(*w, "TextEL(1)", "");
    typeAndEnter(*w, "TextSY(0)", "");
    typeAndEnter(*w, "TextSY(1)", "");
    EXPECT_EQ(focusName(), "Text9(7)");
    // 100 is raised to the 1997 minimum 533 in the box, while the wage box Textd(3) keeps the
    // typed 100.
    typeAndEnter(*w, "Text9(7)", "100");
    EXPECT_EQ(edit("Text9(7)")->text(), "533");
    EXPECT_EQ(edit("Textd(3)")->text(), "100");
    EXPECT_EQ(focusName(), "Text9(8)");
    // Within range, the box keeps "1200.50" as typed and its copy drops the trailing zero.
    typeAndEnter(*w, "Text9(8)", "1200.50");
    EXPECT_EQ(edit("Textd(4)")->text(), "1200.5");
    EXPECT_EQ(edit("Text9(8)")->text(), "1200.50");
    // Typed and left with Tab: limited and copied as on Enter, the focus goes where Tab sends it.
    QTest::keyClicks(edit("Text9(9)"), "5000");
    QTest::keyClick(edit("Text9(9)"), Qt::Key_Tab);
    EXPECT_EQ(edit("Text9(9)")->text(), "3015");
    EXPECT_EQ(edit("Textd(5)")->text(), "5000");
    EXPECT_TRUE(rec.messages().isEmpty());
    // 2000 is the last open box. Its base goes to both Textd(6) and Textd(71), a message ends the
    // entry, and the focus stays.
    typeAndEnter(*w, "Text9(10)", "1000");
    EXPECT_EQ(edit("Textd(6)")->text(), "1000");
    EXPECT_EQ(edit("Textd(71)")->text(), "1000");
    EXPECT_EQ(edit("Text9(10)")->text(), "1000");
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "基数已输入完成！");
    EXPECT_EQ(focusName(), "Text9(10)");
}

TEST_P(BjjsqWindow, ABaseLeftForAnotherTabIsLimitedBeforeTheTabComputes)
{
    // Set without Enter, so no checks run; only the 1994 base goes through Enter.
    edit("TextYL(0)")->setText("199301");
    edit("TextYL(1)")->setText("199312");
    typeAndEnter(*w, "Text9(4)", "712");
    edit("Text9(3)")->setFocus();
    // 800 is typed into the 1993 box but never confirmed. Leaving it for the pension tab still
    // limits it to 712 first, and the caption uses 712.
    QTest::keyClicks(edit("Text9(3)"), "800");
    selectTab(1);
    EXPECT_EQ(edit("Text9(3)")->text(), "712");
    EXPECT_EQ(caption("s93"), "199301-199403年度 712× 12× 3% =  256.8");
    EXPECT_EQ(w->bz1, 9);
}

TEST_P(BjjsqWindow, TabsComputeTheirKindAndTheSaveStoresTheTotals)
{
    // Saving before any computation is refused.
    rec.clear();
    pressSave();
    EXPECT_EQ(rec.last().text, "该人员补缴数据未经计算，先计算！");
    enterEmployee();
    // Ranges set without Enter skip the box checks; the bases for 1993 and 1994 are entered with
    // Enter.
    edit("TextYL(0)")->setText("199301");
    edit("TextYL(1)")->setText("199312");
    edit("TextEL(0)")->setText("200012");
    edit("TextEL(1)")->setText("200403");
    edit("TextSY(0)")->setText("199901");
    edit("TextSY(1)")->setText("199912");
    typeAndEnter(*w, "Text9(3)", "712");
    typeAndEnter(*w, "Text9(4)", "712");
    selectTab(1);
    // bz1 at 9 marks the pension tab as computed, and the nd box shows the year read from CSB.
    EXPECT_EQ(w->bz1, 9);
    EXPECT_EQ(caption("L93"), "199301-199312 712× 12× 25.5% =  2178.72");
    EXPECT_EQ(caption("s93"), "199301-199403年度 712× 12× 3% =  256.8");
    EXPECT_EQ(caption("l_yldw"), "2178.7");
    EXPECT_EQ(caption("l_ylgr"), "256.8");
    EXPECT_EQ(edit("nd")->text(), "2003");
    rec.clear();
    // One computed kind is not enough to save.
    pressSave();
    EXPECT_EQ(rec.last().text, "该人员补缴数据未经计算，先计算！");
    // The medical end 200403 is beyond the range the calculator takes.
    selectTab(2);
    EXPECT_EQ(w->bz2, 0);
    EXPECT_EQ(rec.last().text, "医保终止年月输入不正确，应为空或 199301 至 200312 的年月！");
    EXPECT_EQ(caption("l_eldw"), "");
    edit("TextEL(1)")->setText("200312");
    EXPECT_EQ(w->bz1, 0); // the edit invalidated the pension tab as well
    // Counted months without their base are refused, naming the year.
    selectTab(0);
    rec.clear();
    selectTab(2);
    EXPECT_EQ(rec.texts(), QStringList{"医保补缴用到 2000 年度的缴费基数，该基数没有输入，不能计算！"});
    EXPECT_EQ(w->bz2, 0);
    EXPECT_EQ(caption("l_eldw"), "");
    selectTab(0);
    // Ranges set without Enter leave these boxes as they were, so each is enabled by hand before
    // typing.
    for (int k = 8; k <= 13; ++k) {
        edit(qPrintable(controls::element("Text9", k)))->setEnabled(true);
        typeAndEnter(*w, controls::element("Text9", k), "1000");
    }
    computeAll();
    EXPECT_EQ(w->bz1 + w->bz2 + w->bz3, 27);
    EXPECT_EQ(caption("sd9901_9912"), "199901-199912 1000× 12× 1% =  120");
    rec.clear();
    // The save writes one row: ZHGRBJ is the pension employee total, zhbjze adds the account part
    // 727.2 to it, and bgny takes ny.
    pressSave();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "该人员补缴数据已保存，正式生效 请在 变更结算 中进行 补缴  运算！");
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(scalar(db(), "SELECT ZHGRBJ FROM BJB WHERE gh = '7'").toDouble(), 256.8);
    EXPECT_EQ(scalar(db(), "SELECT zhbjze FROM BJB WHERE gh = '7'").toDouble(), 256.8 + 727.2);
    EXPECT_EQ(scalar(db(), "SELECT bgny FROM BJB WHERE gh = '7'").toString(), "200306");

    // Saving again asks before replacing the amounts; No writes nothing.
    exec(db(), "UPDATE BJB SET DWYLBJ = 1 WHERE gh = '7'");
    // Once DWYLBJ holds an amount, saving asks Yes or No. No leaves the 1 in place, and Yes writes
    // the computed 2178.7 into the same row.
    rec.clear();
    rec.answer(MsgAnswer::No);
    pressSave();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "该人员本月已有补缴记录，是否用本次计算结果替换？");
    EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(scalar(db(), "SELECT DWYLBJ FROM BJB WHERE gh = '7'").toDouble(), 1);
    rec.answer(MsgAnswer::Yes);
    pressSave();
    EXPECT_EQ(scalar(db(), "SELECT DWYLBJ FROM BJB WHERE gh = '7'").toDouble(), 2178.7);
    EXPECT_EQ(rows(), 1);
}

// Leaving a base box unchanged changes nothing: Tab from the computed tabs to 存盘
// across the empty 2003 box neither limits it nor invalidates the computation.
TEST_P(BjjsqWindow, ABaseLeftUnchangedKeepsTheComputation)
{
    enterEmployee();
    edit("TextYL(0)")->setText("199301");
    edit("TextYL(1)")->setText("199312");
    typeAndEnter(*w, "Text9(3)", "712");
    typeAndEnter(*w, "Text9(4)", "712");
    computeAll();
    ASSERT_EQ(w->bz1 + w->bz2 + w->bz3, 27);
    // Tabbing out of the empty 2003 box without typing leaves both the box and Textd(10) empty and
    // keeps all three computations.
    edit("Text9(13)")->setFocus();
    QTest::keyClick(edit("Text9(13)"), Qt::Key_Tab);
    EXPECT_NE(focusName(), "Text9(13)");
    EXPECT_EQ(edit("Text9(13)")->text(), "");
    EXPECT_EQ(edit("Textd(10)")->text(), "");
    EXPECT_EQ(w->bz1 + w->bz2 + w->bz3, 27);
    rec.clear();
    pressSave();
    EXPECT_EQ(rec.texts(), QStringList{"该人员补缴数据已保存，正式生效 请在 变更结算 中进行 补缴  运算！"});
    // A box changed and left is limited as before.
    edit("Text9(13)")->setFocus();
    // Typing 9 and leaving raises it to the 2003 minimum of 974 and clears bz1.
    QTest::keyClicks(edit("Text9(13)"), "9");
    QTest::keyClick(edit("Text9(13)"), Qt::Key_Tab);
    EXPECT_EQ(edit("Text9(13)")->text(), "974");
    EXPECT_EQ(w->bz1, 0);
}

// An empty start counts from the insurance's first month, and the base boxes open from
// there: a pension back payment of January 1993 opens the boxes of 1993 and 1994 and
// is computed only with their bases.
TEST_P(BjjsqWindow, AnEmptyStartOpensTheBasesOfTheMonthsItCounts)
{
    enterEmployee();
    // With an empty start and the end 199301, counting starts at 199301, so only the 1993 and 1994
    // boxes open.
    QTest::keyClick(edit("Text1(1)"), Qt::Key_Return);
    typeAndEnter(*w, "TextYL(0)", "");
    typeAndEnter(*w, "TextYL(1)", "199301");
    for (const char *box : {"TextEL(0)", "TextEL(1)", "TextSY(0)", "TextSY(1)"})
        typeAndEnter(*w, box, "");
    EXPECT_EQ(focusName(), "Text9(3)");
    for (int k = 3; k <= 12; ++k)
        EXPECT_EQ(edit(qPrintable(controls::element("Text9", k)))->isEnabled(), k <= 4) << k;
    rec.clear();
    // The pension tab refuses to compute while the 1993 base is missing.
    selectTab(1);
    EXPECT_EQ(rec.texts(), QStringList{"养保补缴用到 1993 年度的缴费基数，该基数没有输入，不能计算！"});
    EXPECT_EQ(w->bz1, 0);
    selectTab(0);
    typeAndEnter(*w, "Text9(3)", "600");
    typeAndEnter(*w, "Text9(4)", "700");
    computeAll();
    EXPECT_EQ(w->bz1, 9);
    // The employee line uses the 1993 base: 600 × 3% = 18. The employer's 1993 line uses 700, the
    // 1994 base, which entering 1994 copies to wage box 0: 700 × 25.5% = 178.5.
    EXPECT_EQ(caption("s93"), "199301-199403年度 600× 1× 3% =  18");
    EXPECT_EQ(caption("L93"), "199301-199312 700× 1× 25.5% =  178.5");
}

// The largest base a box takes gives a caption longer than the window's labels: it is
// elided, and the window keeps its width.
TEST_P(BjjsqWindow, TheLargestBaseKeepsTheWindowsWidth)
{
    const int width = w->width();
    edit("TextYL(0)")->setText("199301");
    edit("TextYL(1)")->setText("199312");
    typeAndEnter(*w, "Text9(3)", "712");
    // The 1994 box itself is limited, but its wage box keeps the typed value, so the employer's
    // 1993 line shows the huge product.
    typeAndEnter(*w, "Text9(4)", "-999999999999.99");
    selectTab(1);
    // Pending events are processed, so any resize caused by the long caption has happened before
    // the width is compared.
    QApplication::processEvents();
    EXPECT_EQ(w->bz1, 9);
    EXPECT_GT(caption("L93").size(), 50);
    EXPECT_EQ(w->width(), width);
}

TEST_P(BjjsqWindow, RefusesToComputeOrSaveWithoutWhatItNeeds)
{
    struct Case { const char *gh, *dwbm, *name, *message; };
    const Case cases[] = {
        {"70", "001", "手填", "此工号人员不存在！不能存盘。"},
        {"8", "001", "甲", "该单位中此工号的人员不止一个！不能存盘。"},
        {"9", "004", "王芳", "没有该单位！不能存盘。"},
    };
    for (const Case &c : cases) {
        edit("TextDWBM")->setText(QString::fromLatin1(c.dwbm));
        edit("Text1(0)")->setText(QString::fromLatin1(c.gh));
        edit("Text1(1)")->setText(QString::fromUtf8(c.name));
        computeAll();
        rec.clear();
        pressSave();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(rows(), 0);

    // Letters typed into a range box without Enter are no period.
    edit("TextYL(0)")->setText("abc");
    rec.clear();
    // Letters set without Enter are caught when the tab computes.
    selectTab(1);
    EXPECT_EQ(rec.last().text, "养保起始年月输入不正确，应为空或 199301 至 200312 的年月！");
    EXPECT_EQ(w->bz1, 0);
    EXPECT_EQ(caption("L93"), "");

    edit("TextYL(0)")->setText("");
    // Without nd the pension tab refuses; switching to tab 0 first makes the switch to tab 1
    // compute again.
    exec(db(), "DELETE FROM CSB WHERE cs = 'nd'");
    selectTab(0);
    rec.clear();
    selectTab(1);
    EXPECT_EQ(rec.last().text, "系统参数中没有当前年度（nd），不能计算养老保险补缴！");
    EXPECT_EQ(w->bz1, 0);
}

TEST_P(BjjsqWindow, ABaseThatIsNoNumberIsNamedAndNothingIsComputedOrSaved)
{
    // The messages name the 1994 base, which is the Text9(4) box.
    const char *const notANumber = "94年缴费基数（个人）必须是数字（可带负号），";
    const char *const tooLarge = "94年缴费基数（个人）数值过大（须小于1000000000000），";
    struct Case { const char *typed, *message; };
    // An exponent, a thousands separator and a trailing minus are not numbers. 1000000000000 and
    // its full-width negative are too large, which shows that full-width digits and signs are read
    // as a number.
    const Case cases[] = {
        {"abc", notANumber}, {"1e5", notANumber}, {"1,234", notANumber}, {"12-", notANumber},
        {"1000000000000", tooLarge}, {"－１０００００００００００００", tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Enter: named, neither limited nor copied, the focus stays for a correction.
        rec.clear();
        edit("Textd(0)")->clear();
        // Textd(0) is cleared first, so any copy would show up.
        typeAndEnter(*w, "Text9(4)", QString::fromUtf8(c.typed));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message) + "未计算！");
        EXPECT_EQ(rec.last().title, "提示");
        EXPECT_EQ(edit("Textd(0)")->text(), "");
        const QString shown = edit("Text9(4)")->text();
        EXPECT_EQ(focusName(), "Text9(4)");
        // Left with Tab: kept as typed, without a word.
        rec.clear();
        // Tab leaves the text as it was after Enter and copies nothing, without a message.
        QTest::keyClick(edit("Text9(4)"), Qt::Key_Tab);
        EXPECT_EQ(edit("Text9(4)")->text(), shown);
        EXPECT_EQ(edit("Textd(0)")->text(), "");
        EXPECT_TRUE(rec.messages().isEmpty());
        // A tab does not compute: the input tab comes back with the box in focus.
        for (int tab = 1; tab <= 3; ++tab) {
            rec.clear();
            // Every computing tab names the bad base and returns to the input tab with that box in
            // focus, computing nothing.
            selectTab(tab);
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message) + "未计算！");
            EXPECT_EQ(control<QTabWidget>(*w, "SSTab1")->currentIndex(), 0);
            EXPECT_EQ(focusName(), "Text9(4)");
        }
        EXPECT_EQ(w->bz1 + w->bz2 + w->bz3, 0);
        EXPECT_EQ(caption("s93"), "");
        // Nor does the save store anything.
        rec.clear();
        pressSave();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message) + "未保存！");
        EXPECT_EQ(rows(), 0);
    }

    // A number, also negative or typed full width, is limited and copied as before.
    struct Good { const char16_t *typed; const char *copied, *limited; };
    // -5 is limited to the 1994 minimum of 280, and "１２００" is read as 1200 and limited to the
    // maximum of 934. " 500 " is within range, so the box keeps its blanks while the copy is
    // trimmed.
    const Good good[] = {{u"-5", "-5", "280"}, {u"１２００", "1200", "934"}, {u" 500 ", "500", " 500 "}};
    for (const Good &g : good) {
        rec.clear();
        typeAndEnter(*w, "Text9(4)", QString::fromUtf16(g.typed));
        EXPECT_EQ(edit("Textd(0)")->text(), QString::fromUtf8(g.copied));
        EXPECT_EQ(edit("Text9(4)")->text(), QString::fromUtf8(g.limited));
        // Enter then moves on to the 1995 box.
        EXPECT_EQ(focusName(), "Text9(5)");
        EXPECT_TRUE(rec.messages().isEmpty());
    }
}

TEST_P(BjjsqWindow, StaffNumberAndUnitAreKeysWithoutBlanks)
{
    enterEmployee(" 7 ", " 001\u3000");
    EXPECT_EQ(edit("TextDWBM")->text(), "001");
    EXPECT_EQ(edit("Text1(0)")->text(), "7");
    EXPECT_EQ(edit("TEXTDWMC")->text(), "机械厂");
    EXPECT_EQ(edit("Text1(1)")->text(), "张伟");
    EXPECT_TRUE(rec.messages().isEmpty());
    computeAll();
    rec.clear();
    pressSave();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "该人员补缴数据已保存，正式生效 请在 变更结算 中进行 补缴  运算！");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM BJB WHERE gh = '7' AND dwbm = '001' AND xm = '张伟'").toInt(), 1);
    EXPECT_EQ(rows(), 1);
}

// Typed with a Chinese input method in full-width mode: "００１" and "３１" are the unit
// 001 and the staff number 31, as every number box reads them.
TEST_P(BjjsqWindow, FullWidthDigitsTypedAsKeysFindTheUnitAndTheEmployee)
{
    // Adds employee 31 in unit 001 for this test.
    exec(db(), "INSERT INTO grb_d (gh, xm, dwbm) VALUES ('31', '李娜', '001')");
    ASSERT_EQ(focusName(), "TextDWBM");
    test::typeText(QString::fromUtf8("００１"));
    test::press(Qt::Key_Return);
    ASSERT_EQ(focusName(), "Text1(0)");
    test::typeText(QString::fromUtf8("３１"));
    test::press(Qt::Key_Return);
    // The full-width digits are shown, and looked up, as the ASCII keys 001 and 31.
    EXPECT_EQ(edit("TextDWBM")->text(), "001");
    EXPECT_EQ(edit("TEXTDWMC")->text(), "机械厂");
    EXPECT_EQ(edit("Text1(0)")->text(), "31");
    EXPECT_EQ(edit("Text1(1)")->text(), "李娜");
    EXPECT_TRUE(rec.messages().isEmpty());
}

// Instantiates the window tests for both engines.
TAS_BOTH_ENGINES(BjjsqWindow);
