#include "db/packed_rows.h"

#include "db/db.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tas {

namespace {

// Where a buffer's memory comes from: a small one from malloc; from this size on pages
// of its own (mmap), so that it grows and shrinks by remapping its pages: never copied,
// never the old and the new block held at once, and given back to the system the moment
// it is let go. (malloc's own choice between the two moves its threshold up as large
// blocks are freed: the next result of the same size would then grow by copying.)
#ifdef __linux__
constexpr size_t kMappedFrom = size_t(1) << 20;

size_t pageBytes()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}
size_t wholePages(size_t bytes)
{
    const size_t page = pageBytes();
    return (bytes + page - 1) / page * page;
}
#endif

// A growing array of plain values. Room reserved but never written takes no memory.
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
    // Gives back the room beyond the values held.
    void squeeze()
    {
        if (m_size > 0 && m_capacity > m_size)
            setCapacity(m_size);
    }

private:
    // Room for n values (n at least the number held); throws when there is no memory.
    void setCapacity(size_t n)
    {
        const size_t bytes = n * sizeof(T);
#ifdef __linux__
        if (m_mapped || bytes >= kMappedFrom) {
            // A mapped buffer stays mapped: squeezed, it keeps at most a page unused.
            const size_t pages = wholePages(bytes);
            void *p = m_mapped ? mremap(m_data, wholePages(m_capacity * sizeof(T)), pages, MREMAP_MAYMOVE)
                               : mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            if (!m_mapped) {
                if (m_size)
                    std::memcpy(p, m_data, m_size * sizeof(T));
                std::free(m_data);
                m_mapped = true;
            }
            m_data = static_cast<T *>(p);
            m_capacity = pages / sizeof(T);
            return;
        }
#endif
        T *grown = static_cast<T *>(std::realloc(m_data, bytes));
        if (!grown)
            throw std::bad_alloc();
        m_data = grown;
        m_capacity = n;
    }

    void release()
    {
#ifdef __linux__
        if (m_mapped)
            munmap(m_data, wholePages(m_capacity * sizeof(T)));
        else
#endif
            std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_mapped = false;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

// The end of a cell's text in the buffer, with the top bit set for a NULL.
constexpr quint32 kNullFlag = 0x80000000u;
constexpr size_t kMostBytes = kNullFlag - 1;

} // namespace

QString resultTooLargeText()
{
    return QStringLiteral("查询结果太大，无法全部读入。请缩小查询范围。");
}

struct PackedRows::Data {
    QStringList columns;
    QList<QMetaType> types; // per column; a text unless set
    Buffer<char> bytes;
    Buffer<quint32> ends;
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
    return d->columns.isEmpty() ? 0 : qsizetype(d->ends.size() / size_t(d->columns.size()));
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
    return d->ends[size_t(row) * size_t(d->columns.size()) + size_t(column)] & kNullFlag;
}

QByteArrayView PackedRows::utf8(qsizetype row, int column) const
{
    const size_t i = size_t(row) * size_t(d->columns.size()) + size_t(column);
    const size_t from = i == 0 ? 0 : (d->ends[i - 1] & ~kNullFlag);
    const size_t to = d->ends[i] & ~kNullFlag;
    return QByteArrayView(d->bytes.data() + from, qsizetype(to - from));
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
    d->ends.reserve(d->ends.size() + size_t(rows) * size_t(d->columns.size()));
    d->bytes.reserve(d->bytes.size() + size_t(rows) * size_t(bytesPerRow));
}

char *PackedRows::beginText(qsizetype most)
{
    return d->bytes.grow(size_t(most));
}

void PackedRows::endText(qsizetype written)
{
    // The ends are 31-bit: a result of more than two gigabytes of text is refused
    // rather than read wrong.
    if (d->bytes.size() + size_t(written) > kMostBytes)
        throw DbError(resultTooLargeText());
    d->bytes.added(size_t(written));
    d->ends.push(quint32(d->bytes.size()));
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
    d->ends.push(quint32(d->bytes.size()) | kNullFlag);
}

void PackedRows::squeeze()
{
    d->bytes.squeeze();
    d->ends.squeeze();
}

void PackedRows::setColumnType(int column, QMetaType type)
{
    if (column >= 0 && column < d->types.size())
        d->types[column] = type;
}

} // namespace tas
