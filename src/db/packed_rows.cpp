#include "db/packed_rows.h"

#include "db/db.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace tas {

namespace {

// A growing array of plain values kept by malloc and realloc: a large block grows and
// shrinks in place where it can, and pages reserved but never written take no memory.
template <typename T>
class Buffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer() { release(); }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    const T &operator[](size_t i) const { return m_data[i]; }

    void reserve(size_t n)
    {
        if (n > m_capacity)
            setCapacity(n);
    }
    // Room for n more, growing by half again as much as held.
    T *grow(size_t n)
    {
        if (m_size + n > m_capacity)
            setCapacity(std::max(m_size + n, m_capacity + m_capacity / 2 + 64));
        return m_data + m_size;
    }
    void push(T v)
    {
        *grow(1) = v;
        ++m_size;
    }
    void added(size_t n) { m_size += n; }
    // Lets go of every value and of the room.
    void clear() { release(); }
    // Gives back the room beyond the values held.
    void squeeze()
    {
        if (m_capacity == m_size || m_size == 0)
            return;
        if (T *fitted = static_cast<T *>(std::realloc(m_data, m_size * sizeof(T)))) {
            m_data = fitted;
            m_capacity = m_size;
        }
    }

private:
    // Room for n values (n at least the number held); throws when there is no memory.
    void setCapacity(size_t n)
    {
        T *grown = static_cast<T *>(std::realloc(m_data, n * sizeof(T)));
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = n;
    }

    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The most bytes of text a result holds: a row's start is 32-bit, and a larger
// result is refused rather than read wrong.
constexpr size_t kMostBytes = 0x7fffffff;

// The sizes of the cells' texts, one after another, each in the fewest bytes that hold
// every size so far: one byte while every text is shorter than 255 bytes, two while
// shorter than 65535, else four. The largest value of each width marks a NULL. A longer
// text than the present width holds widens every size held (rare: a result of names and
// amounts stays at one byte a cell).
class CellSizes
{
public:
    // A NULL cell's size, as given back at any width.
    static constexpr quint32 kNull = 0xffffffffu;

    size_t size() const
    {
        return m_width == 1 ? m_narrow.size() : m_width == 2 ? m_middle.size() : m_wide.size();
    }
    quint32 at(size_t i) const
    {
        switch (m_width) {
        case 1:
            return m_narrow[i] == 0xff ? kNull : m_narrow[i];
        case 2:
            return m_middle[i] == 0xffff ? kNull : m_middle[i];
        default:
            return m_wide[i];
        }
    }
    // The bytes of the texts of the cells [from, to), NULLs none.
    size_t bytes(size_t from, size_t to) const
    {
        switch (m_width) {
        case 1:
            return sum(m_narrow, from, to);
        case 2:
            return sum(m_middle, from, to);
        default:
            return sum(m_wide, from, to);
        }
    }
    // The next cell: the size of its text, or kNull.
    void push(quint32 size)
    {
        if (size != kNull && size >= maxOf(m_width))
            widen(size >= 0xffff ? 4 : 2);
        switch (m_width) {
        case 1:
            m_narrow.push(quint8(size == kNull ? 0xff : size));
            break;
        case 2:
            m_middle.push(quint16(size == kNull ? 0xffff : size));
            break;
        default:
            m_wide.push(size);
            break;
        }
    }
    void reserve(size_t n)
    {
        if (m_width == 1)
            m_narrow.reserve(n);
        else if (m_width == 2)
            m_middle.reserve(n);
        else
            m_wide.reserve(n);
    }
    void squeeze()
    {
        m_narrow.squeeze();
        m_middle.squeeze();
        m_wide.squeeze();
    }

private:
    static quint32 maxOf(int width) { return width == 1 ? 0xffu : width == 2 ? 0xffffu : kNull; }

    template <typename T>
    static size_t sum(const Buffer<T> &b, size_t from, size_t to)
    {
        constexpr T null = T(~T(0));
        size_t total = 0;
        for (size_t i = from; i < to; ++i)
            if (b[i] != null)
                total += b[i];
        return total;
    }

    void widen(int width)
    {
        const size_t n = size();
        if (width == 2) {
            m_middle.reserve(std::max<size_t>(n + n / 2, 64));
            for (size_t i = 0; i < n; ++i)
                m_middle.push(m_narrow[i] == 0xff ? quint16(0xffff) : quint16(m_narrow[i]));
        } else {
            m_wide.reserve(std::max<size_t>(n + n / 2, 64));
            for (size_t i = 0; i < n; ++i)
                m_wide.push(at(i));
        }
        m_narrow.clear();
        if (width == 4)
            m_middle.clear();
        m_width = width;
    }

    int m_width = 1;
    Buffer<quint8> m_narrow;
    Buffer<quint16> m_middle;
    Buffer<quint32> m_wide;
};

} // namespace

QString resultTooLargeText()
{
    return QStringLiteral("查询结果太大，无法全部读入。请缩小查询范围。");
}

struct PackedRows::Data {
    QStringList columns;
    QList<QMetaType> types; // per column; a text unless set
    Buffer<char> bytes;
    Buffer<quint32> rowStarts; // where each row's first text begins in bytes
    CellSizes sizes;           // row after row

    size_t cell(qsizetype row, int column) const { return size_t(row) * size_t(columns.size()) + size_t(column); }
    // Before a cell is added: a row begins at its first cell.
    void beginCell()
    {
        if (!columns.isEmpty() && sizes.size() % size_t(columns.size()) == 0)
            rowStarts.push(quint32(bytes.size()));
    }
};

PackedRows::PackedRows() : d(std::make_shared<Data>()) {}

PackedRows::PackedRows(const QStringList &columns) : d(std::make_shared<Data>())
{
    d->columns = columns;
    d->types.fill(QMetaType::fromType<QString>(), columns.size());
}

PackedRows PackedRows::fromResult(const ResultSet &rs)
{
    PackedRows packed(rs.columns);
    const int n = int(rs.columns.size());
    QList<QMetaType> types(n);
    QList<bool> mixed(n, false);
    for (const QVariantList &row : rs.rows) {
        for (int c = 0; c < n; ++c) {
            const QVariant &v = c < row.size() ? row[c] : QVariant();
            if (v.isNull()) {
                packed.addNull();
                continue;
            }
            if (!types[c].isValid())
                types[c] = v.metaType();
            else if (types[c] != v.metaType())
                mixed[c] = true;
            packed.addText(v.toString());
        }
    }
    for (int c = 0; c < n; ++c)
        if (types[c].isValid() && !mixed[c])
            packed.setColumnType(c, types[c]);
    packed.squeeze();
    return packed;
}

const QStringList &PackedRows::columns() const
{
    return d->columns;
}

int PackedRows::columnCount() const
{
    return int(d->columns.size());
}

qsizetype PackedRows::rowCount() const
{
    return d->columns.isEmpty() ? 0 : qsizetype(d->sizes.size() / size_t(d->columns.size()));
}

int PackedRows::column(const QString &name) const
{
    for (int i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PackedRows::isNull(qsizetype row, int column) const
{
    return d->sizes.at(d->cell(row, column)) == CellSizes::kNull;
}

QByteArrayView PackedRows::utf8(qsizetype row, int column) const
{
    const size_t i = d->cell(row, column);
    const quint32 size = d->sizes.at(i);
    if (size == CellSizes::kNull)
        return QByteArrayView();
    // The row's start and the texts of the cells before this one in the row.
    const size_t from = d->rowStarts[size_t(row)] + d->sizes.bytes(d->cell(row, 0), i);
    return QByteArrayView(d->bytes.data() + from, qsizetype(size));
}

QString PackedRows::text(qsizetype row, int column) const
{
    if (isNull(row, column))
        return QString();
    const QByteArrayView bytes = utf8(row, column);
    // An empty text stays an empty text, not a null one.
    return bytes.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(bytes);
}

QVariant PackedRows::value(qsizetype row, int column) const
{
    const QMetaType type = d->types[column];
    if (isNull(row, column))
        return QVariant(type);
    QVariant v(text(row, column));
    if (type != QMetaType::fromType<QString>())
        v.convert(type);
    return v;
}

QVariantList PackedRows::row(qsizetype row) const
{
    QVariantList values;
    values.reserve(d->columns.size());
    for (int c = 0; c < d->columns.size(); ++c)
        values << value(row, c);
    return values;
}

void PackedRows::reserve(qsizetype rows, qsizetype bytesPerRow)
{
    d->rowStarts.reserve(d->rowStarts.size() + size_t(rows));
    d->sizes.reserve(d->sizes.size() + size_t(rows) * size_t(d->columns.size()));
    d->bytes.reserve(d->bytes.size() + size_t(rows) * size_t(bytesPerRow));
}

char *PackedRows::beginText(qsizetype most)
{
    return d->bytes.grow(size_t(most));
}

void PackedRows::endText(qsizetype written)
{
    if (d->bytes.size() + size_t(written) > kMostBytes)
        throw DbError(resultTooLargeText());
    d->beginCell();
    d->bytes.added(size_t(written));
    d->sizes.push(quint32(written));
}

void PackedRows::addText(QByteArrayView utf8)
{
    char *to = beginText(utf8.size());
    if (!utf8.isEmpty())
        std::memcpy(to, utf8.data(), size_t(utf8.size()));
    endText(utf8.size());
}

void PackedRows::addText(QStringView text)
{
    // A UTF-16 unit becomes at most three bytes.
    char *to = beginText(text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *end = encoder.appendToBuffer(to, text);
    endText(end - to);
}

void PackedRows::addNull()
{
    d->beginCell();
    d->sizes.push(CellSizes::kNull);
}

void PackedRows::squeeze()
{
    d->bytes.squeeze();
    d->rowStarts.squeeze();
    d->sizes.squeeze();
}

void PackedRows::setColumnType(int column, QMetaType type)
{
    if (column >= 0 && column < d->types.size())
        d->types[column] = type;
}

} // namespace tas
