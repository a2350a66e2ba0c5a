// The account interest and the two pension calculators driven offscreen: Enter
// chains, fills, caps, messages and results as the boxes show them.
#include "code_window_driver.h"
#include "calculators/windows/jgylj.h"
#include "calculators/windows/lljsq.h"
#include "calculators/windows/yljjsq.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::control;
using tas::test::focusName;
using tas::test::typeAndEnter;

namespace {

// A box typed into that is no plain number, or too large for any account, is named in
// a warning; nothing is computed and the focus goes to it.
struct RefusedCase {
    // Object name of the entry box that the case types into.
    const char *box;
    const char16_t *typed;
    bool enter; // Enter in the box, else the window's computing button
    // Exact warning text that is expected. The same text names the box and gives the reason,
    // either that it is not a number or that it is too large.
    const char *message;
};

// Fixture for one calculator window type W. It adds lookups by object name and a check that typed
// input is refused. The window w and the message recorder rec come from WindowTest.
template <typename W>
class CalculatorWindow : public tas::test::WindowTest<W>
{
protected:
    QLineEdit *edit(const QString &name) { return control<QLineEdit>(*this->w, name); }
    QString text(const QString &name) { return edit(name)->text(); }
    // Types the case's text, presses Enter in the box or the button compute, and
    // expects the one warning titled title with the focus in the box.
    void expectRefused(const RefusedCase &c, const char *compute, const char *title)
    {
        // The recorder is emptied first, so the single warning counted below comes only from this
        // input.
        this->rec.clear();
        if (c.enter) {
            typeAndEnter(*this->w, c.box, QString::fromUtf16(c.typed));
        } else {
            edit(c.box)->setText(QString::fromUtf16(c.typed));
            control<QPushButton>(*this->w, compute)->click();
        }
        // This is an ASSERT so that last() is never read when no message was recorded.
        ASSERT_EQ(this->rec.messages().size(), 1);
        EXPECT_EQ(this->rec.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(this->rec.last().title, QString::fromUtf8(title));
        EXPECT_EQ(focusName(), c.box);
    }
};

class LljsqWindow : public CalculatorWindow<lljsq> {};
class YljjsqWindow : public CalculatorWindow<yljjsq>
{
protected:
    // The rows are stored out of year order and include 1997. The list test expects seven years
    // starting at 1998, so 1997 is not listed and 2003 with wage 1480 is the year chosen.
    void seed() override
    {
        exec(db(), "INSERT INTO pjgz (nd, pjgz) VALUES ('2003', 1480), ('1998', 900), ('1999', 1000), ('2000', 1100),"
                   " ('2001', 1200), ('2002', 1300), ('2004', 1600), ('1997', 800)");
    }
};
// This fixture has no seed of its own, so the window opens with no wage rows at all.
class EmptyWagesWindow : public CalculatorWindow<yljjsq> {};
class JgyljWindow : public CalculatorWindow<jgylj> {};

} // namespace

TEST_P(LljsqWindow, FillsTheAmountsCapsTheMonthsAndBuildsTheAccount)
{
    // Pressing Enter on an empty first base still fills the three amounts and moves the focus on.
    EXPECT_EQ(focusName(), "Text1(0)");
    typeAndEnter(*w, "Text1(0)", "");
    EXPECT_EQ(text("a931"), "6.4");
    EXPECT_EQ(text("a932"), "17.1");
    EXPECT_EQ(text("a933"), "17.8");
    EXPECT_EQ(focusName(), "Text1(1)");
    // 16 months is answered with one warning, cut back to 15, and the focus then moves on.
    typeAndEnter(*w, "Text1(1)", "16");
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "    月数过大  !    ");
    EXPECT_EQ(rec.last().title, "警告");
    EXPECT_EQ(text("Text1(1)"), "15");
    EXPECT_EQ(focusName(), "Text1(2)");
    typeAndEnter(*w, "Text1(3)", "13");
    EXPECT_EQ(rec.last().text, "  月数过大  !    ");
    EXPECT_EQ(text("Text1(3)"), "12");
    // A base of 100000 gives the same a981 and a982 as the huge base in the full-width test. The
    // base is therefore held at an upper limit before the amounts are taken.
    typeAndEnter(*w, "Text1(10)", "100000");
    EXPECT_EQ(text("a981"), "142.8");
    EXPECT_EQ(text("a982"), "171.4");
    // This year's third amount is fixed at 0 and its box is disabled.
    EXPECT_EQ(text("a983"), "0");
    EXPECT_FALSE(edit("a983")->isEnabled());
    // Enter in the last month box leaves the focus where it is.
    typeAndEnter(*w, "Text1(19)", "12");
    EXPECT_EQ(focusName(), "Text1(19)");

    // The worked year: 12 months of 10.6, 20 and 17.8 at 5 %, then a year without months.
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (e->objectName().startsWith("Text1("))
            e->clear();
    edit("Text1(1)")->setText("12");
    edit("a931")->setText("10.6");
    edit("a932")->setText("20");
    edit("a933")->setText("17.8");
    control<QRadioButton>(*w, "Option1(0)")->click();
    // Choosing the first rate option loads this set into the window's rates table.
    EXPECT_EQ(w->rates[6], 0.025);
    control<QPushButton>(*w, "com")->click();
    EXPECT_EQ(text("x931"), "12");
    EXPECT_EQ(text("x932"), "133.6");
    EXPECT_EQ(text("x933"), "609.9");
    EXPECT_EQ(text("x942"), "149.7");
    EXPECT_EQ(text("x943"), "683.1");
    EXPECT_EQ(text("x021"), "12");

    // Another rate set empties every result.
    control<QRadioButton>(*w, "Option1(1)")->click();
    // Switching to the second set replaces the table and empties the results. Typed amounts such
    // as a931 are kept.
    EXPECT_EQ(w->rates[0], 0);
    EXPECT_EQ(text("x933"), "");
    EXPECT_EQ(text("a931"), "10.6");

    // A result box typed over with text that is no number: said, nothing computed.
    edit("x952")->setText("abc");
    rec.clear();
    control<QPushButton>(*w, "com")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "个人帐户记帐中有不是数字的内容，请改正或清除后再计算！");
    // The earlier result box stays empty, which shows nothing was computed.
    EXPECT_EQ(text("x931"), "");
}

TEST_P(YljjsqWindow, ComputesThePartsAndKeepsTheTotalCurrent)
{
    auto *combo = control<QComboBox>(*w, "COMBO1");
    ASSERT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->itemText(0), "1998");
    EXPECT_EQ(combo->currentText(), "2003"); // the sixth year in year order
    EXPECT_EQ(text("Text1(5)"), "1480");
    // The opening parts follow from the 2003 wage of 1480. Text2 is 296 (1480 × 0.2), and Text6 is
    // 376 = 296 + 0 + 80.
    EXPECT_EQ(text("Text2"), "296");
    EXPECT_EQ(text("Text4"), "0");
    EXPECT_EQ(text("Text7"), "80");
    EXPECT_EQ(text("Text6"), "376");

    typeAndEnter(*w, "Text1(0)", "7");
    EXPECT_EQ(focusName(), "Text1(1)");
    typeAndEnter(*w, "Text1(1)", "张伟");
    // 251 does not fit the years-and-months form, so a prompt appears and the focus stays in the
    // box.
    typeAndEnter(*w, "Text1(2)", "251");
    EXPECT_EQ(rec.last().text, "92年底前工龄输入不正确，应为 年年月月！");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(focusName(), "Text1(2)");
    typeAndEnter(*w, "Text1(2)", "2507");
    // The test expects 2507 to give gl92 = 26 and Text4 = 288.6, which is 26 × 11.1.
    EXPECT_EQ(w->gl92, 26);
    EXPECT_EQ(text("Text4"), "288.6");
    EXPECT_EQ(focusName(), "Text1(3)");
    typeAndEnter(*w, "Text1(3)", "5000");
    EXPECT_EQ(text("Text5"), "180");
    EXPECT_EQ(focusName(), "Text1(4)");
    typeAndEnter(*w, "Text1(4)", "24013");
    EXPECT_EQ(text("Text3"), "200.1");
    // Text6 is the sum of the parts: 296 + 288.6 + 180 + 200.1 + 80 = 1044.7.
    EXPECT_EQ(text("Text6"), "1044.7");
    EXPECT_EQ(focusName(), "COMBO1");
    // Enter in the year list moves the focus to the compute button.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(focusName(), "Command1");
    // Choosing 1998 recomputes every part from its wage of 900: Text2 is 180 and Text6 is 180 +
    // 176.8 + 180 + 200.1 + 0 = 736.9.
    combo->setCurrentIndex(0); // 1998: no holiday raise
    EXPECT_EQ(text("Text7"), "0");
    EXPECT_EQ(text("Text2"), "180");
    EXPECT_EQ(text("Text4"), "176.8"); // 26 years of 6.8
    EXPECT_EQ(text("Text6"), "736.9");
}

TEST_P(EmptyWagesWindow, OpensWithAnEmptyListAndAWageOfZero)
{
    EXPECT_EQ(control<QComboBox>(*w, "COMBO1")->count(), 0);
    EXPECT_EQ(text("Text1(5)"), "");
    EXPECT_EQ(text("Text2"), "0");
    EXPECT_EQ(text("Text6"), "0");
    EXPECT_TRUE(rec.messages().isEmpty());
    // Without a wage row, a length of service still gives a Text4 of 0.
    typeAndEnter(*w, "Text1(2)", "3012");
    EXPECT_EQ(text("Text4"), "0");
}

// Keys only: the last amount typed and left by Tab is computed as by Enter, and the focus
// goes on to the retirement year instead of "退出", where the next Enter would lose it.
TEST_P(YljjsqWindow, TabFromTheLastAmountComputesAsEnterDoes)
{
    using tas::test::press;
    // TabFocusReason makes the box behave as if it had been reached by Tab.
    edit("Text1(4)")->setFocus(Qt::TabFocusReason);
    tas::test::typeText("50000");
    press(Qt::Key_Tab);
    const QString computed = text("Text3");
    EXPECT_FALSE(computed.isEmpty());
    EXPECT_EQ(focusName(), "COMBO1");
    // Text3 is cleared so the value compared next comes only from the Enter path.
    edit("Text3")->clear();
    typeAndEnter(*w, "Text1(4)", "50000");
    EXPECT_EQ(text("Text3"), computed);
}

TEST_P(LljsqWindow, ReadsFullWidthDigitsAndHoldsAHugeBaseAtTheUpperLimit)
{
    typeAndEnter(*w, "Text1(10)", "１０２４．２"); // 1998: 51.21 rises to 51.3
    EXPECT_EQ(text("Text1(10)"), "1024.2");
    EXPECT_EQ(text("a981"), "51.3");
    EXPECT_EQ(text("a982"), "61.5");
    // Full-width digits are converted to ASCII before the month cap turns 13 into 12.
    typeAndEnter(*w, "Text1(11)", "１３");
    EXPECT_EQ(text("Text1(11)"), "12");
    typeAndEnter(*w, "Text1(10)", "999999999999.99");
    EXPECT_EQ(text("a981"), "142.8");
    EXPECT_EQ(text("a982"), "171.4");
}

TEST_P(JgyljWindow, ComputesSubtotalsIncreaseAndTotal)
{
    EXPECT_EQ(focusName(), "ZWGZ");
    // Computing with every box empty gives 0 for each subtotal and for the total.
    control<QPushButton>(*w, "Command1")->click();
    for (const char *r : {"xj1", "xj2", "xj3", "yljze"})
        EXPECT_EQ(control<QLabel>(*w, r)->text(), "0") << r;
    EXPECT_EQ(text("ZFJE"), "0");
    // ZFJE starts disabled and is only filled by the computation.
    EXPECT_FALSE(edit("ZFJE")->isEnabled());
    edit("JBGZ")->setText("２３４．５６"); // full width, as a Chinese input method types it
    EXPECT_EQ(text("JBGZ"), "234.56");
    edit("TXFBL")->setText("85");
    edit("YHBL")->setText("");
    edit("BXZE95")->setText("1235");
    edit("ZFBL")->setText("3");
    edit("JCGZ")->setText("120.5");
    edit("GLGZ")->setText("30.25");
    edit("JTF")->setText("8");
    control<QPushButton>(*w, "Command1")->click();
    // 234.56 × 85 % = 199.376, shown as 199.4.
    EXPECT_EQ(control<QLabel>(*w, "xj1")->text(), "199.4");
    // 120.5 + 30.25 = 150.75.
    EXPECT_EQ(control<QLabel>(*w, "xj2")->text(), "150.75");
    // 1235 × 3 % = 37.05, which is shown as 37.1. This is expected to round upward.
    EXPECT_EQ(text("ZFJE"), "37.1");
    // The total is 199.4 + 150.75 + 37.1 + 8 = 395.25.
    EXPECT_EQ(control<QLabel>(*w, "yljze")->text(), "395.25");
    // Tab walks the entry boxes in item order to the buttons.
    edit("DFBT")->setFocus();
    QTest::keyClick(edit("DFBT"), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "TXFBL");
    edit("ZFBL")->setFocus();
    QTest::keyClick(edit("ZFBL"), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "JTF");
    QTest::keyClick(edit("JTF"), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "Command1");
}

TEST_P(LljsqWindow, TypedNumbersAreCheckedBeforeComputing)
{
    // The forms refused are exponent notation, thousands separators, trailing characters and
    // magnitudes of 1000000000000 or more. A magnitude that large is refused with either sign.
    const RefusedCase cases[] = {
        {"Text1(10)", u"1e308", true, "1998年缴费基数必须是数字（可带负号），未计算！"},
        {"Text1(0)", u"1000000000000", true, "1993年缴费基数数值过大（须小于1000000000000），未计算！"},
        {"Text1(11)", u"1e5", true, "1998年缴费月必须是数字（可带负号），未计算！"},
        {"Text1(1)", u"１２个月", false, "1993年缴费月必须是数字（可带负号），未计算！"},
        {"a932", u"abc", false, "1993年基数结帐额必须是数字（可带负号），未计算！"},
        {"a973", u"1,000", false, "1997年社会结帐额必须是数字（可带负号），未计算！"},
        {"a021", u"-1000000000000", false, "2002年个人缴费额数值过大（须小于1000000000000），未计算！"},
    };
    // A rate set is chosen first, so only the typed text can stop the computation.
    control<QRadioButton>(*w, "Option1(0)")->click();
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.box);
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            e->clear();
        // Every box is cleared before each case, so the case's box is the only input.
        expectRefused(c, "com", "警告");
        for (const char *result : {"a931", "a981", "x931", "x933", "x021"})
            EXPECT_EQ(text(result), c.box == QLatin1String(result) ? text(c.box) : "") << result;
    }
    // Blanks around a number and a minus sign are no fault.
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        e->clear();
    rec.clear();
    // Blanks around a month count and a negative amount pass the checks, so the computation runs.
    edit("Text1(1)")->setText(" 12 ");
    edit("a931")->setText("-1");
    control<QPushButton>(*w, "com")->click();
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(text("x931"), "12");
}

TEST_P(YljjsqWindow, AccountBalancesAreCheckedBeforeComputing)
{
    const RefusedCase cases[] = {
        {"Text1(3)", u"abc", true, "93年至97年底个人养老帐户储存总额必须是数字（可带负号），未计算！"},
        {"Text1(3)", u"5e3", true, "93年至97年底个人养老帐户储存总额必须是数字（可带负号），未计算！"},
        {"Text1(4)", u"２４０１３元", true, "至退休时个人养老帐户储存总额必须是数字（可带负号），未计算！"},
        {"Text1(4)", u"1000000000000.5", true, "至退休时个人养老帐户储存总额数值过大（须小于1000000000000），未计算！"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.box);
        // Every case here uses Enter, so no button name is needed.
        expectRefused(c, nullptr, "提示：");
        EXPECT_EQ(text("Text3"), "");
        EXPECT_EQ(text("Text5"), "");
        // Text6 keeps its opening total of 376 because nothing was recomputed.
        EXPECT_EQ(text("Text6"), "376");
    }
    // A full-width minus sign and digits are accepted. The negative balance gives a Text5 of 0.
    typeAndEnter(*w, "Text1(3)", "－５０００");
    EXPECT_EQ(text("Text5"), "0");
    EXPECT_EQ(focusName(), "Text1(4)");
}

TEST_P(JgyljWindow, ItemsAreCheckedBeforeComputing)
{
    const RefusedCase cases[] = {
        {"JBGZ", u"1e3", false, "级别工资必须是数字（可带负号），未计算！"},
        {"TXFBL", u"９０%", false, "按规定计发退休费比例%必须是数字（可带负号），未计算！"},
        {"BXZE95", u"1000000000000", false, "95年底累计个人缴费总额数值过大（须小于1000000000000），未计算！"},
        {"JTF", u"八", false, "交通费必须是数字（可带负号），未计算！"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.box);
        // The total label stays empty and ZFJE stays at its initial 0.
        expectRefused(c, "Command1", "提示");
        EXPECT_EQ(control<QLabel>(*w, "yljze")->text(), "");
        EXPECT_EQ(text("ZFJE"), "0");
        // The refused box is reset to 0, so each later case is stopped only by its own box.
        edit(c.box)->setText("0");
    }
    edit("JTF")->setText(" -8 ");
    control<QPushButton>(*w, "Command1")->click();
    // With every other item at 0 or empty, the trimmed -8 becomes the whole total.
    EXPECT_EQ(control<QLabel>(*w, "yljze")->text(), "-8");
}

// The first three window suites run on both database engines.
TAS_BOTH_ENGINES(LljsqWindow);
TAS_BOTH_ENGINES(YljjsqWindow);
TAS_BOTH_ENGINES(EmptyWagesWindow);
// The jgylj window suite runs only on SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, JgyljWindow, ::testing::Values(tas::Engine::SQLite), tas::test::engineName);
