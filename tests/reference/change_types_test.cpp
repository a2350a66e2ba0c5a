// Change types: the entry checks, adding a type, switching its validity in the list,
// and the window's Enter chain and messages.
#include "code_window_driver.h"
#include "recorders.h"
#include "reference/change_types.h"
#include "reference/windows/csb_bglx.h"
#include "ui/data_grid.h"
#include "test_database.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>

using namespace tas;
using namespace tas::reference;
using namespace tas::test;

namespace {

// The exact wording the code box's check shows. The window tests compare whole texts, so any edit
// to a message in the window code must be matched here.
const QString kCodeNotice = QStringLiteral("变更类型   第一位 数字，第二位 字母");
const QString kValidNotice = QStringLiteral("是否为有效变更  1 表示是  0 表示否");
// What the window shows when a save meets a code that is already stored. It is shown in place of
// the DbError that addChangeType raises for other write failures.
const QString kDuplicate = QStringLiteral("保存时发现错误！请核准是否与已存在的变更类型重复！");

// Reads the validity flag of one type by its code. The tests use it to see which row an edit
// actually reached, and whether a refused edit left the row alone.
QString bzOf(const QSqlDatabase &db, const QString &code)
{
    return scalar(db, QStringLiteral("SELECT bz FROM BGLX_T WHERE bglx = ?"), {code}).toString();
}

// Counts every row of the table. A refused add or save is proven to have stored nothing when this
// count stays the same.
long long typeCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLX_T")).toLongLong();
}

} // namespace

// Each case gives only whether the problem text is empty. The last check pins one full message,
// because the window shows these texts unchanged.
TEST(ChangeTypeChecks, AcceptOnlyWhatEachBoxMayHold)
{
    struct Case { ChangeTypeField field; const char *text; bool passes; };
    const Case cases[] = {
        // Every character from "A" to "z" by code passes as the second, "[" and "_" too.
        {kTypeCode, "1A", true},   {kTypeCode, "9z", true},   {kTypeCode, "0[", true},  {kTypeCode, "5_", true},
        {kTypeCode, "1A ", true},  {kTypeCode, " 1A", false}, {kTypeCode, "A1", false}, {kTypeCode, "1", false},
        {kTypeCode, "123", false}, {kTypeCode, "1{", false},  {kTypeCode, "11", false}, {kTypeCode, "1变", false},
        {kTypeCode, "１A", false},
        {kTypeDescription, "新增人员", true}, {kTypeDescription, " 12345 ", true},
        {kTypeDescription, "新增调入人员", false},
        {kTypeContributes, "1", true}, {kTypeContributes, "0", true}, {kTypeNewPerson, "1 ", true},
        {kTypeValid, "2", false},      {kTypeValid, "01", false},     {kTypeValid, "是", false},
        {kTypeValid, " ", false},      {kTypeValid, " 1", false},     {kTypeValid, "", false},
    };
    // The failure output prints the field as a number and the text in quotes, so that leading or
    // trailing blanks show.
    for (const Case &c : cases)
        EXPECT_EQ(changeTypeProblem(c.field, QString::fromUtf8(c.text)).isEmpty(), c.passes)
            << int(c.field) << " '" << c.text << "'";
    EXPECT_EQ(changeTypeProblem(kTypeNewPerson, QStringLiteral("2")), QStringLiteral("是否是人员新增  1 表示是  0 表示否"));
}

// Runs against a fresh database for each engine, with no rows seeded.
class ChangeTypes : public DbTest {};

TEST_P(ChangeTypes, AddStoresTheTextsAndRefusesAnExistingCode)
{
    // Starts at 99, not -1, so the checks below prove that addChangeType itself writes -1 both on
    // success and on a taken code.
    int failed = 99;
    // The code keeps a trailing blank as typed; a flag is stored as the bare "1" or "0".
    ASSERT_EQ(addChangeType(db(), {QStringLiteral("1A "), QStringLiteral("调入"), QStringLiteral("1 "),
                                   QStringLiteral("0"), QStringLiteral("1")},
                            &failed),
              TypeAdded::Added);
    EXPECT_EQ(failed, -1);
    ResultSet rs = fetchAll(db(), QStringLiteral("SELECT bglx, bgsm, jfbz, xzbz, bz FROM BGLX_T"));
    ASSERT_EQ(rs.rows.size(), 1);
    // The stored row keeps the code's trailing blank as typed, while the contribution flag typed
    // as "1 " comes back as the bare "1".
    EXPECT_EQ(rs.rows[0], (QVariantList{QStringLiteral("1A "), QStringLiteral("调入"), QStringLiteral("1"),
                                        QStringLiteral("0"), QStringLiteral("1")}));

    // Same code with other texts: CodeTaken, the count stays at 1, and the first row's flag is
    // still 1, so nothing was overwritten.
    EXPECT_EQ(addChangeType(db(), {QStringLiteral("1A "), QStringLiteral("别的"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("0")},
                            &failed),
              TypeAdded::CodeTaken);
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(typeCount(db()), 1);
    EXPECT_EQ(bzOf(db(), QStringLiteral("1A ")), QStringLiteral("1"));

    // A database that refuses every write is no taken code: the failure goes on.
    tas::test::setReadOnly(db(), true);
    // A write refused by the database must surface as DbError and not be mistaken for CodeTaken.
    // Read-only mode is switched off again before counting, so the count query can run.
    EXPECT_THROW(addChangeType(db(), {QStringLiteral("2A"), QStringLiteral("调出"), QStringLiteral("1"),
                                      QStringLiteral("0"), QStringLiteral("1")},
                               &failed),
                 DbError);
    tas::test::setReadOnly(db(), false);
    EXPECT_EQ(typeCount(db()), 1);
}

// Each case breaks exactly one field, with the other four valid. The index reported in failed must
// name that field, which shows that add repeats the per-field checks and does not trust the
// window.
TEST_P(ChangeTypes, AddChecksEveryFieldAgainAndStoresNothingOnAFailure)
{
    struct Case { ChangeType t; int failedField; };
    const Case cases[] = {
        {{"A1", "x", "1", "1", "1"}, kTypeCode},
        {{"2B", "一二三四五六", "1", "1", "1"}, kTypeDescription},
        {{"2B", "x", "", "1", "1"}, kTypeContributes},
        {{"2B", "x", "1", "01", "1"}, kTypeNewPerson},
        {{"2B", "x", "1", "1", "2"}, kTypeValid},
    };
    for (const Case &c : cases) {
        // Reset before each call, so a value left from the previous case cannot make a check pass.
        int failed = -1;
        EXPECT_EQ(addChangeType(db(), c.t, &failed), TypeAdded::FieldRefused);
        EXPECT_EQ(failed, c.failedField);
    }
    EXPECT_EQ(typeCount(db()), 0);
}

TEST_P(ChangeTypes, ValidityChangesOnlyTheRowReadAndOnlyWhileItIsUnchanged)
{
    // 1C has a NULL flag, for the case at the end of this test.
    exec(db(), QStringLiteral("INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES"
                              " ('1A', 'a', '1', '1', '1'), ('1B', 'b', '1', '0', '1'), ('1C', 'c', '0', '0', NULL)"));
    // The row id is read fresh on each call; setChangeTypeValidity addresses the row by rid, not
    // by code.
    auto ridOf = [this](const char *code) {
        return scalar(db(), QStringLiteral("SELECT rid FROM BGLX_T WHERE bglx = ?"), {QString::fromLatin1(code)})
            .toLongLong();
    };
    // Arguments are the row, the value the caller read, and the new value. Here the row holds the
    // 1 that was read, so the write goes through and only 1A changes.
    EXPECT_EQ(setChangeTypeValidity(db(), ridOf("1A"), QStringLiteral("1"), QStringLiteral("0")), ValiditySaved::Saved);
    EXPECT_EQ(bzOf(db(), QStringLiteral("1A")), QStringLiteral("0"));
    EXPECT_EQ(bzOf(db(), QStringLiteral("1B")), QStringLiteral("1"));

    // Anything but a bare 0 or 1 is NotAFlag, checked before the row is touched, so 1B keeps its
    // 1.
    for (const char *bad : {"2", "", "01", "是"})
        EXPECT_EQ(setChangeTypeValidity(db(), ridOf("1B"), QStringLiteral("1"), QString::fromUtf8(bad)),
                  ValiditySaved::NotAFlag)
            << bad;
    EXPECT_EQ(bzOf(db(), QStringLiteral("1B")), QStringLiteral("1"));

    // Another workstation set 1B to 0 after this one read 1: its change stays.
    exec(db(), QStringLiteral("UPDATE BGLX_T SET bz = '0' WHERE bglx = '1B'"));
    // Filled by setChangeTypeValidity with the value found in the row when the write is refused.
    QString now;
    // The row now holds 0 while the caller passes the 1 it read. The call refuses with
    // ChangedMeanwhile rather than overwrite the other workstation's value, and reports that 0
    // through now.
    EXPECT_EQ(setChangeTypeValidity(db(), ridOf("1B"), QStringLiteral("1"), QStringLiteral("1"), &now),
              ValiditySaved::ChangedMeanwhile);
    EXPECT_EQ(now, QStringLiteral("0"));
    EXPECT_EQ(bzOf(db(), QStringLiteral("1B")), QStringLiteral("0"));

    // A flag without value is shown empty and can be set.
    EXPECT_EQ(setChangeTypeValidity(db(), ridOf("1C"), QString(), QStringLiteral(" 1")), ValiditySaved::Saved);
    // The NULL flag, read as an empty string, counts as unchanged, so the write goes through; what
    // is stored is the bare "1".
    EXPECT_EQ(bzOf(db(), QStringLiteral("1C")), QStringLiteral("1"));
}

// Two seeded types give the grid its first two rows: 0A in row 0 and 1A in row 1.
class ChangeTypesWindow : public WindowTest<csb_bglx>
{
protected:
    void seed() override
    {
        exec(db(), QStringLiteral("INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES"
                                  " ('0A', '新增', '1', '1', '1'), ('1A', '调出', '0', '0', '1')"));
    }
    void opened() override
    {
        // Cached once the window is open; it stays null before that.
        grid = control<DataGrid>(*w, QStringLiteral("DataGrid1"));
    }
    QPushButton *button(const QString &name) { return control<QPushButton>(*w, name); }
    QString text(int i) { return control<QLineEdit>(*w, QStringLiteral("Text1(%1)").arg(i))->text(); }
    // Writes through the model at column 4, the validity column, as an edit in the grid would.
    // This runs the window's own save path for the cell.
    void editValidity(int row, const QString &value)
    {
        grid->model()->setData(grid->model()->index(row, 4), value);
    }

    DataGrid *grid = nullptr;
};

TEST_P(ChangeTypesWindow, EnterChainChecksEachBoxAndSaveStoresTheType)
{
    // The entry panel stays hidden until Command1 is pressed.
    auto *panel = control<QGroupBox>(*w, QStringLiteral("Frame2"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(grid->rowCount(), 2);
    button(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));

    // An empty box neither warns nor moves on.
    typeAndEnter(*w, QStringLiteral("Text1(0)"), QString());
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));

    // A letter first fails the code check: one notice with the question icon, and focus stays on
    // the box.
    typeAndEnter(*w, QStringLiteral("Text1(0)"), QStringLiteral("A1"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, kCodeNotice);
    EXPECT_EQ(rec.last().title, QStringLiteral("提示："));
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));

    // Parallel arrays: Enter on each valid box moves focus to the entry at the same index in next.
    // The last box hands focus to the save button.
    const char *typed[] = {"2c", "借调", "1", "0", "1"};
    const char *next[] = {"Text1(1)", "Text1(2)", "Text1(3)", "Text1(4)", "Command2(0)"};
    for (int i = 0; i < 5; ++i) {
        typeAndEnter(*w, QStringLiteral("Text1(%1)").arg(i), QString::fromUtf8(typed[i]));
        EXPECT_EQ(focusName(), QLatin1String(next[i])) << i;
    }
    // Still the single earlier notice, so none of the five valid texts warned.
    EXPECT_EQ(rec.messages().size(), 1);

    button(QStringLiteral("Command2(0)"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示："));
    EXPECT_EQ(bzOf(db(), QStringLiteral("2c")), QStringLiteral("1"));
    // The boxes keep their texts; saving them again meets the existing code.
    button(QStringLiteral("Command2(0)"))->click();
    EXPECT_EQ(rec.last().text, kDuplicate);
    // Two seeded rows plus 2c; the second save added nothing.
    EXPECT_EQ(typeCount(db()), 3);

    // "返回" hides the panel; "变更类型增加" shows it again with the texts typed before.
    button(QStringLiteral("Command2(1)"))->click();
    EXPECT_FALSE(panel->isVisible());
    button(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(text(1), QStringLiteral("借调"));
}

// setText skips the Enter chain, so no box was checked on entry. Save checks all five, reports the
// first refusal in that box's own notice, moves focus there and stores nothing.
TEST_P(ChangeTypesWindow, SaveReportsABoxNeverConfirmedInItsOwnWords)
{
    button(QStringLiteral("Command1"))->click();
    const char *typed[] = {"3D", "病休", "1", "0", "是"};
    for (int i = 0; i < 5; ++i)
        control<QLineEdit>(*w, QStringLiteral("Text1(%1)").arg(i))->setText(QString::fromUtf8(typed[i]));
    button(QStringLiteral("Command2(0)"))->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, kValidNotice);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(4)"));
    EXPECT_EQ(typeCount(db()), 2);
}

TEST_P(ChangeTypesWindow, GridStoresOnlyAFlagAndOnlyIntoTheRowAsItWasRead)
{
    ASSERT_EQ(grid->rowCount(), 2);
    // The code, description and two other flags are read-only in the grid.
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsEditable) << c;

    editValidity(1, QStringLiteral("0"));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(bzOf(db(), QStringLiteral("1A")), QStringLiteral("0"));
    EXPECT_EQ(bzOf(db(), QStringLiteral("0A")), QStringLiteral("1"));

    // A non-flag is refused with the validity notice, and the cell goes back to the 1 it held.
    editValidity(0, QStringLiteral("5"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, kValidNotice);
    EXPECT_EQ(grid->value(0, 4).toString(), QStringLiteral("1"));
    EXPECT_EQ(bzOf(db(), QStringLiteral("0A")), QStringLiteral("1"));

    // Behind the window's back another workstation switches 0A off; the window still
    // shows the 1 it read, and its edit is reported, not written over that change.
    exec(db(), QStringLiteral("UPDATE BGLX_T SET bz = '0' WHERE bglx = '0A'"));
    // The cell still shows 1 but the row now holds 0. The edit is reported with a message other
    // than the flag notice, the row keeps its 0, and the cell is refreshed to 0.
    editValidity(0, QStringLiteral("0"));
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.last().title, QStringLiteral("提示："));
    EXPECT_NE(rec.last().text, kValidNotice);
    EXPECT_EQ(bzOf(db(), QStringLiteral("0A")), QStringLiteral("0"));
    EXPECT_EQ(grid->value(0, 4).toString(), QStringLiteral("0"));
    // Now the cell holds what the row holds: a further edit goes through.
    editValidity(0, QStringLiteral("1"));
    EXPECT_EQ(rec.messages().size(), 2);
    // The refreshed cell matches the row, so this write is accepted with no message.
    EXPECT_EQ(bzOf(db(), QStringLiteral("0A")), QStringLiteral("1"));
}

TEST_P(ChangeTypesWindow, EveryColumnIsInViewUnderItsWholeCaption)
{
    // The validity column, the only one that takes edits, needs no scrolling to reach.
    QApplication::processEvents();
    // Column widths are measured against the header's own font, since captions are drawn in it.
    const QFontMetrics header(grid->horizontalHeader()->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        // The right edge of each column must fit inside the viewport, so no column needs
        // horizontal scrolling to reach.
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width()) << caption.toStdString();
        EXPECT_GE(grid->columnWidth(c), header.horizontalAdvance(caption)) << caption.toStdString();
    }
}

TAS_BOTH_ENGINES(ChangeTypes);
TAS_BOTH_ENGINES(ChangeTypesWindow);
