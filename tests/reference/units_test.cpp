// Units: the single-row saves and the unit window's look-up, Enter chain, save
// button and messages.
#include "code_window_driver.h"
#include "recorders.h"
#include "reference/windows/DWGL.h"
#include "reference/windows/reference_windows.h"
#include "reference/units.h"
#include "test_database.h"
#include "ui/number_box.h"

#include <QPushButton>

using namespace tas;
using namespace tas::reference;
using namespace tas::test;

namespace {

// The window's message after a successful save.
const QString kSaved = QStringLiteral("保存成功！");
// The window's message for a refused save, shown below both for a code taken meanwhile and for a
// unit that does not exist.
const QString kFailed = QStringLiteral("保存时发现错误！请核准输入的数据！");

// Reads the seven non-key columns of one unit in a fixed order; a missing code gives an empty
// list, so value(0) then yields an empty text.
QVariantList unitRow(const QSqlDatabase &db, const QString &code)
{
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT dwmc, lxr, lxdh, lxdz, yzbm, jfrs, bz FROM DWB WHERE DWBM = ?"),
                            {code});
    return rs.rows.isEmpty() ? QVariantList() : rs.rows[0];
}

long long unitCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM DWB")).toLongLong();
}

// Unit 001 with every column filled except the remark, so blanks written by a save show in the
// stored row.
void addFactory(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("INSERT INTO DWB (DWBM, dwmc, lxr, lxdh, lxdz, yzbm, jfrs, bz)"
                            " VALUES ('001', '机械厂', '王工', '5551234', '东路1号', '100001', '12', NULL)"));
}

} // namespace

class Units : public DbTest {};

TEST_P(Units, AddNeedsThreeCharactersAndANewCode)
{
    addFactory(db());
    // The Unit fields run code, name, contact, phone, address, postcode, contributors and remark,
    // matching the stored row checked below.
    EXPECT_EQ(addUnit(db(), {QStringLiteral("002"), QStringLiteral("二厂"), {}, {}, {}, {}, QStringLiteral("7"), {}}),
              UnitSaved::Saved);
    EXPECT_EQ(unitRow(db(), QStringLiteral("002")),
              (QVariantList{QStringLiteral("二厂"), "", "", "", "", QStringLiteral("7"), ""}));
    // Two, zero and four characters are all refused for their length; '001' has three but already
    // belongs to the factory.
    const std::pair<const char *, UnitSaved> refused[] = {{"01", UnitSaved::NotThreeCharacters},
                                                          {"", UnitSaved::NotThreeCharacters},
                                                          {"0001", UnitSaved::NotThreeCharacters},
                                                          {"001", UnitSaved::CodeTaken}};
    for (const auto &[code, outcome] : refused)
        EXPECT_EQ(addUnit(db(), {QString::fromLatin1(code), QStringLiteral("重")}), outcome) << code;
    // No refused add wrote a row, and the factory's name is untouched.
    EXPECT_EQ(unitCount(db()), 2);
    EXPECT_EQ(unitRow(db(), QStringLiteral("001")).value(0).toString(), QStringLiteral("机械厂"));
}

TEST_P(Units, UpdateRewritesTheSevenColumnsOfThatUnitOnly)
{
    addFactory(db());
    // Blank fields are written too: the update empties contact, phone, address, postcode and
    // contributors, not only setting the name and remark.
    EXPECT_EQ(updateUnit(db(), {QStringLiteral("001"), QStringLiteral("机械总厂"), {}, {}, {}, {}, {}, QStringLiteral("改")}),
              UnitSaved::Saved);
    EXPECT_EQ(unitRow(db(), QStringLiteral("001")),
              (QVariantList{QStringLiteral("机械总厂"), "", "", "", "", "", QStringLiteral("改")}));
    // An unknown code is answered NoSuchUnit and is not inserted, as the count of one shows.
    EXPECT_EQ(updateUnit(db(), {QStringLiteral("009"), QStringLiteral("无")}), UnitSaved::NoSuchUnit);
    EXPECT_EQ(unitCount(db()), 1);
}

TEST_P(Units, AFailureOtherThanATakenCodeIsNoAnswerButAnError)
{
    addFactory(db());
    // With the database read-only the write fails for a reason other than a taken code; both calls
    // must throw DbError instead of returning an outcome.
    tas::test::setReadOnly(db(), true);
    for (bool adding : {true, false}) {
        const Unit u{adding ? QStringLiteral("002") : QStringLiteral("001"), QStringLiteral("二厂")};
        try {
            adding ? addUnit(db(), u) : updateUnit(db(), u);
            ADD_FAILURE() << "a write to a read-only database came back as an answer";
        } catch (const DbError &e) {
            EXPECT_EQ(int(e.cause()), int(DbCause::ReadOnly)) << adding;
        }
    }
    // Read-only is lifted before the check, and the factory's name shows neither attempt changed
    // it.
    tas::test::setReadOnly(db(), false);
    EXPECT_EQ(unitRow(db(), QStringLiteral("001")).value(0).toString(), QStringLiteral("机械厂"));
}

class UnitWindow : public WindowTest<DWGL>
{
protected:
    // Every window test starts with unit 001 in the database.
    void seed() override { addFactory(db()); }
    void opened() override
    {
        // Command1 is the save button; it and the code box are found by object name.
        save = control<QPushButton>(*w, QStringLiteral("Command1"));
        code = box(QStringLiteral("Textdwbm"));
    }
    QLineEdit *box(const QString &name) { return control<QLineEdit>(*w, name); }
    // Leaves the code box the way a user does, by the Tab key.
    void leaveCode()
    {
        code->setFocus();
        // Tab moves on and, like Enter, triggers the look-up of the typed code.
        QTest::keyClick(code, Qt::Key_Tab);
    }
    // Leaves the code box without a look-up: a click into the contact box.
    void clickAway()
    {
        // A mouse click moves the focus without Tab or Enter, so no look-up runs.
        QTest::mouseClick(box(QStringLiteral("lxr")), Qt::LeftButton);
        // A failed ASSERT here only ends this helper; the calling test carries on.
        ASSERT_FALSE(code->hasFocus());
    }

    QPushButton *save = nullptr;
    QLineEdit *code = nullptr;
};

TEST_P(UnitWindow, FoundUnitIsLoadedEditedThroughTheEnterChainAndSaved)
{
    // On opening, the focus is in the code box, nothing can be saved, and the box takes three
    // characters.
    EXPECT_EQ(focusName(), QStringLiteral("Textdwbm"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(controls::keyLength(code), 3);

    // Finding 001 asks nothing: the code box locks, the save opens, addNew stays NO and the focus
    // moves to the name.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("001"));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(w->addNew(), QStringLiteral("NO"));
    EXPECT_EQ(focusName(), QStringLiteral("Textdwmc"));
    EXPECT_EQ(box(QStringLiteral("lxdz"))->text(), QStringLiteral("东路1号"));
    EXPECT_EQ(box(QStringLiteral("jfrs"))->text(), QStringLiteral("12"));
    EXPECT_TRUE(box(QStringLiteral("bz"))->text().isEmpty());

    // Each Enter moves to the next box; jfrs is not in the chain, which runs from the postcode to
    // the remark and then to the save button.
    const char *chain[][2] = {{"Textdwmc", "lxr"}, {"lxr", "lxdh"}, {"lxdh", "lxdz"},
                              {"lxdz", "yzbm"},    {"yzbm", "bz"},  {"bz", "Command1"}};
    for (const auto &step : chain) {
        QLineEdit *b = box(QLatin1String(step[0]));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_EQ(focusName(), QLatin1String(step[1])) << step[0];
    }
    box(QStringLiteral("Textdwmc"))->setText(QStringLiteral("机械总厂"));
    // Clearing the contributors box stores an empty jfrs, while the untouched boxes keep the
    // loaded values.
    box(QStringLiteral("jfrs"))->clear();
    save->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, kSaved);
    EXPECT_EQ(rec.last().title, QStringLiteral("提示："));
    // The success message has the question icon and a title with a full-width colon, unlike the
    // plain '提示' of the look-up messages.
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);
    EXPECT_EQ(unitRow(db(), QStringLiteral("001")),
              (QVariantList{QStringLiteral("机械总厂"), QStringLiteral("王工"), QStringLiteral("5551234"),
                            QStringLiteral("东路1号"), QStringLiteral("100001"), "", ""}));
    // After a save the window is ready for another code, with the focus on Command2.
    EXPECT_TRUE(code->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Command2"));

    // Enter in the remark with "存盘" disabled leaves the focus there.
    box(QStringLiteral("bz"))->setFocus();
    QTest::keyClick(box(QStringLiteral("bz")), Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("bz"));
}

// A code handed over at once by a Chinese input method, after an ideographic blank and
// in full width, is the code: the box's limit of three counts the code read.
TEST_P(UnitWindow, ACodeTypedThroughAChineseInputMethodFindsTheUnit)
{
    code->setFocus();
    // The ideographic blank is dropped and the full-width digits become ASCII before the
    // three-character limit applies, so the box reads '001'.
    commitText(QStringLiteral("　００１"));
    EXPECT_EQ(code->text(), QStringLiteral("001"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(' ').toStdString();
    EXPECT_EQ(w->addNew(), QStringLiteral("NO"));
    EXPECT_EQ(box(QStringLiteral("Textdwmc"))->text(), QStringLiteral("机械厂"));
}

TEST_P(UnitWindow, NewCodeIsAddedOnYes)
{
    // An unknown three-character code asks whether to add it; with the recorder's default answer
    // the window enters adding mode and addNew reads YES.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("005"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("无此单位，需要增加新的单位吗？"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(w->addNew(), QStringLiteral("YES"));
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Textdwmc"));
    box(QStringLiteral("Textdwmc"))->setText(QStringLiteral("五厂"));
    box(QStringLiteral("jfrs"))->setText(QStringLiteral("8"));
    save->click();
    EXPECT_EQ(rec.last().text, kSaved);
    EXPECT_EQ(unitRow(db(), QStringLiteral("005")),
              (QVariantList{QStringLiteral("五厂"), "", "", "", "", QStringLiteral("8"), ""}));

    // Command2 empties the boxes and puts the focus back in the code box.
    control<QPushButton>(*w, QStringLiteral("Command2"))->click();
    EXPECT_TRUE(box(QStringLiteral("Textdwmc"))->text().isEmpty());
    EXPECT_EQ(focusName(), QStringLiteral("Textdwbm"));
}

TEST_P(UnitWindow, ACodeOfOtherThanThreeCharactersIsRefusedAtTheLookUp)
{
    // Looked up after a unit was found, so that a refusal must also withdraw that unit.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("001"));
    // Command2 after the found unit, so each refused code below starts from an emptied window.
    control<QPushButton>(*w, QStringLiteral("Command2"))->click();
    // Two, zero, one and two characters: '五厂' counts as two because the length is taken in
    // characters, not bytes.
    for (const char *typed : {"07", "", "1", "五厂"}) {
        rec.clear();
        typeAndEnter(*w, QStringLiteral("Textdwbm"), QString::fromUtf8(typed));
        ASSERT_EQ(rec.messages().size(), 1) << typed;
        EXPECT_EQ(rec.last().text, QStringLiteral("单位编码必须是3位！")) << typed;
        EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
        EXPECT_EQ(rec.last().buttons, MsgButtons::Ok);
        EXPECT_EQ(w->addNew(), QStringLiteral("NO")) << typed;
        EXPECT_TRUE(code->isEnabled()) << typed;
        EXPECT_EQ(focusName(), QStringLiteral("Textdwbm")) << typed;
        // Leaving the refused code must not reopen the save for the 001 found earlier.
        leaveCode();
        EXPECT_FALSE(save->isEnabled()) << typed;
    }
    // Three characters of any kind are looked up.
    rec.clear();
    // Three Han characters pass the length rule and are looked up like any code; the unit count
    // shows nothing was added.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("五厂二"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("无此单位，需要增加新的单位吗？"));
    EXPECT_EQ(unitCount(db()), 1);
}

TEST_P(UnitWindow, ACodeAddedMeanwhileIsReportedAndLeftAsItIs)
{
    // The look-up of 006 finds nothing; another writer then inserts 006 before the save.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("006"));
    exec(db(), QStringLiteral("INSERT INTO DWB (DWBM, dwmc) VALUES ('006', '他人所加')"));
    box(QStringLiteral("Textdwmc"))->setText(QStringLiteral("六厂"));
    save->click();
    // The add meets the taken code; the window reports kFailed and the other writer's row stands.
    EXPECT_EQ(rec.last().text, kFailed);
    EXPECT_EQ(unitRow(db(), QStringLiteral("006")).value(0).toString(), QStringLiteral("他人所加"));
    EXPECT_EQ(unitCount(db()), 2);
}

TEST_P(UnitWindow, AnsweringNoAddsNothing)
{
    // Every question from here on is answered No.
    rec.answer(MsgAnswer::No);
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("009"));
    EXPECT_EQ(w->addNew(), QStringLiteral("NO"));
    EXPECT_TRUE(code->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Textdwbm"));
    // The question opening over the window did not take the focus out of the code box.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(code, &away);
    EXPECT_FALSE(save->isEnabled());
    // Saving anyway finds no unit 009 to change.
    leaveCode();
    ASSERT_TRUE(save->isEnabled());
    save->click();
    EXPECT_EQ(rec.last().text, kFailed);
    EXPECT_EQ(unitCount(db()), 1);
}

TEST_P(UnitWindow, SaveServesOnlyTheUnitLookedUp)
{
    // A unit added; then "继续" and another new code left by a click, without a look-up
    // (Tab looks it up as Enter does): nothing can be saved until that code is looked up.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("005"));
    save->click();
    control<QPushButton>(*w, QStringLiteral("Command2"))->click();
    // The typed code is left by a click and never looked up, so the save stays shut.
    QTest::keyClicks(code, QStringLiteral("001"));
    clickAway();
    EXPECT_FALSE(save->isEnabled());

    // After a look-up, editing the code box withdraws the save as well.
    code->clear();
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("001"));
    box(QStringLiteral("Textdwmc"))->setText(QStringLiteral("改名"));
    save->click();
    ASSERT_EQ(unitRow(db(), QStringLiteral("001")).value(0).toString(), QStringLiteral("改名"));
    // Retyping the code after a look-up withdraws the save, so the edited name cannot be written
    // under 005 and that unit keeps an empty name.
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("005"));
    clickAway();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(unitRow(db(), QStringLiteral("005")).value(0).toString(), QString());

    // The unit just saved may be saved again as long as its code stands unchanged.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("001"));
    save->click();
    leaveCode();
    EXPECT_TRUE(save->isEnabled());

    // "继续" empties the boxes: a save then has no unit to serve and is withdrawn, so it
    // can never be pressed to write nothing.
    control<QPushButton>(*w, QStringLiteral("Command2"))->click();
    EXPECT_FALSE(save->isEnabled());
}

TEST_P(UnitWindow, ListQueryOpensTheUnitQuery)
{
    // The code windows are registered before the click, and destroyAllWindows closes what it
    // opened so no window reaches the next test.
    registerCodeWindows();
    WindowRecorder windows;
    control<QPushButton>(*w, QStringLiteral("Command4"))->click();
    EXPECT_EQ(windows.opened(), QStringList{QStringLiteral("dw_query")});
    destroyAllWindows();
}

// Each TEST_P of both fixtures runs once per database engine.
TAS_BOTH_ENGINES(Units);
TAS_BOTH_ENGINES(UnitWindow);
