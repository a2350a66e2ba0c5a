#include "ui/data_grid.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <utility>

namespace tas {

namespace {

QString display(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Rows fitted columns are measured over: the rows in view and those next to them.
constexpr int kRowsMeasured = 500;
// Room left beside the widest text of a fitted column.
constexpr int kColumnPadding = 10;

} // namespace

// The rows of one result under the grid's columns, held packed. A cell's text is
// formed when the view asks for it; a cell typed into or put back by the window (and
// every cell of a column without a field in the result) keeps its text beside the
// rows.
class GridModel : public QAbstractTableModel
{
public:
    using EditHandler = std::function<void(int row, int column, const QVariant &oldValue, const QVariant &newValue)>;

    GridModel(QObject *parent, EditHandler edited) : QAbstractTableModel(parent), m_edited(std::move(edited)) {}

    void setColumns(const QList<GridColumn> &columns) { m_designed = columns; }

    void setResult(const PackedRows &rows)
    {
        beginResetModel();
        m_result = rows;
        m_changed.clear();
        m_columns = m_designed;
        if (m_columns.isEmpty())
            for (const QString &c : m_result.columns())
                m_columns << GridColumn{c, c, true};
        m_source.clear();
        for (const GridColumn &c : std::as_const(m_columns))
            m_source << m_result.column(c.field);
        endResetModel();
    }

    const PackedRows &result() const { return m_result; }

    // The result row behind a grid row, with what was typed or put back into its cells.
    QVariantList resultRow(int row) const
    {
        QVariantList values = m_result.row(row);
        if (!m_changed.isEmpty())
            for (int c = 0; c < m_columns.size(); ++c) {
                const auto it = m_changed.constFind(key(row, c));
                if (m_source[c] >= 0 && it != m_changed.cend())
                    values[m_source[c]] = *it;
            }
        return values;
    }

    int firstUnlockedColumn() const
    {
        for (int c = 0; c < m_columns.size(); ++c)
            if (!m_columns[c].locked)
                return c;
        return -1;
    }
    bool locked(int column) const { return column < 0 || column >= m_columns.size() || m_columns[column].locked; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_result.rowCount());
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid())
            return QVariant();
        return cell(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && !m_columns[index.column()].locked)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // An edit typed into an unlocked cell: kept, then handed to the window.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || m_columns[index.column()].locked)
            return false;
        const QString old = cell(index.row(), index.column());
        const QString now = display(value);
        if (old == now)
            return true;
        put(index.row(), index.column(), now);
        m_edited(index.row(), index.column(), old, now);
        return true;
    }

    // A value put back by the window: shown, not handed on.
    void putBack(int row, int column, const QVariant &v)
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return;
        put(row, column, display(v));
    }

private:
    // The text a cell shows: what was typed or put back, else the result's text (empty
    // for NULL).
    QString cell(int row, int column) const
    {
        if (!m_changed.isEmpty()) {
            const auto it = m_changed.constFind(key(row, column));
            if (it != m_changed.cend())
                return *it;
        }
        const int source = m_source[column];
        if (source < 0)
            return QString();
        return m_result.text(row, source);
    }

    void put(int row, int column, const QString &text)
    {
        m_changed.insert(key(row, column), text);
        const QModelIndex i = this->index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }

    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    EditHandler m_edited;
    QList<GridColumn> m_designed;
    QList<GridColumn> m_columns;
    QList<int> m_source; // per grid column, its column in the result or -1
    PackedRows m_result;
    QHash<quint64, QString> m_changed; // by row and grid column
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent),
      m_model(new GridModel(this, [this](int row, int column, const QVariant &oldValue, const QVariant &newValue) {
          emit cellEdited(row, column, oldValue, newValue);
      }))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab and Shift+Tab leave the grid for the window's next control; the arrow keys
    // move between cells.
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
}

void DataGrid::setResult(const ResultSet &rs)
{
    setResult(PackedRows::fromResult(rs));
}

void DataGrid::setResult(const PackedRows &rows)
{
    m_model->setResult(rows);
    fitColumns();
}

void DataGrid::fitColumns()
{
    // Each column as wide as its caption and the widest text of the rows measured,
    // but never so wide that one long text pushes the others out of view.
    resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, std::min(columnWidth(c) + kColumnPadding, kMaxFittedWidth));
}

int DataGrid::sizeHintForColumn(int column) const
{
    // The rows the view measures: those in view, then one before and one after them in
    // turn, as many as it measures. The view would lay out every text of them through
    // the cell's drawing; here each text's width is read from the font (a text met
    // before, once), and only the widest is measured as the cell draws it, which gives
    // the view's own width at a fraction of the cost.
    const int rows = m_model->rowCount();
    const int most = horizontalHeader()->resizeContentsPrecision();
    if (rows == 0 || most < 0 || column < 0 || column >= m_model->columnCount() || state() == EditingState)
        return QTableView::sizeHintForColumn(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetricsF metrics(option.font);
    // Each text met, with its width from the font; each width met, with the first row of
    // a text that wide.
    QHash<QString, qreal> widths;
    QHash<qreal, int> rowOfWidth;
    qreal widest = -1;
    bool measured = true;
    const auto measure = [&](int visualRow) {
        const int row = verticalHeader()->logicalIndex(visualRow);
        const QString text = display(m_model->data(m_model->index(row, column), Qt::DisplayRole));
        // A text of several lines or with tabs is laid out otherwise than in one run.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t')) || text.contains(QChar::LineSeparator))
            measured = false;
        auto known = widths.constFind(text);
        if (known == widths.cend()) {
            known = widths.insert(text, metrics.horizontalAdvance(text));
            if (!rowOfWidth.contains(*known))
                rowOfWidth.insert(*known, row);
        }
        widest = std::max(widest, *known);
    };
    const int top = std::max(0, verticalHeader()->visualIndexAt(0));
    int bottom = verticalHeader()->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = rows - 1;
    int counted = 0;
    int row = top;
    for (; row <= bottom && measured; ++row) {
        measure(row);
        if (++counted == most)
            break;
    }
    int above = top;
    int below = row - 1;
    if (most == 0)
        counted = 0;
    while (measured && counted != most && (above > 0 || below < rows - 1)) {
        if ((counted % 2 && above > 0) || below == rows - 1)
            measure(--above);
        else
            measure(++below);
        ++counted;
    }
    if (!measured || rowOfWidth.isEmpty())
        return QTableView::sizeHintForColumn(column);
    // The cell's own measure rounds the width of each run of text: a text of each width
    // within a few pixels of the widest is measured as the cell draws it, and the widest
    // of those taken.
    int hint = 0;
    for (auto i = rowOfWidth.cbegin(); i != rowOfWidth.cend(); ++i) {
        if (i.key() < widest - 3)
            continue;
        const QModelIndex index = m_model->index(i.value(), column);
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return showGrid() ? hint + 1 : hint;
}

void DataGrid::clearRows()
{
    setResult(PackedRows(m_model->result().columns()));
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

QVariant DataGrid::value(int row, int column) const
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return QVariant();
    return m_model->data(m_model->index(row, column), Qt::EditRole);
}

QVariantList DataGrid::resultRow(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return QVariantList();
    return m_model->resultRow(row);
}

const PackedRows &DataGrid::result() const
{
    return m_model->result();
}

void DataGrid::setValue(int row, int column, const QVariant &v)
{
    m_model->putBack(row, column, v);
}

void DataGrid::selectRow(int row)
{
    if (row >= 0 && row < rowCount()) {
        setCurrentIndex(m_model->index(row, entryColumn()));
        scrollTo(m_model->index(row, 0));
    }
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    // The whole row is shown selected: the frame shows which of its cells the keys reach.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(visualRect(current).adjusted(1, 1, -1, -1));
}

int DataGrid::entryColumn() const
{
    if (m_entryColumn >= 0 && m_entryColumn < m_model->columnCount())
        return m_entryColumn;
    return std::max(m_model->firstUnlockedColumn(), 0);
}

void DataGrid::setEntryColumn(int column)
{
    m_entryColumn = column;
}

void DataGrid::keyboardSearch(const QString &)
{
    // A character typed in a locked cell is no search: the current row stays, so that
    // the next adjustment goes to the person the user chose.
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The view gives the focus back to the grid as the editor closes: that focus comes
    // from inside the grid, and the cursor stays in the cell edited.
    const bool closing = std::exchange(m_editorClosing, true);
    QTableView::closeEditor(editor, hint);
    m_editorClosing = closing;
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    // Entering the grid by keyboard (or by a window moving the focus, or the window
    // opening with the focus on it) puts the cursor in the cell that takes input; a click
    // chooses its own cell, and the focus coming back after a message box leaves the
    // cursor where it was, as does the focus coming back from the grid's own editor.
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    const QModelIndex current = currentIndex();
    const bool entered = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::OtherFocusReason ||
                         r == Qt::ShortcutFocusReason || (!hadCurrent && r != Qt::MouseFocusReason);
    if (!entered || m_editorClosing || !current.isValid() || m_model->firstUnlockedColumn() < 0)
        return;
    if (current.column() != entryColumn() && (m_model->locked(current.column()) || m_entryColumn >= 0))
        setCurrentIndex(m_model->index(current.row(), entryColumn()));
}

} // namespace tas
