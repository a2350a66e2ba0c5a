#include "ui/data_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

namespace tas {

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(22);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (m_filling)
            return;
        QVariant old = item->data(Qt::UserRole);
        QVariant now = item->data(Qt::EditRole);
        if (old == now)
            return;
        emit cellEdited(item->row(), item->column(), old, now);
    });
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
}

QList<GridColumn> DataGrid::effectiveColumns() const
{
    if (!m_columns.isEmpty())
        return m_columns;
    QList<GridColumn> all;
    for (const QString &c : m_result.columns)
        all << GridColumn{c, c, true};
    return all;
}

static QString display(const QVariant &v)
{
    if (v.isNull())
        return QString();
    return v.toString();
}

void DataGrid::setResult(const ResultSet &rs)
{
    m_result = rs;
    m_filling = true;
    m_model->clear();
    QList<GridColumn> cols = effectiveColumns();
    QStringList headers;
    for (const GridColumn &c : cols)
        headers << c.caption;
    m_model->setColumnCount(int(cols.size()));
    m_model->setHorizontalHeaderLabels(headers);
    QList<int> index;
    for (const GridColumn &c : cols)
        index << rs.column(c.field);
    // Filled apart from the view, which then takes the whole model at once: told of
    // every cell on its own, a view makes a list of a hundred thousand rows take minutes.
    QItemSelectionModel *before = selectionModel();
    setModel(nullptr);
    QItemSelectionModel *detached = selectionModel();
    m_model->setRowCount(int(rs.rows.size()));
    for (int r = 0; r < rs.rows.size(); ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            QVariant v = index[c] >= 0 ? rs.rows[r][index[c]] : QVariant();
            auto *item = new QStandardItem(display(v));
            item->setData(display(v), Qt::UserRole);
            if (cols[c].locked)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_model->setItem(r, c, item);
        }
    }
    setModel(m_model);
    // Each setModel made a selection model of its own; the replaced ones go.
    delete before;
    delete detached;
    m_filling = false;
}

void DataGrid::clearRows()
{
    setResult(ResultSet{m_result.columns, {}});
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

QVariant DataGrid::value(int row, int column) const
{
    QStandardItem *item = m_model->item(row, column);
    return item ? item->data(Qt::EditRole) : QVariant();
}

const QVariantList &DataGrid::resultRow(int row) const
{
    return m_result.rows.at(row);
}

void DataGrid::setValue(int row, int column, const QVariant &v)
{
    QStandardItem *item = m_model->item(row, column);
    if (!item)
        return;
    m_filling = true;
    item->setData(display(v), Qt::EditRole);
    item->setData(display(v), Qt::UserRole);
    m_filling = false;
}

void DataGrid::selectRow(int row)
{
    if (row >= 0 && row < rowCount()) {
        setCurrentIndex(m_model->index(row, 0));
        scrollTo(m_model->index(row, 0));
    }
}

} // namespace tas
