// Departments: the next free code, the look-up that never finds "00", the saves,
// and the window's panel with its question and notices.
#include "code_window_driver.h"
#include "recorders.h"
#include "reference/windows/bmh.h"
#include "reference/departments.h"
#include "ui/data_grid.h"
#include "test_database.h"

#include <QGroupBox>
#include <QPushButton>

using namespace tas;
using namespace tas::reference;
using namespace tas::test;

namespace {

// Inserts one bma row per code through bound parameters. BMsm1 is "部门" followed by the code and
// the other four descriptions are empty, so a seeded department is recognised by its first
// description; "03" gets "部门03".
void addDepartments(const QSqlDatabase &db, const QStringList &codes)
{
    for (const QString &c : codes)
        exec(db, QStringLiteral("INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES (?, ?, '', '', '', '')"),
             {c, QStringLiteral("部门") + c});
}

// Returns the five description columns of the department with this code, in BMsm1 to bmsm5 order.
// When no row has the code it returns an empty list, so value(0) yields an invalid QVariant
// instead of reading past the end.
QVariantList departmentRow(const QSqlDatabase &db, const QString &code)
{
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT BMsm1, bmsm2, bmsm3, bmsm4, bmsm5 FROM bma WHERE bm = ?"), {code});
    return rs.rows.isEmpty() ? QVariantList() : rs.rows[0];
}

// Counts every bma row, including a seeded "00". The tests use it to show that a refused or
// repeated save added no row.
long long departmentCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM bma")).toLongLong();
}

} // namespace

// Each pair is the highest existing code and the code expected next. The result is that code plus
// one, padded to two digits: "5" gives "06" and "9" gives "10". Both "0" and an empty highest
// code, as on an empty table, give "01".
TEST(DepartmentCode, NextCodeKeepsTwoDigits)
{
    const std::pair<const char *, const char *> cases[] = {
        {"5", "06"}, {"9", "10"}, {"12", "13"}, {"0", "01"}, {"", "01"},
    };
    for (const auto &[highest, next] : cases)
        EXPECT_EQ(departmentCodeAfter(QString::fromLatin1(highest)), QLatin1String(next)) << highest;
}

// Calls the department functions directly on a fresh database; TAS_BOTH_ENGINES at the end runs it
// on each engine.
class Departments : public DbTest {};

TEST_P(Departments, HighestCodeCountsByNumber)
{
    // With no departments at all, the highest code leads to "01", the same as the empty-text case
    // above.
    EXPECT_EQ(departmentCodeAfter(highestDepartmentCode(db())), QStringLiteral("01"));
    // As text "9" would be the highest and "10" would be offered again.
    addDepartments(db(), {QStringLiteral("00"), QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("9")});
    // With "00", "09", "10" and "9" stored, the numeric highest is 10, so the next code is "11".
    EXPECT_EQ(departmentCodeAfter(highestDepartmentCode(db())), QStringLiteral("11"));
}

TEST_P(Departments, TheDefaultDepartmentIsNeverFoundNorChanged)
{
    addDepartments(db(), {QStringLiteral("00"), QStringLiteral("03")});
    // "00" is stored, yet the look-up reports no rows.
    EXPECT_EQ(lookupDepartment(db(), QStringLiteral("00")).rows, 0);
    // "3" does not find the stored "03": the typed code is compared as written, without padding it
    // to two digits.
    EXPECT_EQ(lookupDepartment(db(), QStringLiteral("3")).rows, 0);
    DepartmentFound f = lookupDepartment(db(), QStringLiteral("03"));
    EXPECT_EQ(f.rows, 1);
    // All five descriptions come back, with the empty ones as empty strings.
    EXPECT_EQ(f.descriptions, (QStringList{QStringLiteral("部门03"), "", "", "", ""}));

    EXPECT_FALSE(updateDepartment(db(), QStringLiteral("00"), {QStringLiteral("改")}));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("00")).value(0).toString(), QStringLiteral("部门00"));
    // Entries given as empty QStrings overwrite their columns: the first description, formerly
    // "部门03", reads back empty.
    EXPECT_TRUE(updateDepartment(db(), QStringLiteral("03"), {QString(), QStringLiteral("二")}));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("03")),
              (QVariantList{QString(), QStringLiteral("二"), QString(), QString(), QString()}));
}

// Runs the bmh window over three seeded departments. They are in bma before the window loads, as
// the grid's three rows at start show.
class DepartmentsWindow : public WindowTest<bmh>
{
protected:
    void seed() override { addDepartments(db(), {QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("05")}); }
    void opened() override
    {
        grid = control<DataGrid>(*w, QStringLiteral("DataGrid1"));
    }
    QPushButton *button(const QString &name) { return control<QPushButton>(*w, name); }
    QLineEdit *text1(int i) { return control<QLineEdit>(*w, QStringLiteral("Text1(%1)").arg(i)); }
    // Presses Command1 first, then types the code into Text1(0) and confirms it with Enter.
    // Leaving out the Enter leaves the code not looked up, as the last part of
    // SaveServesOnlyTheDepartmentLookedUp checks.
    void lookUp(const QString &code)
    {
        button(QStringLiteral("Command1"))->click();
        typeAndEnter(*w, QStringLiteral("Text1(0)"), code);
    }

    DataGrid *grid = nullptr;
};

TEST_P(DepartmentsWindow, UnknownCodeAddsTheNextDepartmentWithTwoDigits)
{
    EXPECT_FALSE(control<QGroupBox>(*w, QStringLiteral("Frame2"))->isVisible());
    ASSERT_EQ(grid->rowCount(), 3);
    // Row 0 is "00": the default department is listed even though a look-up never finds it.
    EXPECT_EQ(grid->value(0, 0).toString(), QStringLiteral("00"));
    // The list only shows.
    for (int c = 0; c < 6; ++c)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, c)) & Qt::ItemIsEditable) << c;

    // "00" is answered like an unknown code with one Yes/No question. The recorder's answer, Yes
    // here as addNew() turning "YES" shows, makes the code box hold "06" (one above the highest,
    // 05) and locks it.
    lookUp(QStringLiteral("00"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("00 部门号不可修改 或 此部门不存在！需要增加新的部门吗？"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(rec.last().icon, MsgIcon::Question);
    EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(text1(0)->text(), QStringLiteral("06"));
    EXPECT_FALSE(text1(0)->isEnabled());
    EXPECT_EQ(w->addNew(), QStringLiteral("YES"));

    // Enter in each description box moves focus to the next box; from Text1(5) it moves to
    // Command2, the save button.
    for (int i = 1; i <= 4; ++i) {
        typeAndEnter(*w, QStringLiteral("Text1(%1)").arg(i), i == 1 ? QStringLiteral("后勤") : QString());
        EXPECT_EQ(focusName(), QStringLiteral("Text1(%1)").arg(i + 1));
    }
    typeAndEnter(*w, QStringLiteral("Text1(5)"), QString());
    EXPECT_EQ(focusName(), QStringLiteral("Command2"));
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("新部门已添加！"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("06")),
              (QVariantList{QStringLiteral("后勤"), QString(), QString(), QString(), QString()}));
    // After the add, saving and the descriptions stay disabled until the next look-up, and the
    // grid is reloaded with the new row.
    EXPECT_FALSE(button(QStringLiteral("Command2"))->isEnabled());
    EXPECT_FALSE(text1(1)->isEnabled());
    EXPECT_EQ(grid->rowCount(), 4);
}

TEST_P(DepartmentsWindow, FoundDepartmentGetsItsDescriptionsChanged)
{
    // A found code asks nothing. It fills the descriptions, locks the code box and leaves addNew()
    // at "NO", so the save edits instead of adding.
    lookUp(QStringLiteral("03"));
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(text1(0)->isEnabled());
    EXPECT_EQ(text1(1)->text(), QStringLiteral("部门03"));
    EXPECT_EQ(w->addNew(), QStringLiteral("NO"));
    text1(1)->clear();
    text1(3)->setText(QStringLiteral("三"));
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("部门说明已修改！"));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("03")),
              (QVariantList{QString(), QString(), QStringLiteral("三"), QString(), QString()}));
    // Row 1 of the grid is "03", and column 3 holds bmsm3: column 0 is the code and columns 1 to 5
    // the descriptions.
    EXPECT_EQ(grid->value(1, 3).toString(), QStringLiteral("三"));
}

TEST_P(DepartmentsWindow, AllDescriptionsEmptyStoresNothing)
{
    lookUp(QStringLiteral("03"));
    for (int i = 1; i <= 5; ++i)
        text1(i)->clear();
    // With all five boxes empty the save is refused, focus returns to Text1(1) and the stored row
    // is left untouched.
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("部门说明不可都不输入！"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    EXPECT_TRUE(text1(1)->isEnabled());
    EXPECT_EQ(departmentRow(db(), QStringLiteral("03")).value(0).toString(), QStringLiteral("部门03"));
}

TEST_P(DepartmentsWindow, AnsweringNoLetsAnotherCodeBeTyped)
{
    // The recorder now answers No. The code box stays enabled with "17" in it, nothing is added,
    // and another code can be looked up at once.
    rec.answer(MsgAnswer::No);
    lookUp(QStringLiteral("17"));
    EXPECT_TRUE(text1(0)->isEnabled());
    EXPECT_EQ(text1(0)->text(), QStringLiteral("17"));
    EXPECT_EQ(w->addNew(), QStringLiteral("NO"));
    typeAndEnter(*w, QStringLiteral("Text1(0)"), QStringLiteral("05"));
    EXPECT_EQ(text1(1)->text(), QStringLiteral("部门05"));
    EXPECT_EQ(departmentCount(db()), 3);
}

TEST_P(DepartmentsWindow, SaveServesOnlyTheDepartmentLookedUp)
{
    // A department added, the panel closed and reopened: the same code edits it now.
    lookUp(QStringLiteral("99"));
    text1(1)->setText(QStringLiteral("新"));
    button(QStringLiteral("Command2"))->click();
    ASSERT_EQ(departmentRow(db(), QStringLiteral("06")).value(0).toString(), QStringLiteral("新"));
    // Command3 closes the panel. Command1 reopens it still holding "06", which now exists, so the
    // second save edits and the count stays at four.
    button(QStringLiteral("Command3"))->click();
    button(QStringLiteral("Command1"))->click();
    text1(1)->setText(QStringLiteral("再改"));
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("部门说明已修改！"));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("06")).value(0).toString(), QStringLiteral("再改"));
    EXPECT_EQ(departmentCount(db()), 4);

    // Another code typed without Enter: nothing can be saved until it is looked up.
    button(QStringLiteral("Command3"))->click();
    button(QStringLiteral("Command1"))->click();
    // Typing a code without Enter keeps the save disabled. Only the Enter look-up enables it and
    // loads that department.
    text1(0)->setFocus();
    text1(0)->selectAll();
    QTest::keyClicks(text1(0), QStringLiteral("03"));
    EXPECT_FALSE(button(QStringLiteral("Command2"))->isEnabled());
    QTest::keyClick(text1(0), Qt::Key_Return);
    EXPECT_TRUE(button(QStringLiteral("Command2"))->isEnabled());
    EXPECT_EQ(text1(1)->text(), QStringLiteral("部门03"));
}

TEST_P(DepartmentsWindow, ACodeTakenMeanwhileIsAnsweredWithTheNextOne)
{
    lookUp(QStringLiteral("99"));
    ASSERT_EQ(text1(0)->text(), QStringLiteral("06"));
    text1(1)->setText(QStringLiteral("新"));
    // Another workstation adds "06" between the look-up and the save.
    addDepartments(db(), {QStringLiteral("06")});
    // The save finds "06" taken. It leaves that row as stored, moves the code box to "07" and
    // keeps the typed description. The grid reloads and shows the row added meanwhile.
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("部门号 06 已被其他用户占用！新部门号改为 07，请再按“保存”。"));
    EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("06")).value(0).toString(), QStringLiteral("部门06"));
    EXPECT_EQ(text1(0)->text(), QStringLiteral("07"));
    EXPECT_EQ(text1(1)->text(), QStringLiteral("新"));
    EXPECT_EQ(grid->rowCount(), 4);

    // A second press stores the department under the new code.
    button(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("新部门已添加！"));
    EXPECT_EQ(departmentRow(db(), QStringLiteral("07")).value(0).toString(), QStringLiteral("新"));
    EXPECT_EQ(departmentCount(db()), 5);
}

TEST_P(Departments, AddAnswersATakenCodeAndPassesOtherFailuresOn)
{
    // A duplicate code returns CodeTaken instead of throwing, and the first row keeps its
    // description.
    EXPECT_EQ(addDepartment(db(), QStringLiteral("03"), {QStringLiteral("一")}), DepartmentAdded::Added);
    EXPECT_EQ(addDepartment(db(), QStringLiteral("03"), {QStringLiteral("二")}), DepartmentAdded::CodeTaken);
    EXPECT_EQ(departmentRow(db(), QStringLiteral("03")).value(0).toString(), QStringLiteral("一"));
    // With the database read-only, a failure other than a taken code comes out as DbError.
    // Read-only is reset before the count, which shows that only "03" was written.
    tas::test::setReadOnly(db(), true);
    EXPECT_THROW(addDepartment(db(), QStringLiteral("04"), {QStringLiteral("三")}), DbError);
    tas::test::setReadOnly(db(), false);
    EXPECT_EQ(departmentCount(db()), 1);
}

TAS_BOTH_ENGINES(Departments);
TAS_BOTH_ENGINES(DepartmentsWindow);
