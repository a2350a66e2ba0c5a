#include "db/database_copy.h"

#include "db/database_restore.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tas {

namespace {

// A copy that failed for a full disk or a folder that may not be written is told in
// words of its own: the database itself is not concerned. Other causes (a source held
// by a writer, a lost server) keep the words of the database's failure.
DbError copyFailure(const DbError &e)
{
    switch (e.cause()) {
    case DbCause::DiskFull:
        return DbError(e.cause(), QStringLiteral("磁盘已满，备份没有写成。请腾出磁盘空间后再试。"), e.driverText(),
                       e.statement());
    case DbCause::ReadOnly:
        return DbError(e.cause(), QStringLiteral("备份的文件夹不能写入（只读，或没有写权限）。请检查该文件夹的写权限。"),
                       e.driverText(), e.statement());
    default:
        return e;
    }
}

// A failed file operation on path: its cause from the system's error number, with the
// words for the user when that tells none.
DbError fileFailure(int error, const QString &what, const QString &path, const QString &words)
{
    const DbCause cause = fileCause(error);
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    const QString statement = QStringLiteral("%1 [%2]").arg(what, path);
    if (cause != DbCause::Other)
        return copyFailure(DbError(cause, text, statement));
    return DbError(DbCause::Other, words, text, statement);
}

// Makes the folder of the copies with all that is missing of its path, each folder
// its owner's only from the moment it exists.
void makeFolder(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    std::filesystem::path made;
    for (const std::filesystem::path &part : std::filesystem::path(QFile::encodeName(folder).toStdString())) {
        made /= part;
        std::error_code ec;
        if (std::filesystem::is_directory(made, ec) || ::mkdir(made.c_str(), S_IRWXU) == 0)
            continue;
        const int error = errno;
        if (error == EEXIST && std::filesystem::is_directory(made, ec))
            continue;
        const bool fileInTheWay = error == ENOTDIR || error == EEXIST;
        throw fileFailure(error, QStringLiteral("mkdir"), folder,
                          fileInTheWay ? QStringLiteral("无法建立文件夹 %1：路径中已有同名的文件。").arg(shown)
                                       : QStringLiteral("无法建立文件夹 %1").arg(shown));
    }
}

// Creates the empty file the copy is written into, its owner's only from the moment
// it exists (it holds every name, identity number and wage). A folder that may not be written or
// a full disk is told here with its cause; SQLite, refused, would only report a file it
// cannot open.
void createCopyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw fileFailure(errno, QStringLiteral("create"), path,
                          QStringLiteral("无法建立备份文件 %1").arg(QDir::toNativeSeparators(path)));
    ::close(fd);
}

// Writes the file's data through to the disk.
void flushToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    const int error = fd < 0 || ::fsync(fd) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (error)
        throw fileFailure(error, QStringLiteral("fsync"), path,
                          QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path)));
}

// The columns of a table as the copy reads and writes them: the defined ones and the
// hidden key.
QStringList copyColumns(const schema::Table &t)
{
    QStringList cols;
    for (const schema::Column &c : t.columns)
        cols << schema::quoted(c.name);
    if (t.surrogateKey)
        cols << QStringLiteral("rid");
    return cols;
}

// A cell of a copy's row as JSON. JSON has no infinite number: an infinite figure (of
// a number column: the copy's other columns cannot hold one) travels as the server's
// text for it, and is kept as it is.
QJsonValue jsonCell(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue();
    if (v.typeId() != QMetaType::Double || std::isfinite(v.toDouble()))
        return QJsonValue::fromVariant(v);
    const double x = v.toDouble();
    return QJsonValue(std::isnan(x) ? QStringLiteral("NaN") : x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
}

// Appends rows to a server table in one statement: the rows travel as one JSON text
// of objects named by the table's columns, which the server turns back into rows of
// the table's type. A NULL stays NULL.
void appendToServer(const QSqlDatabase &db, const schema::Table &t, const QList<QVariantList> &rows)
{
    QStringList names;
    for (const schema::Column &c : t.columns)
        names << (schema::quoted(c.name) == c.name ? c.name.toLower() : c.name);
    if (t.surrogateKey)
        names << QStringLiteral("rid");
    QJsonArray array;
    for (const QVariantList &row : rows) {
        QJsonObject object;
        for (int i = 0; i < row.size() && i < names.size(); ++i)
            object.insert(names[i], jsonCell(row[i]));
        array.append(object);
    }
    const QString cols = copyColumns(t).join(QStringLiteral(", "));
    exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, ?::json)")
                 .arg(schema::quoted(t.name), cols),
         {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))});
}

// Reads a table of a copy in pages by its hidden key, or whole when it has none.
template<typename Sink>
void readCopyPages(const QSqlDatabase &copy, const schema::Table &t, Sink sink)
{
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(copyColumns(t).join(QStringLiteral(", ")), schema::quoted(t.name));
    if (!t.surrogateKey) {
        sink(fetchAll(copy, select).rows);
        return;
    }
    const int page = 20000;
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        const ResultSet rs = fetchAll(copy, select + QStringLiteral(" WHERE rid > ? ORDER BY rid LIMIT %1").arg(page), {last});
        if (rs.rows.isEmpty())
            return;
        sink(rs.rows);
        if (rs.rows.size() < page)
            return;
        last = rs.rows.last().last().toLongLong();
    }
}

// The paging key of a server table: its hidden key, else its one-column primary key
// in byte order. Empty when it has neither.
QString pagingOrder(const schema::Table &t, int *keyIndex)
{
    if (t.surrogateKey) {
        *keyIndex = int(t.columns.size());
        return QStringLiteral("rid");
    }
    if (t.primaryKey.size() == 1) {
        for (int i = 0; i < t.columns.size(); ++i)
            if (t.columns[i].name == t.primaryKey.first())
                *keyIndex = i;
        return schema::quoted(t.primaryKey.first()) + QStringLiteral(" COLLATE \"C\"");
    }
    return QString();
}


// Appends rows read in the server's text form of a row to an SQLite table, through
// one prepared statement.
class SqliteAppender
{
public:
    SqliteAppender(const QSqlDatabase &db, const schema::Table &t) : m_db(db), m_types(columnTypes(t))
    {
        m_h = sqliteHandleOf(db);
        const QStringList cols = copyColumns(t);
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(schema::quoted(t.name), cols.join(QStringLiteral(", ")),
                                        QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')))
                                   .toUtf8();
        if (!m_h || sqlite3_prepare_v2(m_h, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw sqliteDialect().connectionFailure(m_db, QString::fromUtf8(sql));
        m_cells.resize(size_t(m_types.size()));
        m_table = t.name;
    }
    ~SqliteAppender() { sqlite3_finalize(m_stmt); }
    SqliteAppender(const SqliteAppender &) = delete;
    SqliteAppender &operator=(const SqliteAppender &) = delete;

    // Appends the rows of the text, one a line, and returns how many there were.
    qsizetype operator()(const QByteArray &text)
    {
        const char *p = text.constData();
        const char *end = p + text.size();
        qsizetype rows = 0;
        while (p < end) {
            p = readRow(p, end);
            bindRow();
            if (sqlite3_step(m_stmt) != SQLITE_DONE) {
                // The cause (a full disk, say) as SQLite reported it on the connection.
                const DbError why = sqliteDialect().connectionFailure(m_db, QString::fromUtf8(sqlite3_sql(m_stmt)));
                sqlite3_reset(m_stmt);
                throw why;
            }
            sqlite3_reset(m_stmt);
            ++rows;
            if (p < end && *p == '\n')
                ++p;
        }
        return rows;
    }

    // The paging key of the last row appended.
    QVariant lastKey(int keyIndex) const
    {
        const Cell &c = m_cells.at(size_t(keyIndex));
        if (m_types.at(keyIndex) == schema::Type::Text)
            return QString::fromStdString(c.text);
        return QVariant::fromValue(std::strtoll(c.text.c_str(), nullptr, 10));
    }

private:
    struct Cell {
        std::string text;
        bool null = true;
    };

    [[noreturn]] void malformed() const
    {
        throw DbError(DbCause::Other, QStringLiteral("unexpected row text from the server"), m_table);
    }

    // One row "(a,,\"b c\")": a field left empty is NULL, a quoted one is text in
    // which a backslash takes the next character as it is and "" is one quote.
    const char *readRow(const char *p, const char *end)
    {
        if (p == end || *p != '(')
            malformed();
        ++p;
        const size_t n = m_cells.size();
        for (size_t i = 0; i < n; ++i) {
            Cell &c = m_cells[i];
            c.text.clear();
            c.null = true;
            bool quoted = false;
            while (p < end) {
                const char ch = *p;
                if (!quoted) {
                    if (ch == ',' || ch == ')')
                        break;
                    c.null = false;
                }
                if (ch == '"' && quoted && p + 1 < end && p[1] == '"') {
                    c.text += '"';
                    p += 2;
                } else if (ch == '"') {
                    quoted = !quoted;
                    ++p;
                } else if (ch == '\\' && p + 1 < end) {
                    c.text += p[1];
                    p += 2;
                } else {
                    c.text += ch;
                    ++p;
                }
            }
            if (p == end || *p != (i + 1 < n ? ',' : ')'))
                malformed();
            ++p;
        }
        return p;
    }

    void bindRow()
    {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &c = m_cells[i];
            const int at = int(i) + 1;
            if (c.null) {
                sqlite3_bind_null(m_stmt, at);
                continue;
            }
            switch (m_types[qsizetype(i)]) {
            case schema::Type::Text:
                sqlite3_bind_text(m_stmt, at, c.text.data(), int(c.text.size()), SQLITE_STATIC);
                break;
            case schema::Type::Number:
                sqlite3_bind_double(m_stmt, at, std::strtod(c.text.c_str(), nullptr));
                break;
            case schema::Type::Integer:
            case schema::Type::YesNo:
                sqlite3_bind_int64(m_stmt, at, std::strtoll(c.text.c_str(), nullptr, 10));
                break;
            }
        }
    }

    static QList<schema::Type> columnTypes(const schema::Table &t)
    {
        QList<schema::Type> types;
        for (const schema::Column &c : t.columns)
            types << c.type;
        if (t.surrogateKey)
            types << schema::Type::Integer;
        return types;
    }
    QSqlDatabase m_db;
    sqlite3 *m_h = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QList<schema::Type> m_types;
    std::vector<Cell> m_cells;
    QString m_table;
};

// Reads a table of the server in pages, each page one text of its rows in the
// server's own text form of a row, one row a line: one value through the driver
// instead of one per cell, made by the server's output routine of whole rows.
void readServerPages(const QSqlDatabase &db, const schema::Table &t, SqliteAppender &sink)
{
    const QString cols = copyColumns(t).join(QStringLiteral(", "));
    int keyIndex = -1;
    const QString order = pagingOrder(t, &keyIndex);
    const int page = 20000;
    QVariant last;
    for (;;) {
        QString inner = QStringLiteral("SELECT %1 FROM %2").arg(cols, schema::quoted(t.name));
        QVariantList values;
        if (!order.isEmpty()) {
            if (last.isValid()) {
                inner += QStringLiteral(" WHERE %1 > ?").arg(order);
                values << last;
            }
            inner += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order).arg(page);
        }
        // ROW(...): a bare "s" would name a column of that name.
        const QString sql = QStringLiteral("SELECT COALESCE(string_agg(ROW(%1)::text, chr(10)%2), '') FROM (%3) s")
                                .arg(cols, order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order, inner);
        const QByteArray text = scalar(db, sql, values).toString().toUtf8();
        if (text.isEmpty())
            return;
        const qsizetype rows = sink(text);
        if (order.isEmpty() || rows < page)
            return;
        last = sink.lastKey(keyIndex);
    }
}

void copyServerInto(const QSqlDatabase &server, const QString &path)
{
    QString error;
    const bool opened = withSqliteFile(path, SqliteFileOpen::Create, [&](const QSqlDatabase &dest) {
        schema::createOrUpgrade(dest);
        TransactionGuard tx(dest);
        for (const schema::Table &t : schema::mainSchema().tables) {
            if (!schema::relationExists(server, t.name))
                continue;
            SqliteAppender appender(dest, t);
            readServerPages(server, t, appender);
        }
        tx.commit();
    }, &error);
    if (!opened)
        throw DbError(DbCause::Other, error, QStringLiteral("open [%1]").arg(path));
}

} // namespace

QString writeDatabaseCopy(const QSqlDatabase &db, const QString &folder, const QString &stem)
{
    makeFolder(folder);
    QDir dir(folder);
    const QString ext = QString::fromLatin1(kCopyExtension);
    // A copy cut short by a crash or a kill left its temporary file behind, and the
    // journal SQLite keeps beside it while it writes (a copy from the server): the
    // next copy into the folder removes them, whatever month they were for.
    for (const QString &stale : dir.entryList({QStringLiteral(".*.part"), QStringLiteral(".*.part-journal")},
                                              QDir::Files | QDir::Hidden))
        dir.remove(stale);
    const QString temp = dir.filePath(QStringLiteral(".%1.%2.part").arg(stem).arg(QRandomGenerator::global()->generate64(), 0, 16));
    const QString journal = temp + QStringLiteral("-journal");
    QFile::remove(temp);
    try {
        createCopyFile(temp);
        // The copy is flushed to the disk once, before the rename.
        if (dialectOf(db).copyDatabaseFile(db, temp))
            flushToDisk(temp);
        else
            copyServerInto(db, temp);
    } catch (const DbError &e) {
        QFile::remove(temp);
        QFile::remove(journal);
        if (e.cause() == DbCause::DiskFull || e.cause() == DbCause::ReadOnly)
            throw copyFailure(e);
        throw;
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(journal);
        throw;
    }
    // Rename refuses an existing target, so a copy that appeared meanwhile is kept.
    for (int n = 1; n < 1000; ++n) {
        QString target = dir.filePath(n == 1 ? QStringLiteral("%1.%2").arg(stem, ext)
                                             : QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(ext));
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(temp, target))
            return target;
    }
    QFile::remove(temp);
    throw DbError(QStringLiteral("无法在 %1 中为备份取名").arg(QDir::toNativeSeparators(folder)));
}

void restoreDatabaseCopy(const QSqlDatabase &db, const QString &copyPath)
{
    // Only a copy of this program's database replaces anything.
    checkDatabaseCopy(copyPath);
    if (dialectOf(db).restoreDatabaseFile(db, copyPath))
        return;
    QString error;
    const bool opened = withSqliteFile(copyPath, SqliteFileOpen::Existing, [&](const QSqlDatabase &copy) {
        TransactionGuard tx(db);
        for (const schema::Table &t : schema::mainSchema().tables) {
            if (!schema::relationExists(db, t.name))
                continue;
            exec(db, QStringLiteral("DELETE FROM %1").arg(schema::quoted(t.name)));
            if (!schema::relationExists(copy, t.name))
                continue;
            readCopyPages(copy, t, [&](const QList<QVariantList> &rows) { appendToServer(db, t, rows); });
            if (t.surrogateKey)
                exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rid'), "
                                        "COALESCE((SELECT MAX(rid) FROM %1), 0) + 1, false)")
                             .arg(schema::quoted(t.name).toLower()));
        }
        tx.commit();
    }, &error);
    if (!opened)
        throw DbError(error);
}

} // namespace tas
