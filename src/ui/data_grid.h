#pragma once
// The grid of the query windows: rows of a result shown under per-column captions.
// Columns are locked unless a window says otherwise; an edit of an unlocked column
// is handed to the window (cellEdited), which writes it back through its domain unit
// and keeps the old value when the write is refused.
#include "db/db.h"

#include <QTableView>

class QStandardItemModel;

namespace tas {

struct GridColumn {
    QString caption;
    QString field;       // column of the result set, case-insensitive
    bool locked = true;
};

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // Designed columns; without them the grid shows every column of the result
    // under its name.
    void setColumns(const QList<GridColumn> &columns);
    void setResult(const ResultSet &rs);
    void clearRows();

    int rowCount() const;
    // Value shown in a cell, by row and designed column.
    QVariant value(int row, int column) const;
    // The result row behind a grid row (all columns of the result set).
    const QVariantList &resultRow(int row) const;
    const ResultSet &result() const { return m_result; }
    // Puts a value back into a cell without raising cellEdited.
    void setValue(int row, int column, const QVariant &v);
    void selectRow(int row);

signals:
    void cellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue);

private:
    QList<GridColumn> effectiveColumns() const;
    QStandardItemModel *m_model;
    QList<GridColumn> m_columns;
    ResultSet m_result;
    bool m_filling = false;
};

} // namespace tas
