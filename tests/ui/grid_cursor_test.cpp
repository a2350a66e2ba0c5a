// The cursor of a grid after an edit: an edit begun by keys in a cell and ended by Enter
// (stored) or Escape (abandoned) leaves the cursor in the cell edited, so that the next
// key typed goes to the column the user is working in; only entering the grid from
// outside lands in its entry column. Checked on every grid of every registered window,
// opened through the window seam with a seeded installation and driven by keys.
#include "app/registration.h"
#include "code_window_driver.h"
#include "keyboard_walk.h"
#include "recorders.h"
#include "seed_rows.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;

namespace {

// The editable columns a clerk can reach in the grid (unlocked and shown).
QList<int> editableColumns(DataGrid *grid)
{
    QList<int> out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && (grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsEditable))
            out << c;
    return out;
}

// The column the cursor takes when the grid is entered from outside by Tab.
int entryColumnOf(DataGrid *grid)
{
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    grid->setFocus(Qt::TabFocusReason);
    return grid->currentIndex().column();
}

} // namespace

class EveryWindowGridCursor : public InstallationTest
{
protected:
    void more() override
    {
        seedUnits(db(), {{.dwbm = QStringLiteral("001"), .dwmc = QStringLiteral("第一分公司")},
                         {.dwbm = QStringLiteral("002"), .dwmc = QStringLiteral("第二分公司")}});
        seedEmployee(db(), {.gh = QStringLiteral("7"), .xm = QStringLiteral("张三"), .pjgz = QStringLiteral(" 3000")});
        // The year's settlement list (年度清算) and the apportionment of the charges (分摊明细).
        exec(db(), "INSERT INTO NDQSB (nd, dwbm, gh, xm, sfzh, y, e, s, zryue, pjgz) VALUES"
                   " ('2025', '001', '7', '张三', '110101', 1, 1, 1, '12', '3000'),"
                   " ('2025', '002', '8', '李四', '110102', 1, 1, 0, '6', '2500')");
        exec(db(), "INSERT INTO grb_fz (dwbm, dwmc, gh, xm, sfzh, pjgz, bgny, dwyl, SB_DWYL, dwel, SB_DWEL, dwsy, SB_DWSY)"
                   " VALUES ('001', '第一分公司', '7', '张三', '110101', '3000', '202601', '600', '600', '180', '180',"
                   " '60', '60'),"
                   " ('002', '第二分公司', '8', '李四', '110102', '2500', '202601', '500', '500', '150', '150', '50',"
                   " '50')");
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

// In every grid with rows and an editable column besides its entry column: in such a
// cell, an edit begun by F2 or by typing and ended by Enter or Escape leaves the cursor in
// the same row and column (Enter ends the edit, it does not move down).
TEST_P(EveryWindowGridCursor, AnEditEndedByEnterOrEscapeLeavesTheCursorInTheCellEdited)
{
    struct Case {
        const char *what;
        bool typed; // by typing the cell's text over itself, else by F2
        Qt::Key end;
    };
    const Case cases[] = {
        {"F2, Enter", false, Qt::Key_Return},
        {"F2, Escape", false, Qt::Key_Escape},
        {"typed, Enter", true, Qt::Key_Return},
        {"typed, Escape", true, Qt::Key_Escape},
    };
    QStringList reached;
    for (const QString &form : windowsWithADatabase()) {
        SCOPED_TRACE(form.toStdString());
        MessageRecorder rec;
        throughTheSeam(form.toLatin1().constData(), [&](TasDialog *w) {
            for (DataGrid *grid : w->findChildren<DataGrid *>()) {
                if (!grid->isVisible() || !grid->isEnabled() || grid->rowCount() < 1)
                    continue;
                const QList<int> editable = editableColumns(grid);
                const int entry = entryColumnOf(grid);
                const QString where = form + QLatin1Char(' ') + grid->objectName();
                for (int column : editable) {
                    if (column == entry)
                        continue;
                    reached << where;
                    for (const Case &c : cases) {
                        const std::string what = where.toStdString() + " column " + std::to_string(column) + ": " + c.what;
                        const int row = grid->rowCount() > 1 ? 1 : 0;
                        grid->setFocus(Qt::TabFocusReason);
                        grid->setCurrentIndex(grid->model()->index(row, column));
                        const QString text = grid->value(row, column).toString();
                        if (c.typed) {
                            const QString typed = text.isEmpty() ? QStringLiteral("0") : text;
                            QTest::keyClicks(grid, typed.left(1));
                            if (QWidget *editor = QApplication::focusWidget(); editor != grid)
                                QTest::keyClicks(editor, typed.mid(1));
                        } else {
                            QTest::keyClick(grid, Qt::Key_F2);
                        }
                        QWidget *editor = QApplication::focusWidget();
                        ASSERT_NE(editor, grid) << what << ": no editor opened";
                        QTest::keyClick(editor, c.end);
                        QApplication::processEvents();
                        EXPECT_TRUE(w->isVisible()) << what;
                        EXPECT_TRUE(grid->hasFocus()) << what;
                        EXPECT_EQ(grid->currentIndex().row(), row) << what;
                        EXPECT_EQ(grid->currentIndex().column(), column) << what;
                        rec.clear();
                    }
                }
            }
        });
    }
    // Among them the year's settlement list (its unit column, entered in the average wage)
    // and the adjustments of the apportionment.
    reached.removeDuplicates();
    for (const char *expected : {"ndqs data1", "ZH_MX DataGrid1"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(expected))) << expected << '\n'
                                                                      << reached.join(' ').toStdString();
}

TAS_BOTH_ENGINES(EveryWindowGridCursor);
