#pragma once
// The grid of the query windows: rows of a result shown under per-column captions.
// Columns are locked unless a window says otherwise; an edit of an unlocked column
// is handed to the window (cellEdited), which writes it back through its domain unit
// and keeps the old value when the write is refused. Tab leaves the grid like any other
// control; the arrow keys move between its cells. Typing never moves the current row
// (no search of the rows by their first letters): only an unlocked cell takes typed
// text. A grid with an unlocked column is entered (by Tab, Shift+Tab, a window
// moving the focus there or the window opening on it) in the first unlocked column of
// the current row, or in the column the window names (setEntryColumn); the focus coming
// back from the grid's own cell editor (an edit committed or abandoned) is no entry:
// the cursor stays in the column edited. While the
// grid has the focus, a frame marks its current cell inside the selected row.
//
// The grid's model holds the result's rows packed (their texts in one buffer) and makes
// a cell's text only when the view asks for it: no object per cell, so a result of a
// hundred thousand rows shows in about the time it takes to fetch it and takes little
// more memory than its texts. A new result replaces the rows in one step, and the view
// sees the full result at once.
#include "db/db.h"

#include <QTableView>

namespace tas {

struct GridColumn {
    QString caption;
    QString field;       // column of the result set, case-insensitive
    bool locked = true;
};

class GridModel;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // Designed columns; without them the grid shows every column of the result
    // under its name.
    void setColumns(const QList<GridColumn> &columns);
    // Shows the rows of a result (shared with the caller, not copied) and fits the
    // columns to their captions and contents.
    void setResult(const PackedRows &rows);
    // The same for a result read cell by cell: packed first, each value as its text.
    void setResult(const ResultSet &rs);
    void clearRows();

    int rowCount() const;
    // Value shown in a cell, by row and designed column.
    QVariant value(int row, int column) const;
    // The result row behind a grid row (all columns of the result set), with what was
    // typed or put back into its cells; empty past the last row.
    QVariantList resultRow(int row) const;
    // The rows shown, as they were read.
    const PackedRows &result() const;
    // Puts a value back into a cell without raising cellEdited.
    void setValue(int row, int column, const QVariant &v);
    void selectRow(int row);
    // The column the cursor takes when the grid is entered by keyboard, when it is not
    // the first unlocked one (the column the window exists for); -1 for the first
    // unlocked one again.
    void setEntryColumn(int column);

    // The widest a column grows when it is fitted to its contents, in pixels.
    static constexpr int kMaxFittedWidth = 320;

signals:
    void cellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue);

protected:
    void keyboardSearch(const QString &search) override;
    void focusInEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent *event) override;
    // The width a column's texts need, as the view measures it over the rows in and
    // around view.
    int sizeHintForColumn(int column) const override;

private:
    void fitColumns();
    // The column the cursor takes when the grid is entered: the first unlocked one, or
    // the first column when every column is locked.
    int entryColumn() const;

    GridModel *m_model;
    int m_entryColumn = -1;
    bool m_editorClosing = false; // the cell editor is handing the focus back
};

} // namespace tas
