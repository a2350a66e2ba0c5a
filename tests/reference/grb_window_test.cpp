// The employee record window driven offscreen: look-up, Enter chain with its format
// checks, department look-up, and a save that goes only to the employee looked up.
#include "code_window_driver.h"
#include "reference/windows/grb.h"
#include "recorders.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::control;
using tas::test::focusName;
using tas::test::typeAndEnter;

// Fixture that seeds unit 001, two departments and three employees, staff number 8 twice in the
// unit, then opens a fresh grb window as the active one; TearDown destroys the window before the
// database is torn down.
class GrbWindow : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Unit 001 is the one lookUp types by default; the tests expect its name in Textdwmc.
        tas::test::seedUnit(db(), {});
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES"
                   " ('00', '默认', '', '', '', ''), ('01', '财务', '', '', '', '')");
        tas::test::seedEmployees(db(), {{.gh = "7", .xm = "张三", .CJGZNY = "199001", .gl92 = "0203", .sfzh = "110101700101123",
                              .pjgz = " 3000", .bm = "01", .Y = 1, .e = 0, .s = 1},
                             {.gh = "8", .xm = "王五", .CJGZNY = "199001", .gl92 = "0000", .sfzh = "110101700101124",
                              .pjgz = " 3000", .bm = "00", .Y = 0, .e = 0, .s = 0},
                             {.gh = "8", .xm = "赵六", .CJGZNY = "199001", .gl92 = "0000", .sfzh = "110101700101125",
                              .pjgz = " 3000", .bm = "00", .Y = 0, .e = 0, .s = 0}});
        w = std::make_unique<grb>();
        tas::test::openActive(*w);
    }
    void TearDown() override
    {
        // Reset before DbTest::TearDown, so the window is destroyed while its database is still
        // set up.
        w.reset();
        DbTest::TearDown();
    }
    // Box i is the control named Text followed by i, so text(5) is the ID box Text5.
    QLineEdit *text(int i) { return control<QLineEdit>(*w, QStringLiteral("Text%1").arg(i)); }
    QPushButton *save() { return control<QPushButton>(*w, "Command1"); }
    QPushButton *next() { return control<QPushButton>(*w, "Command3"); }
    // The unit is typed first: the Enter in Text1 looks the staff number up within the unit
    // already in Textdwbm.
    void lookUp(const QString &gh, const QString &dwbm = "001")
    {
        typeAndEnter(*w, "Textdwbm", dwbm);
        typeAndEnter(*w, "Text1", gh);
    }
    // Read by staff number alone, which is unambiguous here because only one seeded row has gh 7.
    QString xm() { return scalar(db(), "SELECT xm FROM grb_d WHERE gh = '7'").toString(); }

    std::unique_ptr<grb> w;
};

TEST_P(GrbWindow, LooksUpThePersonAndWalksTheEnterChain)
{
    test::MessageRecorder rec;
    // A fresh window waits for the unit: the person boxes and the save stay disabled until a
    // look-up succeeds.
    EXPECT_EQ(focusName(), "Textdwbm");
    EXPECT_FALSE(text(2)->isEnabled());
    EXPECT_FALSE(save()->isEnabled());
    lookUp("7");
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), "第一分公司");
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(text(2)->text(), "张三");
    EXPECT_EQ(text(5)->text(), "110101700101123");
    // Text13 shows the description of department 01 from bma; Check1 and Check2 follow the flags Y
    // 1 and e 0.
    EXPECT_EQ(text(13)->text(), "财务");
    EXPECT_TRUE(control<QCheckBox>(*w, "Check1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*w, "Check2")->isChecked());
    EXPECT_TRUE(text(2)->isEnabled());
    EXPECT_TRUE(save()->isEnabled());
    EXPECT_EQ(focusName(), "Text2");

    // Enter on each box from the name to Text11 moves to the next; the stored values pass their
    // format checks, so nothing stops the walk.
    const char *chain[] = {"Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10", "Text11"};
    for (const char *box : chain)
        QTest::keyClick(control<QLineEdit>(*w, box), Qt::Key_Return);
    EXPECT_EQ(focusName(), "Check1");
    // keyClick goes straight to the widget named: Space ticks Check2, and Return on Check3 leaves
    // the check boxes for Text12.
    QTest::keyClick(control<QCheckBox>(*w, "Check1"), Qt::Key_A);
    QTest::keyClick(control<QCheckBox>(*w, "Check2"), Qt::Key_Space);
    EXPECT_TRUE(control<QCheckBox>(*w, "Check2")->isChecked());
    QTest::keyClick(control<QCheckBox>(*w, "Check3"), Qt::Key_Return);
    EXPECT_EQ(focusName(), "Text12");
    // Text13 is not in the chain: Enter in Text12 goes on to Text14, past the description.
    for (int i : {12, 14, 15})
        QTest::keyClick(text(i), Qt::Key_Return);
    QTest::keyClick(text(16), Qt::Key_Return);
    EXPECT_EQ(focusName(), "Command1");
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(GrbWindow, NotFoundAndAmbiguousPersons)
{
    test::MessageRecorder rec;
    // The first look-up succeeds, so the one message counted below belongs to the second.
    lookUp("7");
    lookUp("1234567890");
    ASSERT_EQ(rec.messages().size(), 1);
    // Ten digits typed, nine in the box: the tenth did not get in, and the kept text is selected
    // so the next typing replaces it.
    EXPECT_EQ(text(1)->selectedText(), "123456789"); // ready to be typed over
    EXPECT_EQ(rec.last().text, "此工号人员不存在！");
    EXPECT_EQ(rec.last().title, "查找....");
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);
    // The failed look-up disables the person boxes and the save again, though the boxes keep the
    // earlier person's text.
    EXPECT_FALSE(text(2)->isEnabled());
    EXPECT_EQ(text(2)->text(), "张三"); // the earlier person stays shown
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(focusName(), "Text1");

    // Two rows with staff number 8 in unit 001 give a different notice, and still no save.
    lookUp("8");
    EXPECT_EQ(rec.last().text, "此工号人员不止一个，请重新输入！");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_FALSE(save()->isEnabled());
}

TEST_P(GrbWindow, FormatChecksKeepTheFocusInTheBox)
{
    test::MessageRecorder rec;
    lookUp("7");
    struct Case { int box; const char *typed; const char *notice; const char *focus; };
    // A wrong length keeps the focus and raises one notice; "abcdef" has the right length and
    // moves on without one.
    const Case cases[] = {
        {3, "19900", "参加工作年月 格式不对 ！4位年2位月", "Text3"},
        {3, "abcdef", nullptr, "Text4"},
        {4, "203", "92年底前工龄 格式不对 ！4位 年年月月", "Text4"},
        {5, "1101011970010112", "身份证号 格式不对 ！15/18位 ", "Text5"},
        {5, "110101197001011234", nullptr, "Text6"},
    };
    for (const Case &c : cases) {
        // Cleared each round so a case counts only its own messages.
        rec.clear();
        typeAndEnter(*w, QStringLiteral("Text%1").arg(c.box), QString::fromUtf8(c.typed));
        if (c.notice) {
            ASSERT_EQ(rec.messages().size(), 1) << c.typed;
            EXPECT_EQ(rec.last().text, QString::fromUtf8(c.notice));
            EXPECT_EQ(rec.last().title, "提示：");
        } else {
            EXPECT_TRUE(rec.messages().isEmpty()) << c.typed;
        }
        EXPECT_EQ(focusName(), c.focus) << c.typed;
    }
    // Nineteen characters set, eighteen kept: the ID box holds at most 18.
    text(5)->setText("1101011970010112345");
    EXPECT_EQ(text(5)->text().size(), 18);
}

TEST_P(GrbWindow, DepartmentLookUp)
{
    test::MessageRecorder rec;
    lookUp("7");
    struct Case { const char *typed; const char *code; const char *description; const char *focus; };
    // Empty input gives the default department 00; the unknown "05" becomes 00 with the
    // description 无; a one-character code changes nothing, so the 无 left by the previous case
    // stays.
    const Case cases[] = {
        {"", "00", "默认", "Text14"}, {"01", "01", "财务", "Text14"}, {"05", "00", "无", "Text14"},
        {"1", "1", "无", "Text12"}, // one character: nothing happens
    };
    for (const Case &c : cases) {
        typeAndEnter(*w, "Text12", QString::fromUtf8(c.typed));
        EXPECT_EQ(text(12)->text(), c.code) << c.typed;
        EXPECT_EQ(text(13)->text(), QString::fromUtf8(c.description)) << c.typed;
        EXPECT_EQ(focusName(), c.focus) << c.typed;
    }
    // With the default row gone, an empty code finds no description and shows 无.
    exec(db(), "DELETE FROM bma WHERE bm = '00'");
    typeAndEnter(*w, "Text12", "");
    EXPECT_EQ(text(13)->text(), "无");
}

TEST_P(GrbWindow, SavesTheLookedUpPersonThenOffersTheNext)
{
    test::MessageRecorder rec;
    lookUp("7");
    text(2)->setText("张三丰");
    text(15)->setText("北京路1号");
    control<QCheckBox>(*w, "Check1")->setChecked(false);
    save()->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "该人员基本信息已修改 ！");
    EXPECT_EQ(rec.last().title, "提示：");
    EXPECT_EQ(xm(), "张三丰");
    EXPECT_EQ(scalar(db(), "SELECT lxdz FROM grb_d WHERE gh = '7'").toString(), "北京路1号");
    EXPECT_EQ(scalar(db(), "SELECT Y FROM grb_d WHERE gh = '7'").toInt(), 0);
    // After the save the save button is disabled and the focus waits on Command3.
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_TRUE(next()->isEnabled());
    EXPECT_EQ(focusName(), "Command3");

    // "继续" empties the person's boxes and keeps the unit and the check boxes.
    control<QCheckBox>(*w, "Check3")->setChecked(true);
    // Check3 was ticked just before, so its state after the click shows the check boxes survive.
    next()->click();
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(text(i)->text().isEmpty()) << i;
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwbm")->text(), "001");
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), "第一分公司");
    EXPECT_TRUE(control<QCheckBox>(*w, "Check3")->isChecked());
    EXPECT_EQ(focusName(), "Text1");
}

TEST_P(GrbWindow, NumbersTypedThroughAChineseInputMethodAreSavedAsAscii)
{
    test::MessageRecorder rec;
    lookUp("7");
    struct Case { int box; const char16_t *typed; const char *shown; };
    // Full-width digits, point and minus show as ASCII and the ideographic space U+3000 becomes a
    // plain blank; the name box Text2 keeps the full-width digit.
    const Case cases[] = {
        {3, u"１９９５０７", "199507"}, {4, u"０３０５", "0305"},   {6, u"１２０", "120"},
        {7, u"３６０００．５", "36000.5"}, {8, u"－１", "-1"},       {11, u"\u3000８", " 8"},
        {2, u"张３", nullptr}, // a name is no number: taken as typed
    };
    for (const Case &c : cases) {
        // Everything is selected first, so the committed text replaces the box's content instead
        // of being inserted into it.
        text(c.box)->selectAll();
        QInputMethodEvent e;
        e.setCommitString(QString::fromUtf16(c.typed));
        QApplication::sendEvent(text(c.box), &e);
        EXPECT_EQ(text(c.box)->text(), c.shown ? QString::fromUtf8(c.shown) : QString::fromUtf16(c.typed)) << c.box;
    }
    save()->click();
    // Text6 and Text7 are saved into LJJFY and LJJFZE; the name is stored with its full-width
    // digit.
    const ResultSet rs = fetchAll(db(), "SELECT CJGZNY, gl92, LJJFY, LJJFZE, xm FROM grb_d WHERE gh = '7'");
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), "199507");
    EXPECT_EQ(rs.rows[0][1].toString(), "0305");
    EXPECT_EQ(rs.rows[0][2].toString(), "120");
    EXPECT_EQ(rs.rows[0][3].toString(), "36000.5");
    EXPECT_EQ(rs.rows[0][4].toString(), QString::fromUtf16(u"张３"));
}

// An ID that had an ASCII check letter, typed over by keys in full width or with a
// lower-case check letter, stays the ID the queries find: ASCII, the capital X.
TEST_P(GrbWindow, AnIdTypedOverInFullWidthOrLowerCaseIsSavedInASCIIWithTheCapitalX)
{
    test::MessageRecorder rec;
    for (const QString &typed : {QStringLiteral("１１０１０１１９７００１０１１２３Ｘ"), QStringLiteral("11010119700101123x")}) {
        SCOPED_TRACE(typed.toStdString());
        // Each round resets the stored ID to 17 digits and a capital ASCII X, the form both
        // typings must come back to.
        exec(db(), "UPDATE grb_d SET sfzh = '11010119700101123X' WHERE gh = '7'");
        lookUp("7");
        // Enter through Text2 to Text4 reaches the ID box by keys alone.
        for (const char *box : {"Text2", "Text3", "Text4"})
            QTest::keyClick(control<QLineEdit>(*w, box), Qt::Key_Return);
        ASSERT_EQ(focusName(), "Text5");
        // Ctrl+A selects the ID, so the typed text replaces it.
        test::press(Qt::Key_A, Qt::ControlModifier);
        test::typeText(typed);
        EXPECT_EQ(text(5)->text(), "11010119700101123X");
        save()->click();
        EXPECT_EQ(rec.last().text, "该人员基本信息已修改 ！");
        EXPECT_EQ(scalar(db(), "SELECT sfzh FROM grb_d WHERE gh = '7'").toString(), "11010119700101123X");
        // Command3 empties the boxes, so the next round starts with a fresh look-up.
        next()->click();
    }
}

TEST_P(GrbWindow, EditingAKeyAfterTheLookUpStopsTheSave)
{
    test::MessageRecorder rec;
    // Once for each key box: after a successful look-up, a change to the staff number or to the
    // unit disables the save.
    for (const char *key : {"Text1", "Textdwbm"}) {
        lookUp("7");
        ASSERT_TRUE(save()->isEnabled());
        text(2)->setText("别人");
        control<QLineEdit>(*w, key)->setText("8");
        EXPECT_FALSE(save()->isEnabled()) << key;
    }
    EXPECT_EQ(xm(), "张三");
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(GrbWindow, SaveChecksTheFormattedBoxesAgain)
{
    test::MessageRecorder rec;
    lookUp("7");
    text(2)->setText("张三丰");
    // Changed by setText, not by Enter, so no format check has seen it yet.
    text(4)->setText("02"); // changed without Enter
    save()->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "92年底前工龄 格式不对 ！4位 年年月月");
    // The save stops at the bad box: one notice, the focus in Text4, nothing written and the save
    // still enabled.
    EXPECT_EQ(focusName(), "Text4");
    EXPECT_EQ(xm(), "张三");
    EXPECT_TRUE(save()->isEnabled());
}

TEST_P(GrbWindow, SaveRefusesCountersAndAmountsThatAreNoNumbers)
{
    test::MessageRecorder rec;
    struct Case { int box; const char *typed; const char *message; };
    // Text6 takes whole months 0 to 999; Text7 to Text9 take a plain decimal with an optional
    // minus, no exponent, separator or double sign; Text10 and Text11 must stay below 10^12 in
    // size, so 1000000000000 and -99999999999999 fail.
    const Case cases[] = {
        {6, "12个月", "累计缴费月必须是0至999的整数月数，未保存！"},
        {6, "12.5", "累计缴费月必须是0至999的整数月数，未保存！"},
        {6, "999999999999.99", "累计缴费月必须是0至999的整数月数，未保存！"},
        {6, "-1", "累计缴费月必须是0至999的整数月数，未保存！"},
        {7, "1e308", "累计缴费总额必须是数字（可带负号），未保存！"},
        {8, "1,200", "累计个人缴费必须是数字（可带负号），未保存！"},
        {9, "--1", "当年缴费月必须是数字（可带负号），未保存！"},
        {10, "1000000000000", "当年缴费总额数值过大（须小于1000000000000），未保存！"},
        {11, "-99999999999999", "当年个人缴费数值过大（须小于1000000000000），未保存！"},
    };
    lookUp("7");
    text(2)->setText("张三丰");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.clear();
        // Each box gets its looked-up value back after its case, so the next save fails on its own
        // box only.
        const QString before = text(c.box)->text();
        text(c.box)->setText(QString::fromUtf8(c.typed));
        save()->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(rec.last().title, "提示：");
        EXPECT_EQ(focusName(), QStringLiteral("Text%1").arg(c.box));
        EXPECT_EQ(xm(), "张三");
        EXPECT_TRUE(save()->isEnabled()); // the box can be corrected and saved
        text(c.box)->setText(before);
    }
    // Empty boxes, blanks around a number and a minus sign are saved, each as the
    // number's plain text.
    text(6)->setText("999");
    text(7)->setText(" -12.5 ");
    text(8)->setText("12.");
    text(9)->setText("");
    text(10)->setText("-0");
    text(11)->setText("０１２\t");
    rec.clear();
    save()->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "该人员基本信息已修改 ！");
    EXPECT_EQ(xm(), "张三丰");
    // Traced: 999 is the top month count; " -12.5 " loses its blanks; "12." becomes 12; the empty
    // box stays empty; "-0" becomes 0; "０１２\t" is turned to ASCII, trimmed and loses its leading
    // zero, giving 12.
    EXPECT_EQ(scalar(db(), "SELECT LJJFY || '|' || LJJFZE || '|' || LJGRJF || '|' || dnjfy || '|' || dnjfze || '|' || dngrjf"
                           " FROM grb_d WHERE gh = '7'")
                  .toString(),
              "999|-12.5|12||0|12");
}

TEST_P(GrbWindow, AFailedSaveIsReportedAndWritesNothing)
{
    test::MessageRecorder rec;
    lookUp("7");
    exec(db(), "UPDATE grb_d SET dwbm = '002' WHERE gh = '7'"); // moved by another workstation
    text(2)->setText("张三丰");
    save()->click();
    ASSERT_EQ(rec.messages().size(), 1);
    // The save finds no row under the key looked up: an error notice, nothing written, and the
    // window moves on as after a save, with save disabled and Command3 enabled.
    EXPECT_EQ(rec.last().text, "保存时发现错误！请核准输入数据是否正确无误？");
    EXPECT_EQ(xm(), "张三");
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_TRUE(next()->isEnabled());
}

TEST_P(GrbWindow, ADatabaseThatRefusesTheWriteIsReportedWithItsCause)
{
    test::MessageRecorder rec;
    lookUp("7");
    text(2)->setText("张三丰");
    test::setReadOnly(db(), true);
    // Clicked as a user clicks: the failure leaves the handler and reaches the program's own.
    QTest::mouseClick(save(), Qt::LeftButton);
    // Write access comes back before the checks, since a failing ASSERT would return early and
    // leave the database read-only.
    test::setReadOnly(db(), false);
    ASSERT_EQ(rec.messages().size(), 1);
    // The notice begins with the cause text for a read-only database, under the title 错误.
    EXPECT_TRUE(rec.last().text.startsWith(causeText(DbCause::ReadOnly))) << rec.last().text.toStdString();
    EXPECT_EQ(rec.last().title, "错误");
    EXPECT_EQ(xm(), "张三");
}

TEST_P(GrbWindow, ClickedCheckBoxesMoveOnAndReopeningStartsAfresh)
{
    test::MessageRecorder rec;
    lookUp("7");
    struct Case { const char *box; const char *focus; bool ticked; };
    const Case cases[] = {{"Check1", "Check2", false}, {"Check2", "Check3", true}, {"Check3", "Text12", false}};
    for (const Case &c : cases) {
        auto *box = control<QCheckBox>(*w, c.box);
        // Clicked inside each box near its left edge; every click toggles its box and moves the
        // focus on, so Y 1 is cleared, e 0 set and s 1 cleared.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(focusName(), c.focus) << c.box;
        EXPECT_EQ(box->isChecked(), c.ticked) << c.box;
    }
    // A department without a description row empties the description; a longer stored
    // identity number shows its first 18 characters.
    exec(db(), "UPDATE grb_d SET bm = '09', sfzh = '1101011970010112345' WHERE gh = '7'");
    // A stale description is put in first, so the empty text after the look-up shows the look-up
    // cleared it.
    text(13)->setText("旧");
    lookUp("7");
    EXPECT_EQ(text(13)->text(), "");
    // The 19-character stored ID shows as its first 18 characters.
    EXPECT_EQ(text(5)->text(), "110101197001011234");
    save()->click();
    // Closed and opened again: the state of a fresh opening, whatever came before.
    w->reject();
    tas::test::openActive(*w);
    EXPECT_EQ(focusName(), "Textdwbm");
    EXPECT_FALSE(text(2)->isEnabled());
    EXPECT_TRUE(text(2)->text().isEmpty());
    EXPECT_FALSE(next()->isEnabled());
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*w, "Check1")->isChecked());
}

TAS_BOTH_ENGINES(GrbWindow);

// Keys only: a check box of the Enter chain ticked by Space is input: Escape asks before
// throwing it away, and Escape on a check box of the chain asks as everywhere else,
// instead of moving on.
TEST_P(GrbWindow, ATickBySpaceIsInputThatEscapeAsksAbout)
{
    using test::press;
    test::MessageRecorder rec;
    lookUp("7");
    // From Text12 three Shift+Tab steps go back through Check3 and Check2 to Check1.
    text(12)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), "Check1"); // 养老个人缴费, ticked for him
    // Space unticks Check1, ticked from Y 1, and moves the focus to Check2.
    press(Qt::Key_Space);
    EXPECT_FALSE(control<QCheckBox>(*w, "Check1")->isChecked());
    EXPECT_EQ(focusName(), "Check2");
    // Escape on a check box of the chain and on a text box asks the same discard question each
    // time; No keeps the window open and the focus where it was.
    for (const char *on : {"Check2", "Text2"}) {
        control<QWidget>(*w, on)->setFocus(Qt::TabFocusReason);
        rec.clear();
        rec.answer(MsgAnswer::No);
        press(Qt::Key_Escape);
        EXPECT_EQ(rec.texts(), QStringList({"放弃已输入的内容吗？"})) << on;
        EXPECT_TRUE(w->isVisible()) << on;
        EXPECT_EQ(focusName(), on);
    }
    // Both refusals kept the untick.
    EXPECT_FALSE(control<QCheckBox>(*w, "Check1")->isChecked());
}
