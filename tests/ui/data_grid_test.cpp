// The query grid: cells read from the result's rows under the designed columns, edits
// of unlocked columns handed on, values put back quietly, Tab leaving the grid,
// columns fitted to their texts.
#include "ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tas;

namespace {

ResultSet sample()
{
    return ResultSet{{"rid", "BGLX", "bz"},
                     {{QVariant(7), QVariant("1A"), QVariant("1")},
                      {QVariant(9), QVariant(), QVariant("0")},
                      {QVariant(12), QVariant("3D"), QVariant(2.5)}}};
}

QList<GridColumn> designed()
{
    // Fields match case-insensitively; "missing" is no column of the result.
    return {{"变更类型", "bglx", true}, {"是否有效", "BZ", false}, {"备注", "missing", false}};
}

} // namespace

TEST(DataGrid, ShowsTheResultUnderTheDesignedColumns)
{
    DataGrid grid;
    grid.setColumns(designed());
    grid.setResult(sample());
    ASSERT_EQ(grid.rowCount(), 3);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    const struct {
        int row, column;
        QString shown;
    } cells[] = {
        {0, 0, "1A"}, {0, 1, "1"}, {1, 0, ""}, // a missing value shows empty
        {2, 1, "2.5"},                         // a number as its shortest text
        {2, 2, ""},                            // a column without a field
        {3, 0, ""},                            // past the last row
    };
    for (const auto &c : cells)
        EXPECT_EQ(grid.value(c.row, c.column).toString(), c.shown) << c.row << "," << c.column;
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "是否有效");
    EXPECT_EQ(grid.resultRow(2).at(0).toInt(), 12);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST(DataGrid, WithoutDesignedColumnsShowsEveryColumnUnderItsName)
{
    DataGrid grid;
    grid.setResult(sample());
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "BGLX");
    EXPECT_EQ(grid.value(0, 1).toString(), "1A");
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable);
    // A second result with other columns replaces the first entirely.
    grid.setResult(ResultSet{{"a"}, {{QVariant("x")}}});
    EXPECT_EQ(grid.model()->columnCount(), 1);
    EXPECT_EQ(grid.rowCount(), 1);
    grid.clearRows();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "a");
}

TEST(DataGrid, AnEditOfAnUnlockedCellIsHandedOnAndAValuePutBackIsNot)
{
    DataGrid grid;
    grid.setColumns(designed());
    grid.setResult(sample());
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    QAbstractItemModel *m = grid.model();

    // The window sees the old and the new text; the cell already shows the new one.
    QVariant shownWhenHandedOn;
    QObject::connect(&grid, &DataGrid::cellEdited, &grid,
                     [&](int row, int column) { shownWhenHandedOn = grid.value(row, column); });
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("1")));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 1);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_EQ(edited[0][2].toString(), "0");
    EXPECT_EQ(edited[0][3].toString(), "1");
    EXPECT_EQ(shownWhenHandedOn.toString(), "1");

    // The same text again is no edit; a locked column takes none.
    m->setData(m->index(1, 1), QStringLiteral("1"));
    EXPECT_FALSE(m->setData(m->index(0, 0), QStringLiteral("9Z")));
    EXPECT_EQ(grid.value(0, 0).toString(), "1A");
    EXPECT_EQ(edited.size(), 1);

    // A refused edit is put back without a further hand-on, also in a column that has
    // no field in the result.
    grid.setValue(1, 1, QStringLiteral("0"));
    grid.setValue(2, 2, QStringLiteral("备"));
    grid.setValue(5, 1, QStringLiteral("x")); // no such row: nothing happens
    EXPECT_EQ(grid.value(1, 1).toString(), "0");
    EXPECT_EQ(grid.value(2, 2).toString(), "备");
    EXPECT_EQ(edited.size(), 1);
    m->setData(m->index(2, 2), QStringLiteral("改"));
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited[1][2].toString(), "备");
    // The row behind a grid row holds what was typed or put back; a new result shows
    // its own texts only.
    m->setData(m->index(0, 1), QStringLiteral("7"));
    EXPECT_EQ(grid.resultRow(0), (QVariantList{7, QString("1A"), QString("7")}));
    EXPECT_TRUE(grid.resultRow(3).isEmpty());
    grid.setResult(sample());
    EXPECT_EQ(grid.value(0, 1).toString(), "1");
    EXPECT_EQ(grid.value(2, 2).toString(), "");
    EXPECT_EQ(grid.resultRow(0).at(2).toString(), "1");
}

TEST(DataGrid, SelectingARowMakesItCurrent)
{
    DataGrid grid;
    grid.setResult(sample());
    grid.selectRow(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.selectRow(3); // past the end: the current row stays
    EXPECT_EQ(grid.currentIndex().row(), 2);
}

TEST(DataGrid, TabLeavesTheGridBothWaysAndArrowsMoveBetweenCells)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *grid = new DataGrid(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
        layout->addWidget(w);
    grid->setResult(sample());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
}

// Entering the grid from outside puts the cursor in its entry column; the grid's own
// editor handing the focus back after an edit (committed with Enter or abandoned with
// Escape) is no entry: the cursor stays in the column edited, so that the next row's
// cell of that column takes the next text typed.
TEST(DataGrid, TheCursorStaysInTheColumnEditedAndOnlyAnEntryMovesIt)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *grid = new DataGrid(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid);
    grid->setColumns(designed());
    grid->setResult(sample());
    grid->setEntryColumn(1); // of two unlocked columns, the one the window exists for
    QSignalSpy edited(grid, &DataGrid::cellEdited);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1)) << "entered by Tab";
    QTest::keyClick(grid, Qt::Key_Right);
    for (Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(end == Qt::Key_Return ? "Enter" : "Escape");
        const int row = grid->currentIndex().row();
        QTest::keyClicks(grid, "x");
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClick(editor, end);
        QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(row, 2));
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(row + 1, 2));
    }
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][1].toInt(), 2);
    // Leaving and entering again lands in the entry column once more.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), 1);
}

// The fitted width is the view's own measure of the rows in and around view, only
// reached faster: the same for texts of every kind, wherever the grid is scrolled,
// shown or not.
TEST(DataGrid, FittedWidthsAreTheViewsOwnMeasure)
{
    struct Grid : DataGrid {
        int fitted(int column) const { return sizeHintForColumn(column); }
        int viewsMeasure(int column) const { return QTableView::sizeHintForColumn(column); }
    } grid;
    grid.resize(700, 300);
    const QStringList names{"王", "欧阳明", "李小龙飞", "Ａｂｃ全角", "mixed 混合 text", "", "iiii", "WWWW"};
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
        rows << QVariantList{QVariant(QString::number(i * 7919 % 100003)), QVariant(names[i % names.size()]),
                             i % 5 == 0 ? QVariant() : QVariant(QString::number(i * 0.37, 'f', 2)),
                             // The widest text only far below the first rows measured.
                             QVariant(i == 2500 ? QString(40, QChar(u'宽')) : QStringLiteral("短")),
                             // A text of two lines is laid out as lines.
                             QVariant(i == 3 ? QStringLiteral("第一行\n第二行很长很长很长") : QStringLiteral("x"))};
    }
    grid.setResult(ResultSet{{"gh", "xm", "je", "bz", "hh"}, rows});
    const auto expectTheViewsMeasure = [&](const char *where) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(grid.fitted(c), grid.viewsMeasure(c)) << where << ", column " << c;
    };
    expectTheViewsMeasure("hidden");
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    expectTheViewsMeasure("shown at the top");
    grid.scrollTo(grid.model()->index(2490, 0), QAbstractItemView::PositionAtTop);
    expectTheViewsMeasure("scrolled to the widest text");
    grid.scrollToBottom();
    expectTheViewsMeasure("at the bottom");
    EXPECT_GT(grid.fitted(3), grid.fontMetrics().horizontalAdvance(QString(40, QChar(u'宽'))));
}

TEST(DataGrid, ColumnsFitTheirCaptionsAndTextsUpToALimit)
{
    DataGrid grid;
    grid.resize(900, 400);
    const QString longText(200, QChar(u'长'));
    grid.setColumns({{"身份证号", "sfzh"}, {"备注", "bz"}, {"参加工作年月", "ny"}});
    grid.setResult(ResultSet{{"sfzh", "bz", "ny"},
                             {{QVariant("11010519491231002X"), QVariant(longText), QVariant("1")},
                              {QVariant("1"), QVariant("短"), QVariant("2")}}});
    const QFontMetrics fm(grid.font());
    const QFontMetrics header(grid.horizontalHeader()->font());
    EXPECT_GE(grid.columnWidth(0), fm.horizontalAdvance("11010519491231002X"));
    EXPECT_GE(grid.columnWidth(2), header.horizontalAdvance("参加工作年月"));
    EXPECT_EQ(grid.columnWidth(1), DataGrid::kMaxFittedWidth);
}
