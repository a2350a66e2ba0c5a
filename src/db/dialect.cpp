#include "db/dialect.h"

#include "core/numbers.h"
#include "db/packed_read.h"
#include "db/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace tas {

QString Dialect::numberText(const QString &expression) const
{
    return QStringLiteral("numtext(%1)").arg(expression);
}

QString Dialect::upsert(const QString &table, const QStringList &columns, const QStringList &key,
                        OnConflict onConflict) const
{
    QStringList names, keys, updates;
    for (const QString &c : columns) {
        names << schema::quoted(c);
        if (!key.contains(c, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(schema::quoted(c));
    }
    for (const QString &k : key)
        keys << schema::quoted(k);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(schema::quoted(table), names.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                           keys.join(QStringLiteral(", ")));
    if (onConflict == OnConflict::Ignore || updates.isEmpty())
        return sql + QStringLiteral("DO NOTHING");
    return sql + QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
}

QString Dialect::createTemporaryTable(const QString &name, const QString &columnDefinitions) const
{
    return QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, columnDefinitions);
}

namespace {

// "SELECT texts rest" with every text named as given, a name quoted so that both
// engines keep its case.
QString namedSelect(const QStringList &texts, const QStringList &names, const QString &rest)
{
    QStringList items;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString name = names.value(i, texts[i]);
        items << QStringLiteral("%1 AS \"%2\"").arg(texts[i], name.replace(QLatin1Char('"'), QLatin1String("\"\"")));
    }
    return QStringLiteral("SELECT %1 %2").arg(items.join(QLatin1String(", ")), rest);
}

// The name of a money sum as an SQL text literal, for the words of its failure when its
// total is beyond the largest number: the expression summed, or the amount and its
// adjustment.
QString sumName(const QString &name)
{
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString adjustedSumName(const QString &amount, const QString &adjustment)
{
    return sumName(amount + QStringLiteral("、") + adjustment);
}

// The statement's error, kept for the caller's test of its kind.
void execOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw DbError(QStringLiteral("%1\n[%2]").arg(q.lastError().text(), sql));
}

// ---------------------------------------------------------------- Failure causes

// The cause of an SQLite result code; a file SQLite could not open, read or write
// (SQLITE_CANTOPEN, SQLITE_IOERR) is told by the system's error number.
DbCause sqliteCause(int code, const QSqlError &e, int systemError = 0)
{
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return fileCause(systemError);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbCause::Busy;
    case SQLITE_READONLY:
        return DbCause::ReadOnly;
    case SQLITE_FULL:
        return DbCause::DiskFull;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DbCause::NotADatabase;
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY
            || e.databaseText().contains(QLatin1String("UNIQUE constraint failed")))
            return DbCause::Duplicate;
        return DbCause::Other;
    default:
        return DbCause::Other;
    }
}

// The diagnostics of the last failure on an ODBC handle: SQLSTATE and the driver's
// own number of each record.
struct OdbcDiagnostic {
    QString state;
    int native = 0;
};

QList<OdbcDiagnostic> odbcDiagnostics(const QVariant &handle, SQLSMALLINT handleType)
{
    QList<OdbcDiagnostic> found;
    if (!handle.isValid() || !handle.constData())
        return found;
    SQLHANDLE h = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!h)
        return found;
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecA(handleType, h, record, state, &native, nullptr, 0, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        found << OdbcDiagnostic{QString::fromLatin1(reinterpret_cast<const char *>(state)), int(native)};
    }
    return found;
}

// psqlODBC's own number for a connection that is gone.
constexpr int kOdbcConnectionLost = 35;

DbCause postgresCause(const OdbcDiagnostic &d)
{
    const QString &state = d.state;
    if (d.native == kOdbcConnectionLost)
        return DbCause::ConnectionLost;
    if (state == u"23505")
        return DbCause::Duplicate;
    if (state == u"40001" || state == u"40P01" || state == u"55P03" || state == u"57014")
        return DbCause::Busy;
    if (state == u"25006")
        return DbCause::ReadOnly;
    if (state == u"53100")
        return DbCause::DiskFull;
    if (state.startsWith(u"08") || state == u"57P01" || state == u"57P02" || state == u"57P03")
        return DbCause::ConnectionLost;
    return DbCause::Other;
}

// Whether the driver knows the connection to be gone (a failure noticed while
// preparing a statement carries no SQLSTATE of its own).
bool odbcConnectionDead(const QVariant &connection)
{
    if (!connection.isValid() || !connection.constData())
        return false;
    SQLHANDLE h = *static_cast<const SQLHANDLE *>(connection.constData());
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!h || !SQL_SUCCEEDED(SQLGetConnectAttr(h, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

} // namespace

// The cause of an ODBC failure and the driver's text with its SQLSTATEs.
DbError odbcFailure(const QSqlError &e, const QVariant &connection, const QVariant &handle, SQLSMALLINT handleType,
                    const QString &statement)
{
    DbCause cause = DbCause::Other;
    QStringList states;
    bool insufficientPrivilege = false;
    for (const OdbcDiagnostic &d : odbcDiagnostics(handle, handleType)) {
        states << QStringLiteral("%1/%2").arg(d.state).arg(d.native);
        insufficientPrivilege = insufficientPrivilege || d.state == u"42501";
        if (cause == DbCause::Other)
            cause = postgresCause(d);
    }
    if (cause == DbCause::Other && odbcConnectionDead(connection))
        cause = DbCause::ConnectionLost;
    const QString driverText = QStringLiteral("%1 (SQLSTATE %2)").arg(e.text(), states.join(u' '));
    // The login of the data source lacks a right (to a table, the schema, or the
    // ownership an upgrade needs): nothing the user can redo, named in words of its own.
    if (cause == DbCause::Other && insufficientPrivilege)
        return DbError(cause,
                       QStringLiteral("数据源的登录用户没有这项操作所需的权限，操作未完成，数据未保存。\n"
                                      "请让该用户有读取和修改该数据库中数据的权限；建立或升级数据库时，"
                                      "该用户还须能在其中建立数据表，并是各数据表的所有者。"),
                       driverText, statement);
    return DbError(cause, driverText, statement);
}

namespace {

DbCause sqliteCause(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? sqliteCause(code, e) : DbCause::Other;
}

// ---------------------------------------------------------------- SQLite

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    return sqliteHandleOf(db);
}

// The system's error number SQLite kept for the last failure on the query's connection.
int systemErrorOf(const QSqlQuery &q)
{
    const QVariant handle = q.driver() ? q.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return 0;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return h ? sqlite3_system_errno(h) : 0;
}

QString sqliteMessage(sqlite3 *h, const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory"));
}

} // namespace

// A failure of work done on an SQLite handle directly, with its cause: code is the
// failed call's result, systemError the error number right after it (0: the one
// SQLite kept on the handle).
DbError sqliteHandleFailure(sqlite3 *h, int code, int systemError, const QString &what)
{
    if (!systemError && h)
        systemError = sqlite3_system_errno(h);
    return DbError(sqliteCause(code, QSqlError(), systemError),
                   sqliteMessage(h, "sqlite") + QStringLiteral(" (%1)").arg(code), what);
}

namespace {

// Copies the database behind src into dest with the online backup API, all pages in
// one step (one read snapshot of the source). A failure on either side (a full disk,
// a file that may not be written, a source held by a writer) keeps its cause.
void onlineBackup(sqlite3 *dest, sqlite3 *src)
{
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b)
        throw sqliteHandleFailure(dest, sqlite3_extended_errcode(dest), 0, QStringLiteral("backup"));
    const int rc = sqlite3_backup_step(b, -1);
    const int systemError = errno;
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw sqliteHandleFailure(dest, rc, systemError, QStringLiteral("backup"));
}

// An SQLite file opened outside QtSql, for the online backup.
struct SqliteFile {
    sqlite3 *h = nullptr;
    SqliteFile(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
        if (rc != SQLITE_OK) {
            const DbError why = sqliteHandleFailure(h, h ? sqlite3_extended_errcode(h) : rc, errno,
                                                    QStringLiteral("open [%1]").arg(path));
            sqlite3_close(h);
            h = nullptr;
            throw why;
        }
        sqlite3_busy_timeout(h, kCommandTimeoutSeconds * 1000);
    }
    ~SqliteFile() { sqlite3_close(h); }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
};

// The file behind an SQLite connection (opened by name or as a file: URI).
QString sqliteFile(const QSqlDatabase &db)
{
    const QString name = db.databaseName();
    if (name.startsWith(QLatin1String("file:")))
        return QUrl(name.section(u'?', 0, 0)).toLocalFile();
    return name;
}

// The number an argument stands for, read as val() reads it.
double numberOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        return std::isfinite(x) ? x : 0;
    }
    default: {
        const unsigned char *text = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        return valUtf8(reinterpret_cast<const char *>(text), n);
    }
    }
}

void sqliteVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_double(ctx, numberOf(argv[0]));
}

// A sum or product that overflowed is infinity in SQLite's arithmetic (PostgreSQL's
// fails the statement), and a number whose 15 digits are beyond the largest double
// reads back as 0: neither has a text, and "0" would be a wrong one.
void sqliteNumtext(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_type(argv[0]) == SQLITE_FLOAT ? sqlite3_value_double(argv[0]) : numberOf(argv[0]);
    if (!fifteenDigitsInRange(x)) {
        sqlite3_result_error(ctx, kSumOutOfRange, -1);
        return;
    }
    const QByteArray text = tas::numberText(x).toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// dsum: the running total and the sum's name live in the aggregate's context from the
// first row on.
struct DsumState {
    ExactSum sum;
    QByteArray name;
};

DsumState **stateOf(sqlite3_context *ctx, bool create)
{
    return static_cast<DsumState **>(sqlite3_aggregate_context(ctx, create ? int(sizeof(DsumState *)) : 0));
}

// dsum(x) and dsum(x, name): name, a text the same on every row, names the sum when
// its total is beyond the largest number.
void sqliteDsumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    DsumState **state = stateOf(ctx, true);
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*state) {
        *state = new DsumState;
        if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
            (*state)->name = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                        sqlite3_value_bytes(argv[1]));
    }
    ExactSum &sum = (*state)->sum;
    // Amounts are mostly texts of plain decimals, added from their digits.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        if (sum.addPlainDecimal(text, sqlite3_value_bytes(argv[0])))
            return;
    }
    sum.add(numberOf(argv[0]));
}

// Also called when the statement ends early, so that the state is always freed. A
// total beyond the largest number fails the statement: it has no text, and 0 would be
// a wrong one.
void sqliteDsumFinal(sqlite3_context *ctx)
{
    DsumState **state = stateOf(ctx, false);
    const std::unique_ptr<DsumState> owned(state ? *state : nullptr);
    if (state)
        *state = nullptr;
    if (owned && !owned->sum.inRange()) {
        const QByteArray words = sumOutOfRangeWords(owned->name);
        sqlite3_result_error(ctx, words.constData(), int(words.size()));
        return;
    }
    const QByteArray text = tas::numberText(owned ? owned->sum.value() : 0).toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// dsum_exact(x): the same sum's exact text, every digit kept.
void sqliteDsumExactFinal(sqlite3_context *ctx)
{
    DsumState **state = stateOf(ctx, false);
    const std::unique_ptr<DsumState> owned(state ? *state : nullptr);
    if (state)
        *state = nullptr;
    const std::string text = owned ? owned->sum.exactText() : std::string("0");
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// dtotal(name, signs, x1, ...): the exact total of a row's amounts, x_i subtracted where
// signs holds '-' at place i, added otherwise; its text as dsum's, and a total beyond
// the largest number fails the statement naming the sum.
void sqliteDtotal(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2) {
        sqlite3_result_error(ctx, "dtotal(name, signs, amounts...)", -1);
        return;
    }
    const char *signs = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int signCount = sqlite3_value_bytes(argv[1]);
    ExactSum sum;
    for (int i = 2; i < argc; ++i) {
        const bool subtracted = signs && i - 2 < signCount && signs[i - 2] == '-';
        sqlite3_value *v = argv[i];
        if (!subtracted && sqlite3_value_type(v) == SQLITE_TEXT
            && sum.addPlainDecimal(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)))
            continue;
        const double x = numberOf(v);
        sum.add(subtracted ? -x : x);
    }
    if (!sum.inRange()) {
        const QByteArray words = sumOutOfRangeWords(QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                                               sqlite3_value_bytes(argv[0])));
        sqlite3_result_error(ctx, words.constData(), int(words.size()));
        return;
    }
    const QByteArray text = tas::numberText(sum.value()).toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

class SqliteArguments : public SqlArguments
{
public:
    SqliteArguments(int argc, sqlite3_value **argv) : m_argc(argc), m_argv(argv) {}
    int count() const override { return m_argc; }
    bool isNull(int i) const override { return sqlite3_value_type(m_argv[i]) == SQLITE_NULL; }
    QByteArray text(int i) const override
    {
        const unsigned char *t = sqlite3_value_text(m_argv[i]);
        return t ? QByteArray(reinterpret_cast<const char *>(t), sqlite3_value_bytes(m_argv[i])) : QByteArray();
    }
    QByteArrayView textView(int i) const override
    {
        const unsigned char *t = sqlite3_value_text(m_argv[i]);
        return t ? QByteArrayView(reinterpret_cast<const char *>(t), sqlite3_value_bytes(m_argv[i])) : QByteArrayView();
    }
    qint64 integer(int i) const override { return sqlite3_value_int64(m_argv[i]); }
    double number(int i) const override { return sqlite3_value_double(m_argv[i]); }

private:
    int m_argc;
    sqlite3_value **m_argv;
};

void callTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *f = static_cast<const TextFunction *>(sqlite3_user_data(ctx));
    try {
        const QByteArray text = (*f)(SqliteArguments(argc, argv));
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } catch (const NumberOutOfRange &) {
        // A figure beyond the range fails the statement as an unnamed sum does: the same
        // words as the same work gives on the server, where it runs in the program.
        sqlite3_result_error(ctx, kSumOutOfRange, -1);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "program function failed", -1);
    }
}

void deleteTextFunction(void *p)
{
    delete static_cast<TextFunction *>(p);
}

class SqliteFunction : public InstalledFunction
{
public:
    SqliteFunction(sqlite3 *h, QByteArray name, int argc) : m_h(h), m_name(std::move(name)), m_argc(argc) {}
    ~SqliteFunction() override
    {
        sqlite3_create_function_v2(m_h, m_name.constData(), m_argc, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    }

private:
    sqlite3 *m_h;
    QByteArray m_name;
    int m_argc;
};

bool isBusy(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_BUSY;
}

class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SQLite; }

    QSqlDatabase addConnection(const QString &connectionName, const QString &target, bool create) const override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kCommandTimeoutSeconds * 1000);
        if (!create) {
            // mode=rw opens an existing file only: a missing database is never created
            // by merely opening it.
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db.setDatabaseName(QString::fromUtf8(QUrl::fromLocalFile(target).toEncoded()) + QStringLiteral("?mode=rw"));
        } else {
            db.setDatabaseName(target);
        }
        db.setConnectOptions(options);
        return db;
    }

    bool prepareSession(QSqlDatabase &db) const override
    {
        sqlite3 *h = sqliteHandle(db);
        if (!h)
            return false;
        const int deterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        if (sqlite3_create_function(h, "val", 1, deterministic, nullptr, &sqliteVal, nullptr, nullptr) != SQLITE_OK
            || sqlite3_create_function(h, "numtext", 1, deterministic, nullptr, &sqliteNumtext, nullptr, nullptr)
                   != SQLITE_OK
            || sqlite3_create_function(h, "dsum", 1, deterministic, nullptr, nullptr, &sqliteDsumStep, &sqliteDsumFinal)
                   != SQLITE_OK
            || sqlite3_create_function(h, "dsum", 2, deterministic, nullptr, nullptr, &sqliteDsumStep, &sqliteDsumFinal)
                   != SQLITE_OK
            || sqlite3_create_function(h, "dsum_exact", 1, deterministic, nullptr, nullptr, &sqliteDsumStep,
                                       &sqliteDsumExactFinal)
                   != SQLITE_OK
            || sqlite3_create_function(h, "dtotal", -1, deterministic, nullptr, &sqliteDtotal, nullptr, nullptr)
                   != SQLITE_OK)
            return false;
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    void installDatabaseFunctions(const QSqlDatabase &) const override {}

    QString columnType(schema::Type type) const override
    {
        return type == schema::Type::Integer ? QStringLiteral("INTEGER") : commonType(type);
    }

    QString surrogateKeyColumn(const QString &name) const override
    {
        return QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(name);
    }

    bool relationExists(const QSqlDatabase &db, const QString &name) const override
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = lower(?)"),
                      {name}).toInt() > 0;
    }

    QString statementText(const QString &portable, const QString &) const override { return portable; }

    QString containsLiteral(const QString &column) const override
    {
        return QStringLiteral("instr(%1, ?) > 0").arg(column);
    }

    // Text compares by its bytes unless told otherwise.
    QString byteOrder(const QString &expression) const override { return expression; }
    QString byteOrderClause() const override { return QString(); }

    QString moneySumOrNull(const QString &expression) const override
    {
        return QStringLiteral("CASE WHEN COUNT(%1) = 0 THEN NULL ELSE dsum(%1, %2) END").arg(expression, sumName(expression));
    }

    QString moneySum(const QString &expression) const override
    {
        return QStringLiteral("dsum(%1, %2)").arg(expression, sumName(expression));
    }

    QString moneySumExact(const QString &expression) const override
    {
        return QStringLiteral("dsum_exact(%1)").arg(expression);
    }

    QString moneySumAdjusted(const QString &amount, const QString &adjustment) const override
    {
        return QStringLiteral("dsum(val(%1) + val(%2), %3)").arg(amount, adjustment, adjustedSumName(amount, adjustment));
    }

    QString moneyTotal(const QStringList &added, const QStringList &subtracted, const QString &name) const override
    {
        return QStringLiteral("dtotal(%1, '%2%3', %4)")
            .arg(sumName(name), QString(added.size(), QLatin1Char('+')), QString(subtracted.size(), QLatin1Char('-')),
                 (added + subtracted).join(QLatin1String(", ")));
    }

    QStringList packedTexts(const QStringList &) const override { return {}; }

    PackedRows readTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values) const override
    {
        return readSqliteTexts(sqliteHandle(db), sql, values);
    }

    PackedRows readTexts(const QSqlDatabase &db, const QStringList &texts, const QStringList &names, const QString &rest,
                         const QVariantList &values) const override
    {
        return readSqliteTexts(sqliteHandle(db), namedSelect(texts, names, rest), values);
    }

    QString temporaryTable(const QString &name) const override { return QStringLiteral("temp.") + name; }

    // The first write of a transaction takes the database's write lock, which other
    // connections then wait for; a write that touches no row is enough. The wait is
    // the busy time-out, set for this one statement.
    bool lockForWriting(const QSqlDatabase &db, const QString &table, int timeoutSeconds) const override
    {
        QSqlQuery q(db);
        execOrThrow(q, QStringLiteral("PRAGMA busy_timeout = %1").arg(qint64(timeoutSeconds) * 1000));
        const QString statement = QStringLiteral("DELETE FROM %1 WHERE 0 = 1").arg(schema::quoted(table));
        const bool locked = q.exec(statement);
        const QSqlError error = q.lastError();
        QSqlQuery restore(db);
        execOrThrow(restore, QStringLiteral("PRAGMA busy_timeout = %1").arg(kCommandTimeoutSeconds * 1000));
        if (locked)
            return true;
        if (isBusy(error))
            return false;
        // Its cause for the user: a read-only database, a full disk.
        throw DbError(sqliteCause(error), error.text(), statement);
    }

    bool hasProgramFunctions() const override { return true; }
    bool bindsTextArrays() const override { return false; }

    std::unique_ptr<InstalledFunction> installTextFunction(const QSqlDatabase &db, const QString &name,
                                                           int argumentCount, TextFunction function) const override
    {
        sqlite3 *h = sqliteHandle(db);
        if (!h)
            throw DbError(QStringLiteral("无法取得 SQLite 连接。"));
        const QByteArray utf8 = name.toUtf8();
        auto *f = new TextFunction(std::move(function));
        // On failure SQLite calls the destructor of the user data itself.
        if (sqlite3_create_function_v2(h, utf8.constData(), argumentCount, SQLITE_UTF8, f, &callTextFunction, nullptr,
                                       nullptr, &deleteTextFunction)
            != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        return std::make_unique<SqliteFunction>(h, utf8, argumentCount);
    }

    DbError statementFailure(const QSqlQuery &q, const QString &statement) const override
    {
        const QSqlError e = q.lastError();
        bool ok = false;
        const int code = e.nativeErrorCode().toInt(&ok);
        return DbError(ok ? sqliteCause(code, e, systemErrorOf(q)) : DbCause::Other, e.text(), statement);
    }

    // The driver's error of a transaction carries no code: the connection has it. Work
    // done on the connection's handle directly (the copies' rows) reports through here
    // too, with SQLite's own words.
    DbError connectionFailure(const QSqlDatabase &db, const QString &what) const override
    {
        const QSqlError e = db.lastError();
        sqlite3 *h = sqliteHandle(db);
        if (!h)
            return DbError(sqliteCause(e), e.text(), what);
        const QString text = e.type() == QSqlError::NoError ? QString::fromUtf8(sqlite3_errmsg(h)) : e.text();
        return DbError(sqliteCause(sqlite3_extended_errcode(h), e, sqlite3_system_errno(h)), text, what);
    }

    // SQLite opens a file it may not write read-only without a word, and needs the
    // file's folder for its journal.
    bool writable(const QSqlDatabase &db) const override
    {
        if (scalar(db, QStringLiteral("PRAGMA query_only")).toInt() != 0)
            return false;
        sqlite3 *h = sqliteHandle(db);
        if (h && sqlite3_db_readonly(h, "main") == 1)
            return false;
        const QFileInfo file(sqliteFile(db));
        return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    }

    QStringList tablesNotWritable(const QSqlDatabase &, const QStringList &) const override { return {}; }

    // The quick check reads every page and the structure of every table and index
    // (not whether each index matches its table): time in proportion to the file.
    QStringList damage(const QSqlDatabase &db) const override
    {
        QStringList found;
        try {
            QSqlQuery q = exec(db, QStringLiteral("PRAGMA quick_check(20)"));
            while (q.next()) {
                const QString line = q.value(0).toString();
                if (line != u"ok")
                    found << line;
            }
            // A page too damaged to walk stops the check itself.
            if (q.lastError().isValid())
                found << q.lastError().text();
        } catch (const DbError &e) {
            if (e.cause() != DbCause::NotADatabase)
                throw;
            found << e.driverText();
        }
        return found;
    }

    int relationCount(const QSqlDatabase &db) const override
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt();
    }

    int otherSessions(const QSqlDatabase &) const override { return 0; }

    // Writers exclude each other anyway.
    QString rowShareLock() const override { return QString(); }

    // A transaction that writes reads one snapshot from its first statement on.
    void readOneSnapshot(const QSqlDatabase &) const override {}

    bool copyDatabaseFile(const QSqlDatabase &db, const QString &target) const override
    {
        sqlite3 *main = sqliteHandle(db);
        const char *file = main ? sqlite3_db_filename(main, "main") : nullptr;
        if (!file || !*file)
            throw DbError(QStringLiteral("数据库不是文件，无法备份"));
        // A second connection reads the last committed state.
        SqliteFile src(QString::fromUtf8(file), SQLITE_OPEN_READONLY);
        SqliteFile dest(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A new file under a temporary name needs no journal: a failed copy is
        // removed by the caller.
        sqlite3_exec(dest.h, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        onlineBackup(dest.h, src.h);
        return true;
    }

    bool restoreDatabaseFile(const QSqlDatabase &db, const QString &copyPath) const override
    {
        sqlite3 *main = sqliteHandle(db);
        if (!main)
            throw DbError(QStringLiteral("数据库连接不可用"));
        SqliteFile src(copyPath, SQLITE_OPEN_READONLY);
        onlineBackup(main, src.h);
        return true;
    }

    static QString commonType(schema::Type type)
    {
        switch (type) {
        case schema::Type::Text: return QStringLiteral("TEXT");
        case schema::Type::Number: return QStringLiteral("DOUBLE PRECISION");
        case schema::Type::Integer: return QStringLiteral("BIGINT");
        case schema::Type::YesNo: return QStringLiteral("SMALLINT");
        }
        return QStringLiteral("TEXT");
    }
};

// ---------------------------------------------------------------- PostgreSQL

// The blanks of tas::val as a bracket expression of PostgreSQL's regular expressions.
QString blankClass()
{
    QString out = QStringLiteral("[");
    for (const char *b = kNumberBlanks; *b; ++b) {
        switch (*b) {
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        default: out += QLatin1Char(*b);
        }
    }
    return out + QLatin1Char(']');
}

// The decimal digits of start * factor^count.
std::string digitsTimesPower(std::string digits, unsigned factor, int count)
{
    for (int i = 0; i < count; ++i) {
        unsigned carry = 0;
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
            const unsigned x = unsigned(*it - '0') * factor + carry;
            *it = char('0' + x % 10);
            carry = x / 10;
        }
        for (; carry; carry /= 10)
            digits.insert(digits.begin(), char('0' + carry % 10));
    }
    return digits;
}

// The digits of 2^1024 - 2^970, from where on a number rounds to infinity as a double.
std::string doubleOverflowDigits()
{
    return digitsTimesPower("18014398509481983", 2, 970); // (2^54 - 1) * 2^970
}

// The reading of any other leading number, without ever failing: the number is taken
// apart into its significant digits `sig` and the power k of 0.sig * 10^k, and a
// number out of the range of a double reads 0 as in the program. Only the two
// decades at the ends of the range need the exact limits: from 2^1024 - 2^970 on a
// number rounds to infinity, up to 2^-1075 to zero (digits compared as text, both
// without trailing zeros). No exception block: those cannot run in parallel workers.
QString valLongFunction(const QString &blank)
{
    const std::string overflow = doubleOverflowDigits();
    const std::string underflow = digitsTimesPower("1", 5, 1075);               // 2^-1075 = 5^1075 / 10^1075
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION val_long(t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE "
               "PARALLEL SAFE AS $$ DECLARE "
               "p text[] := regexp_match(t, '^%1*([+-]?)([0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE]([+-]?[0-9]+))?'); "
               "ip text; digits text; sig text; ex text; k bigint; "
               "BEGIN "
               "IF p IS NULL THEN RETURN 0; END IF; "
               "ip := ltrim(split_part(p[2], '.', 1), '0'); "
               "digits := ip || split_part(p[2], '.', 2); "
               "sig := rtrim(ltrim(digits, '0'), '0'); "
               "IF sig = '' THEN RETURN 0; END IF; "
               "ex := ltrim(ltrim(COALESCE(p[3], '0'), '+-'), '0'); "
               "IF length(ex) > 12 THEN RETURN 0; END IF; "
               "k := length(ip) - (length(digits) - length(ltrim(digits, '0'))) "
               "+ CASE WHEN p[3] LIKE '-%' THEN -1 ELSE 1 END * COALESCE(NULLIF(ex, '')::bigint, 0); "
               "IF k > %2 OR k < %3 OR (k = %2 AND sig COLLATE \"C\" >= '%4') OR (k = %3 AND sig COLLATE \"C\" <= '%5') "
               "THEN RETURN 0; END IF; "
               "RETURN (p[1] || '0.' || sig || 'e' || k)::double precision; "
               "END $$")
        .arg(blank)
        .arg(overflow.size())
        .arg(qsizetype(underflow.size()) - 1075)
        .arg(QString::fromStdString(overflow), QString::fromStdString(underflow));
}

// val(text) reads a plain decimal of at most 40 characters (an optional blank and
// minus, digits with at most one point, a digit last) by a direct cast: checking that
// shape costs a fraction of the pattern match every other text needs, and money
// columns hold nearly only such texts. The cast reads exactly what the pattern would
// have taken, since the pattern takes the whole of such a text.
QStringList postgresFunctions()
{
    const QString number = QStringLiteral("substring(t from '^%1*([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?)')")
                               .arg(blankClass());
    const QString finite = QStringLiteral("CASE WHEN x IS NULL OR x = 'NaN' OR x = 'Infinity' OR x = '-Infinity'");
    // The form the program writes its amounts in: a plain decimal ending in a digit,
    // a leading minus or the one leading blank of a non-negative amount before it. One
    // short pattern costs less than taking the text apart.
    const QString plain = QStringLiteral("t ~ '^ ?-?[0-9]*\\.?[0-9]+$'");
    return {
        valLongFunction(blankClass()),
        QStringLiteral("CREATE OR REPLACE FUNCTION val(t text) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN t IS NULL OR t = '' THEN 0::double precision "
                       "WHEN length(t) <= 40 AND %2 THEN t::double precision "
                       "WHEN length(t) <= 40 AND strpos(t, 'e') = 0 AND strpos(t, 'E') = 0 "
                       "THEN COALESCE(%1::double precision, 0) ELSE val_long(t) END $$")
            .arg(number, plain),
        QStringLiteral("CREATE OR REPLACE FUNCTION val(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $$ SELECT %1 THEN 0::double precision ELSE x END $$")
            .arg(finite),
        // valnum(x) = val(x)::numeric, the term of the exact money sums: an empty text (an
        // amount never entered) is 0, and a plain decimal of at most 15 digits is cast
        // directly, with the same value (15 digits survive the double) and the same scale
        // (the double's text has no trailing zeros).
        QStringLiteral("CREATE OR REPLACE FUNCTION valnum(t text) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                       "AS $$ SELECT CASE WHEN t = '' THEN 0::numeric WHEN octet_length(t) <= 15 AND %1 "
                       "THEN trim_scale(t::numeric) "
                       "ELSE val(t)::numeric END $$")
            .arg(plain),
        // The number named once, so that the function is inlined also for a computed
        // argument: not-a-number and the infinities stay those as numeric and count 0.
        QStringLiteral("CREATE OR REPLACE FUNCTION valnum(x double precision) RETURNS numeric LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $$ SELECT COALESCE(NULLIF(NULLIF(NULLIF(x::numeric, 'NaN'), 'Infinity'), "
                       "'-Infinity'), 0) $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION numtext(x double precision) RETURNS text LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $$ SELECT CASE WHEN x IS NULL THEN NULL "
                       "WHEN x = 'NaN' OR x = 'Infinity' OR x = '-Infinity' THEN '0' ELSE x::numeric::text END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION dsum_add(s numeric, t text) RETURNS numeric LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $$ SELECT s + valnum(t) $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION dsum_add(s numeric, x double precision) RETURNS numeric LANGUAGE sql "
                       "IMMUTABLE PARALLEL SAFE AS $$ SELECT s + valnum(x) $$"),
        // A money sum's total as a number, only when its 15 digits are one: a total beyond
        // the largest double (15 digits from 1.79769313486232e308 on) fails the statement
        // naming the sum, as SQLite's dsum does, instead of failing on the bare cast or
        // reading 0. No exception block is needed to raise, so parallel workers may run it;
        // money_sum_overflow is only STABLE so that the planner never raises it early.
        QStringLiteral("CREATE OR REPLACE FUNCTION money_sum_overflow(name text) RETURNS double precision LANGUAGE plpgsql "
                       "STABLE PARALLEL SAFE AS $$ BEGIN RAISE EXCEPTION USING ERRCODE = '22003', "
                       "MESSAGE = '%1 [' || COALESCE(name, '') || ']'; END $$")
            .arg(QLatin1String(kSumOutOfRange)),
        QStringLiteral("CREATE OR REPLACE FUNCTION money_fits(s numeric) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                       "AS $$ SELECT CASE WHEN abs(s) >= %1 THEN false "
                       "ELSE abs(s::double precision::numeric) <= 179769313486231e294 END $$")
            .arg(QString::fromStdString(doubleOverflowDigits())),
        QStringLiteral("CREATE OR REPLACE FUNCTION money_total(s numeric, name text) RETURNS double precision LANGUAGE sql "
                       "STABLE PARALLEL SAFE AS $$ SELECT CASE WHEN money_fits(s) IS NOT FALSE THEN s::double precision "
                       "ELSE money_sum_overflow(name) END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION money_checked(s numeric, name text) RETURNS numeric LANGUAGE sql "
                       "STABLE PARALLEL SAFE AS $$ SELECT CASE WHEN money_fits(s) IS NOT FALSE THEN s "
                       "ELSE money_sum_overflow(name)::numeric END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION dsum_text(s numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE "
                       "AS $$ SELECT numtext(money_total(s, NULL)) $$"),
        QStringLiteral("CREATE OR REPLACE AGGREGATE dsum(text) (SFUNC = dsum_add, STYPE = numeric, FINALFUNC = dsum_text, "
                       "INITCOND = '0', COMBINEFUNC = numeric_add, PARALLEL = SAFE)"),
        QStringLiteral("CREATE OR REPLACE AGGREGATE dsum(double precision) (SFUNC = dsum_add, STYPE = numeric, "
                       "FINALFUNC = dsum_text, INITCOND = '0', COMBINEFUNC = numeric_add, PARALLEL = SAFE)"),
    };
}

// PostgreSQL reports a lock not granted in time as SQLSTATE 55P03; the ODBC driver
// passes the state on, or at least the server's words.
bool isLockTimeout(const QSqlError &e)
{
    return e.nativeErrorCode().contains(QLatin1String("55P03")) || e.text().contains(QLatin1String("55P03"))
        || e.text().contains(QLatin1String("lock timeout"));
}

class PostgresDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    QSqlDatabase addConnection(const QString &connectionName, const QString &target, bool) const override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // Inside a transaction the driver would wrap every statement in a savepoint of its
        // own, two more commands per statement, to undo only a failed statement. The
        // transaction guard undoes the whole transaction on any failure anyway, so the
        // driver is told to leave a failure to PostgreSQL ("7.4-0": the transaction is
        // aborted and every later statement in it fails until the guard rolls back).
        db.setDatabaseName(target + QStringLiteral(";Protocol=7.4-0"));
        return db;
    }

    bool prepareSession(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        // No compiling of statements to machine code: the program's sums over a whole
        // month are estimated dear enough to be compiled, which takes longer than the
        // statements themselves.
        return q.exec(QStringLiteral("SET statement_timeout = %1").arg(kCommandTimeoutSeconds * 1000))
            && q.exec(QStringLiteral("SET jit = off"));
    }

    void installDatabaseFunctions(const QSqlDatabase &db) const override
    {
        for (const QString &sql : postgresFunctions())
            exec(db, sql);
    }

    QString columnType(schema::Type type) const override { return SqliteDialect::commonType(type); }

    QString surrogateKeyColumn(const QString &name) const override
    {
        return QStringLiteral("%1 BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(name);
    }

    bool relationExists(const QSqlDatabase &db, const QString &name) const override
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                                         "AND lower(table_name) = lower(?)"),
                      {name}).toInt() > 0;
    }

    QString statementText(const QString &portable, const QString &postgres) const override
    {
        return postgres.isEmpty() ? portable : postgres;
    }

    QString containsLiteral(const QString &column) const override
    {
        return QStringLiteral("strpos(%1, ?) > 0").arg(column);
    }

    QString byteOrder(const QString &expression) const override
    {
        return QStringLiteral("(%1)").arg(expression) + byteOrderClause();
    }

    QString byteOrderClause() const override { return QStringLiteral(" COLLATE \"C\""); }

    QString moneySumOrNull(const QString &expression) const override
    {
        return QStringLiteral("money_checked(sum(valnum(%1)) FILTER (WHERE %1 IS NOT NULL), %2)")
            .arg(expression, sumName(expression));
    }

    // The built-in sum over numeric, summed in parallel if the server likes: exact,
    // so the order does not matter.
    QString moneySum(const QString &expression) const override
    {
        return QStringLiteral("numtext(money_total(COALESCE(sum(valnum(%1)), 0), %2))").arg(expression, sumName(expression));
    }

    // numeric's own text holds every digit.
    QString moneySumExact(const QString &expression) const override
    {
        return QStringLiteral("COALESCE(sum(valnum(%1)), 0)::text").arg(expression);
    }

    // val(numtext(x)) without the detour through the text: numtext's text is the
    // numeric's own, which val reads as the cast to double does. money_total lets
    // through only a total whose 15 digits are a number, so numtext's replacement of
    // the infinities never applies and the last cast cannot overflow. Written out, as
    // val(text) of a computed text is not inlined and runs as a call of its own for
    // every group.
    QString moneySumValue(const QString &expression) const override
    {
        return QStringLiteral("money_total(COALESCE(sum(valnum(%1)), 0), %2)::numeric::double precision")
            .arg(expression, sumName(expression));
    }

    // A row without adjustment adds valnum(amount), the same term as the amount's own sum,
    // which the server computes once for both; only the adjusted rows pay for the sum
    // of two doubles, added as the difference they make. Exact, so the regrouping does
    // not change the total.
    QString moneySumAdjusted(const QString &amount, const QString &adjustment) const override
    {
        return QStringLiteral("numtext(money_total(COALESCE(sum(valnum(%1)), 0) + COALESCE(sum(CASE WHEN %2 <> '' "
                              "THEN valnum(val(%1) + val(%2)) - valnum(%1) END), 0), %3))")
            .arg(amount, adjustment, adjustedSumName(amount, adjustment));
    }

    // numeric adds the terms' 15-digit values exactly; money_total rounds the total to
    // the nearest double, or fails naming the sum when its 15 digits are no number.
    QString moneyTotal(const QStringList &added, const QStringList &subtracted, const QString &name) const override
    {
        QString terms;
        for (const QString &a : added)
            terms += (terms.isEmpty() ? QString() : QStringLiteral(" + ")) + QStringLiteral("valnum(%1)").arg(a);
        if (terms.isEmpty())
            terms = QStringLiteral("0::numeric");
        for (const QString &s : subtracted)
            terms += QStringLiteral(" - valnum(%1)").arg(s);
        return QStringLiteral("numtext(money_total(%1, %2))").arg(terms, sumName(name));
    }

    // The driver asks for every cell with a call of its own, into a buffer as wide as a
    // text column may be; one text and one mask per row cost two calls. A row without
    // NULL (nearly every row) has the empty mask: one count of its NULLs instead of a
    // test and a character for every value.
    QStringList packedTexts(const QStringList &expressions) const override
    {
        QStringList texts, mask, values;
        for (const QString &e : expressions) {
            texts << QStringLiteral("COALESCE((%1)::text, '')").arg(e);
            mask << QStringLiteral("CASE WHEN (%1) IS NULL THEN '1' ELSE '0' END").arg(e);
            values << QStringLiteral("(%1)").arg(e);
        }
        return {QStringLiteral("concat_ws(chr(31), %1)").arg(texts.join(QLatin1String(", "))),
                QStringLiteral("CASE WHEN num_nulls(%1) = 0 THEN '' ELSE concat(%2) END")
                    .arg(values.join(QLatin1String(", ")), mask.join(QLatin1String(", ")))};
    }

    // Blocks of rows into bound buffers: the driver's cost per cell read one by one
    // is several times the server's.
    PackedRows readTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values) const override
    {
        return readOdbcTexts(db, sql, values);
    }

    // The texts of a row travel joined with its mask, one cell a row where the driver
    // would handle one for every column (its cost is per cell); the rows are cut on the
    // client. A text holding the separator itself has the statement read the plain way
    // instead.
    PackedRows readTexts(const QSqlDatabase &db, const QStringList &texts, const QStringList &names, const QString &rest,
                         const QVariantList &values) const override
    {
        if (texts.size() > 1) {
            const QStringList joined = packedTexts(texts);
            if (std::optional<PackedRows> rows = readOdbcJoinedTexts(
                    db, QStringLiteral("SELECT concat_ws(chr(31), %1) %2").arg(joined.join(QLatin1String(", ")), rest),
                    values, names))
                return std::move(*rows);
        }
        return readOdbcTexts(db, namedSelect(texts, names, rest), values);
    }

    QString temporaryTable(const QString &name) const override { return QStringLiteral("pg_temp.") + name; }

    bool lockForWriting(const QSqlDatabase &db, const QString &table, int timeoutSeconds) const override
    {
        QSqlQuery q(db);
        // 0 would mean waiting for ever.
        execOrThrow(q, QStringLiteral("SET LOCAL lock_timeout = %1").arg(std::max<qint64>(1, qint64(timeoutSeconds) * 1000)));
        const QString statement = QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(schema::quoted(table));
        if (!q.exec(statement)) {
            if (isLockTimeout(q.lastError()))
                return false;
            // Its cause for the user: a read-only session, a lost connection.
            throw statementFailure(q, statement);
        }
        execOrThrow(q, QStringLiteral("SET LOCAL lock_timeout = DEFAULT"));
        return true;
    }

    bool hasProgramFunctions() const override { return false; }
    bool bindsTextArrays() const override { return true; }

    DbError statementFailure(const QSqlQuery &q, const QString &statement) const override
    {
        return odbcFailure(q.lastError(), q.driver()->handle(), q.result()->handle(), SQL_HANDLE_STMT, statement);
    }

    DbError connectionFailure(const QSqlDatabase &db, const QString &what) const override
    {
        return odbcFailure(db.lastError(), db.driver()->handle(), db.driver()->handle(), SQL_HANDLE_DBC, what);
    }

    // The server may refuse writes for the whole session.
    bool writable(const QSqlDatabase &db) const override
    {
        return scalar(db, QStringLiteral("SHOW transaction_read_only")).toString() != u"on";
    }

    // Each right on its own: has_table_privilege with a list of rights is true when
    // any one of them is held.
    QStringList tablesNotWritable(const QSqlDatabase &db, const QStringList &tables) const override
    {
        QStringList found;
        QSqlQuery q = exec(db, QStringLiteral(
            "SELECT t.name FROM unnest(string_to_array(?, ',')) WITH ORDINALITY AS t(name, n)"
            " JOIN pg_class c ON lower(c.relname) = lower(t.name) AND c.relkind IN ('r', 'p')"
            " AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"
            " WHERE NOT (has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE')"
            " AND has_table_privilege(c.oid, 'DELETE'))"
            " ORDER BY t.n"), {tables.join(u',')});
        while (nextRow(q))
            found << q.value(0).toString();
        return found;
    }

    // The server keeps its pages to itself: a client cannot read them as pages, and
    // the server reports a damaged one as an error of the statement that meets it
    // (checking every page needs the superuser and an extension). Nothing to check.
    QStringList damage(const QSqlDatabase &) const override { return {}; }

    int relationCount(const QSqlDatabase &db) const override
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"))
            .toInt();
    }

    int otherSessions(const QSqlDatabase &db) const override
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND pid <> pg_backend_pid() AND backend_type = 'client backend'"))
            .toInt();
    }

    QString rowShareLock() const override { return QStringLiteral(" FOR SHARE"); }

    void readOneSnapshot(const QSqlDatabase &db) const override
    {
        exec(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    }

    // There is no file: the caller copies the tables.
    bool copyDatabaseFile(const QSqlDatabase &, const QString &) const override { return false; }
    bool restoreDatabaseFile(const QSqlDatabase &, const QString &) const override { return false; }

    std::unique_ptr<InstalledFunction> installTextFunction(const QSqlDatabase &, const QString &name, int,
                                                           TextFunction) const override
    {
        throw DbError(QStringLiteral("PostgreSQL cannot call the program's function %1").arg(name));
    }
};

} // namespace

const Dialect &sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

const Dialect &postgresDialect()
{
    static const PostgresDialect d;
    return d;
}

const Dialect &dialectFor(Engine engine)
{
    return engine == Engine::SQLite ? sqliteDialect() : postgresDialect();
}

const Dialect &dialectOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE") ? sqliteDialect() : postgresDialect();
}

const Dialect &dialectOf(const QSqlDriver *driver)
{
    return driver && driver->dbmsType() == QSqlDriver::SQLite ? sqliteDialect() : postgresDialect();
}

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Engine engineOf(const QSqlDatabase &db)
{
    return dialectOf(db).engine();
}

} // namespace tas
