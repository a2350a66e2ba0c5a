#include "db/packed_read.h"

#include <QByteArray>
#include <QLocale>
#include <QSqlDriver>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <langinfo.h>
#include <vector>

namespace tas {

namespace {

// How a bound value travels: a text (an empty box's null text as the empty text, never
// as NULL), NULL, a whole number, a number, yes or no, bytes.
enum class Bound { Text, Null, Integer, Number, YesNo, Bytes };

Bound boundKind(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return Bound::Text;
    if (v.isNull())
        return Bound::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Bound::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Bound::Number;
    case QMetaType::Bool:
        return Bound::YesNo;
    case QMetaType::QByteArray:
        return Bound::Bytes;
    default:
        return Bound::Text;
    }
}

} // namespace

// ---------------------------------------------------------------- SQLite

namespace {

void bindSqlite(sqlite3 *h, sqlite3_stmt *st, const QVariantList &values, const QString &sql)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int rc = SQLITE_OK;
        switch (boundKind(v)) {
        case Bound::Null:
            rc = sqlite3_bind_null(st, i + 1);
            break;
        case Bound::Integer:
        case Bound::YesNo:
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case Bound::Number:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        case Bound::Bytes: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(st, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case Bound::Text: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            throw sqliteHandleFailure(h, rc, 0, sql.simplified());
    }
}

} // namespace

PackedRows readSqliteTexts(sqlite3 *h, const QString &sql, const QVariantList &values)
{
    if (!h)
        throw DbError(DbCause::Other, QStringLiteral("no SQLite connection"), sql.simplified());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const int prepared = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, &sqlite3_finalize);
    if (prepared != SQLITE_OK)
        throw sqliteHandleFailure(h, sqlite3_extended_errcode(h), 0, sql.simplified());
    bindSqlite(h, raw, values, sql);
    const int n = sqlite3_column_count(raw);
    QStringList columns;
    for (int c = 0; c < n; ++c)
        columns << QString::fromUtf8(sqlite3_column_name(raw, c));
    PackedRows rows(columns);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_NULL:
                rows.addNull();
                break;
            case SQLITE_FLOAT:
                // As a number read cell by cell shows: its shortest text ("4", not "4.0").
                rows.addText(QByteArrayView(
                    QByteArray::number(sqlite3_column_double(raw, c), 'g', QLocale::FloatingPointShortest)));
                break;
            default: {
                const unsigned char *cell = sqlite3_column_text(raw, c);
                const int size = sqlite3_column_bytes(raw, c);
                if (!cell && size > 0)
                    throw sqliteHandleFailure(h, SQLITE_NOMEM, 0, sql.simplified());
                rows.addText(QByteArrayView(reinterpret_cast<const char *>(cell), size));
                break;
            }
            }
        }
    }
    if (rc != SQLITE_DONE)
        throw sqliteHandleFailure(h, sqlite3_extended_errcode(h), 0, sql.simplified());
    rows.squeeze();
    return rows;
}

// ---------------------------------------------------------------- ODBC

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide characters are UTF-16");

// A statement handle on the connection, freed with its cursor when done.
class OdbcStatement
{
public:
    explicit OdbcStatement(SQLHANDLE connection)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_h)))
            m_h = SQL_NULL_HSTMT;
    }
    ~OdbcStatement()
    {
        if (m_h != SQL_NULL_HSTMT) {
            SQLFreeStmt(m_h, SQL_CLOSE);
            SQLFreeHandle(SQL_HANDLE_STMT, m_h);
        }
    }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;
    SQLHSTMT get() const { return m_h; }

private:
    SQLHSTMT m_h = SQL_NULL_HSTMT;
};

// The driver's words for the last failure on a handle.
QString odbcMessage(SQLSMALLINT type, SQLHANDLE h)
{
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, h, 1, state, &native, message, SQLSMALLINT(std::size(message)), &length)))
        return QStringLiteral("ODBC");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(message),
                              std::clamp<qsizetype>(length, 0, qsizetype(std::size(message)) - 1));
}

// One bound parameter, kept where the driver reads it until the statement is done.
struct OdbcParameter {
    QString text;
    qint64 integer = 0;
    double number = 0;
    unsigned char bit = 0;
    SQLLEN indicator = 0;
};

// A column's cells of one block of rows, each in a slot of its own: room for width
// characters and the driver's terminating zero, as UTF-8 bytes (four a character at
// most) or as UTF-16 units.
struct OdbcColumn {
    SQLULEN width = 0;
    std::vector<char> cells;
    std::vector<SQLLEN> indicators;

    size_t slotBytes(bool wide) const { return wide ? (width + 1) * sizeof(SQLWCHAR) : width * 4 + 1; }
};

// Rows fetched in one call, and the most the bound buffers of a block take.
constexpr SQLULEN kBlockRows = 1024;
constexpr size_t kBlockBytes = size_t(8) << 20;
// The width a text column without a declared size is read in first; a longer text
// widens its column and the result is read again.
constexpr SQLULEN kFirstTextWidth = 48;
constexpr SQLULEN kWidestDeclared = 255;
// The width the joined texts of a row are read in first: a grid's row of twenty
// columns is some two hundred characters.
constexpr SQLULEN kFirstJoinedWidth = 512;
// The longest text a column is read in: longer ones are refused.
constexpr SQLULEN kWidestText = SQLULEN(1) << 24;

} // namespace

bool odbcTextsInUtf8()
{
    return QByteArrayView(nl_langinfo(CODESET)) == QByteArrayView("UTF-8");
}

namespace {

// One cell of a fetched row: its bytes in the bound buffer (UTF-8 or UTF-16), or NULL.
struct OdbcCell {
    const char *data = nullptr;
    size_t bytes = 0;
    bool null = false;
};

// Runs the statement and reads its rows in blocks into bound buffers: begin is called
// with the column names before the first row (again, when a text wider than its buffer
// has the statement read once more from its first row, with wider buffers), then row
// with the cells of each row in turn, until it answers false. A text column without a
// declared size starts textWidth characters wide.
void readOdbcRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool wide, SQLULEN textWidth,
                  const std::function<void(const QStringList &)> &begin,
                  const std::function<bool(const OdbcCell *)> &row)
{
    const QVariant connection = db.driver()->handle();
    SQLHANDLE dbc = connection.isValid() && connection.constData() ? *static_cast<const SQLHANDLE *>(connection.constData())
                                                                    : SQL_NULL_HDBC;
    if (dbc == SQL_NULL_HDBC)
        throw DbError(DbCause::ConnectionLost, QStringLiteral("no ODBC connection"), sql.simplified());
    OdbcStatement statement(dbc);
    const SQLHSTMT h = statement.get();
    if (h == SQL_NULL_HSTMT)
        throw odbcFailure(QSqlError(odbcMessage(SQL_HANDLE_DBC, dbc)), connection, connection, SQL_HANDLE_DBC,
                          sql.simplified());
    const auto failed = [&](SQLRETURN r) {
        if (SQL_SUCCEEDED(r))
            return;
        throw odbcFailure(QSqlError(odbcMessage(SQL_HANDLE_STMT, h)), connection,
                          QVariant::fromValue(static_cast<void *>(h)), SQL_HANDLE_STMT, sql.simplified());
    };

    failed(SQLPrepareW(h, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(sql.utf16())), SQL_NTS));
    std::vector<OdbcParameter> parameters(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        OdbcParameter &p = parameters[size_t(i)];
        const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
        SQLRETURN r = SQL_ERROR;
        const auto bindText = [&](const QString &text) {
            // An empty box's text is stored as an empty text, never as NULL.
            p.text = text.isNull() ? QString(QLatin1String("")) : text;
            p.indicator = SQLLEN(p.text.size()) * SQLLEN(sizeof(SQLWCHAR));
            return SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                    SQLULEN(std::max<qsizetype>(1, p.text.size())), 0,
                                    const_cast<ushort *>(p.text.utf16()), p.indicator, &p.indicator);
        };
        switch (boundKind(v)) {
        case Bound::Null:
            p.indicator = SQL_NULL_DATA;
            r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &p.indicator);
            break;
        case Bound::Integer:
            p.integer = v.toLongLong();
            r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0, nullptr);
            break;
        case Bound::Number:
            p.number = v.toDouble();
            r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.number, 0, nullptr);
            break;
        case Bound::YesNo:
            p.bit = v.toBool() ? 1 : 0;
            r = SQLBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, &p.bit, 0, nullptr);
            break;
        case Bound::Bytes:
        case Bound::Text:
            r = bindText(v.toString());
            break;
        }
        failed(r);
    }

    failed(SQLExecute(h));
    SQLSMALLINT n = 0;
    failed(SQLNumResultCols(h, &n));
    QStringList names;
    std::vector<OdbcColumn> columns(size_t(std::max<SQLSMALLINT>(n, 0)));
    for (SQLSMALLINT c = 0; c < n; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        failed(SQLDescribeColW(h, SQLUSMALLINT(c + 1), name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                               &digits, &nullable));
        names << QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                    std::clamp<qsizetype>(nameLength, 0, qsizetype(std::size(name)) - 1));
        // A declared size (a number's digits, a code's length) with room for a sign
        // and a decimal point; texts of any length start at the width given.
        columns[size_t(c)].width = size > 0 && size <= kWidestDeclared ? size + 2 : textWidth;
    }

    SQLULEN fetched = 0;
    failed(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
    failed(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    std::vector<OdbcCell> cells(columns.size());
    for (bool first = true;; first = false) {
        if (!first) {
            // A text was wider than its column's buffers: the statement again, read
            // with the wider buffers from its first row.
            failed(SQLFreeStmt(h, SQL_CLOSE));
            failed(SQLExecute(h));
        }
        size_t rowBytes = 0;
        for (const OdbcColumn &c : columns)
            rowBytes += c.slotBytes(wide) + sizeof(SQLLEN);
        const SQLULEN blockRows = std::clamp<SQLULEN>(SQLULEN(kBlockBytes / std::max<size_t>(rowBytes, 1)), 1, kBlockRows);
        failed(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0));
        for (size_t c = 0; c < columns.size(); ++c) {
            OdbcColumn &col = columns[c];
            col.cells.assign(size_t(blockRows) * col.slotBytes(wide), 0);
            col.indicators.assign(size_t(blockRows), 0);
            failed(SQLBindCol(h, SQLUSMALLINT(c + 1), wide ? SQL_C_WCHAR : SQL_C_CHAR, col.cells.data(),
                              SQLLEN(col.slotBytes(wide)), col.indicators.data()));
        }
        begin(names);
        bool widened = false;
        for (;;) {
            const SQLRETURN r = SQLFetchScroll(h, SQL_FETCH_NEXT, 0);
            if (r == SQL_NO_DATA)
                break;
            failed(r);
            for (SQLULEN at = 0; at < fetched && !widened; ++at) {
                for (size_t c = 0; c < columns.size(); ++c) {
                    OdbcColumn &col = columns[c];
                    const SQLLEN indicator = col.indicators[at];
                    if (indicator == SQL_NULL_DATA) {
                        cells[c] = OdbcCell{nullptr, 0, true};
                        continue;
                    }
                    // The whole text's length in bytes; more than the slot holds: cut.
                    const size_t slot = col.slotBytes(wide);
                    const size_t bytes = indicator == SQL_NO_TOTAL ? slot : size_t(indicator);
                    if (bytes >= slot) {
                        const SQLULEN characters = wide ? bytes / sizeof(SQLWCHAR) : bytes;
                        // A driver that never tells the length would widen for ever.
                        if (col.width >= kWidestText)
                            throw DbError(resultTooLargeText());
                        col.width = std::max(characters, col.width * 2);
                        widened = true;
                        continue;
                    }
                    cells[c] = OdbcCell{col.cells.data() + at * slot, bytes, false};
                }
                if (!widened && !row(cells.data()))
                    return;
            }
            if (widened)
                break;
        }
        if (!widened)
            return;
    }
}

// A text cell as the rows hold it.
void addCell(PackedRows &rows, const OdbcCell &cell, bool wide)
{
    if (cell.null)
        rows.addNull();
    else if (wide)
        rows.addText(QStringView(reinterpret_cast<const char16_t *>(cell.data), qsizetype(cell.bytes / sizeof(SQLWCHAR))));
    else
        rows.addText(QByteArrayView(cell.data, qsizetype(cell.bytes)));
}

// The next U+001F from `from`, or end. Char is the unit the texts arrive in: a byte of
// UTF-8 (where the separator is never part of another character) or a UTF-16 unit.
template <typename Char>
const Char *findSeparator(const Char *from, const Char *end)
{
    const Char separator = Char(0x1f);
    if constexpr (sizeof(Char) == 1) {
        const void *at = std::memchr(from, separator, size_t(end - from));
        return at ? static_cast<const Char *>(at) : end;
    } else {
        return std::find(from, end, separator);
    }
}

// A row's texts and its mask joined by U+001F, cut into the row's cells: the mask, the
// last piece ('1' for a NULL, empty when there is none), marks the NULLs. False when
// the pieces are not as many as the columns and the mask (a text holding the separator
// itself).
template <typename Char>
bool addJoinedRow(PackedRows &rows, const Char *joined, size_t length, int columns)
{
    const Char separator = Char(0x1f);
    const Char *end = joined + length;
    const Char *maskStart = end;
    while (maskStart != joined && maskStart[-1] != separator)
        --maskStart;
    if (maskStart == joined)
        return false;
    const Char *mask = maskStart;
    const size_t maskLength = size_t(end - maskStart);
    end = maskStart - 1;
    if (maskLength != 0 && maskLength != size_t(columns))
        return false;
    const Char *from = joined;
    // One pass: a piece missing or one too many leaves a row half added, which the
    // caller throws away with the rows read so far.
    for (int c = 0; c < columns; ++c) {
        const Char *to = findSeparator(from, end);
        const bool last = c + 1 == columns;
        if ((to == end) != last)
            return false;
        if (maskLength != 0 && mask[c] == Char('1')) {
            rows.addNull();
        } else if constexpr (sizeof(Char) == 1) {
            rows.addText(QByteArrayView(from, to - from));
        } else {
            rows.addText(QStringView(from, to - from));
        }
        from = last ? end : to + 1;
    }
    return true;
}

} // namespace

PackedRows readOdbcTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool wide)
{
    PackedRows rows;
    int n = 0;
    readOdbcRows(
        db, sql, values, wide, kFirstTextWidth,
        [&](const QStringList &names) {
            rows = PackedRows(names);
            n = int(names.size());
        },
        [&](const OdbcCell *cells) {
            for (int c = 0; c < n; ++c)
                addCell(rows, cells[c], wide);
            return true;
        });
    rows.squeeze();
    return rows;
}

std::optional<PackedRows> readOdbcJoinedTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                              const QStringList &names, bool wide)
{
    PackedRows rows;
    bool whole = true;
    readOdbcRows(
        db, sql, values, wide, kFirstJoinedWidth, [&](const QStringList &) { rows = PackedRows(names); },
        [&](const OdbcCell *cells) {
            const OdbcCell &joined = cells[0];
            const int n = int(names.size());
            if (joined.null)
                whole = false;
            else if (wide)
                whole = addJoinedRow(rows, reinterpret_cast<const char16_t *>(joined.data), joined.bytes / sizeof(SQLWCHAR), n);
            else
                whole = addJoinedRow(rows, joined.data, joined.bytes, n);
            return whole;
        });
    if (!whole)
        return std::nullopt;
    rows.squeeze();
    return rows;
}

} // namespace tas
