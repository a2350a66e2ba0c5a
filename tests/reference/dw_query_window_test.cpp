// The unit query: by code as typed or by a literal part of the name, and the window's
// modes, count notice and focus.
#include "code_window_driver.h"
#include "recorders.h"
#include "reference/windows/dw_query.h"
#include "reference/units.h"
#include "ui/data_grid.h"
#include "test_database.h"

#include <QCheckBox>
#include <QPushButton>

using namespace tas;
using namespace tas::test;

namespace {

// Four units inserted out of code order, whose names hold "%", "_" and a quote. The name search
// can then show whether these are matched literally, and the results show they come back sorted by
// code.
void addUnits(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("INSERT INTO DWB (DWBM, dwmc, lxr, lxdh, lxdz, yzbm, jfrs, bz) VALUES"
                            " ('003', '机械厂', '王', '1', '路', '1', '12', ''),"
                            " ('001', '第一机械分厂', '李', '2', '街', '2', '30', '备'),"
                            " ('002', '100%_达标车间', '赵', '3', '巷', '3', '5', ''),"
                            " ('010', 'O''Brien 办事处', '钱', '4', '道', '4', '1', '')"));
}

// Reads DWBM by column name through rs.column, so the order of the result's columns does not
// matter.
QStringList codes(const ResultSet &rs)
{
    QStringList out;
    for (const QVariantList &r : rs.rows)
        out << r[rs.column(QStringLiteral("DWBM"))].toString();
    return out;
}

} // namespace

class UnitQuery : public DbTest {};

TEST_P(UnitQuery, SelectsByExactCodeOrLiteralPartOfTheName)
{
    addUnits(db());
    struct Case { bool byName; const char *text; QStringList found; };
    // In code mode the text must equal the code: "001 " with a trailing blank and "%" find
    // nothing, and empty text finds every unit. In name mode the text is a literal part of the
    // name: "%" and "_" find only 002, and the quote finds only 010.
    const Case cases[] = {
        {false, "", {"001", "002", "003", "010"}},
        {false, "001", {"001"}},
        {false, "001 ", {}},
        {false, "%", {}},
        {true, "机械", {"001", "003"}},
        {true, "%", {"002"}},
        {true, "_", {"002"}},
        {true, "'", {"010"}},
        {true, "分厂", {"001"}},
        {true, "", {"001", "002", "003", "010"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(reference::queryUnits(db(), c.byName, QString::fromUtf8(c.text))), c.found) << c.byName << c.text;
}

// Runs the dw_query window over the four units. The controls are looked up again each time the
// window opens.
class UnitQueryWindow : public WindowTest<dw_query>
{
protected:
    void seed() override { addUnits(db()); }
    void opened() override
    {
        grid = control<DataGrid>(*w, QStringLiteral("DataGrid1"));
        check = control<QCheckBox>(*w, QStringLiteral("Check1"));
        code = control<QLineEdit>(*w, QStringLiteral("Textdwbm"));
        name = control<QLineEdit>(*w, QStringLiteral("Textdwmc"));
        query = control<QPushButton>(*w, QStringLiteral("Command2"));
    }

    DataGrid *grid = nullptr;
    QCheckBox *check = nullptr;
    QLineEdit *code = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *query = nullptr;
};

TEST_P(UnitQueryWindow, CodeModeIgnoresTheNameAndCountsEveryUnit)
{
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(code->isEnabled());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(grid->rowCount(), 0);

    // In code mode a typed name is ignored: with the code box empty, all four units are found and
    // counted in the notice.
    name->setText(QStringLiteral("机械"));
    query->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("共找到符合条件的数据4 条     "));
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(focusName(), QStringLiteral("Check1"));
    EXPECT_EQ(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("人数"));

    // Enter in the code box looks the unit up and goes to "查询".
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("001"));
    // Enter in the code box finds unit 001 and writes its name into the name box before focus
    // moves on.
    EXPECT_EQ(name->text(), QStringLiteral("第一机械分厂"));
    EXPECT_EQ(focusName(), QStringLiteral("Command2"));
    query->click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, 6).toString(), QStringLiteral("30"));
    EXPECT_EQ(grid->value(0, 7).toString(), QStringLiteral("备"));

    // An unknown code brings the not-found notice and empties the grid.
    typeAndEnter(*w, QStringLiteral("Textdwbm"), QStringLiteral("999"));
    query->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("找不到符合条件的数据！请重新查询 "));
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_P(UnitQueryWindow, NameModeMatchesLiterallyAndSwitchingBackIgnoresTheName)
{
    code->setText(QStringLiteral("001"));
    // Ticking Check1 announces name mode, clears and disables the code box and moves focus to the
    // name box.
    check->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("按单位名称查询"));
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Textdwmc"));

    typeAndEnter(*w, QStringLiteral("Textdwmc"), QStringLiteral("%_"));
    EXPECT_EQ(focusName(), QStringLiteral("Command2"));
    query->click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, 1).toString(), QStringLiteral("100%_达标车间"));

    // Unticking disables the name box but keeps its text, and the next query ignores that text and
    // lists all four units.
    check->click();
    EXPECT_EQ(rec.last().text, QStringLiteral("按单位编码查询"));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("%_"));
    query->click();
    EXPECT_EQ(grid->rowCount(), 4);

    // Opening again starts over in code mode with empty boxes and no rows.
    w->hide();
    // Reopening resets the mode, the boxes and the grid, whatever the previous session left.
    openActive(*w);
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
}

TAS_BOTH_ENGINES(UnitQuery);
TAS_BOTH_ENGINES(UnitQueryWindow);
