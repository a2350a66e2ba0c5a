#include "db/db.h"

#include "core/files.h"
#include "core/numbers.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>

namespace tas {

bool localModeBuild()
{
    return QString::fromUtf8(TAS_CONNECTION_MODE) == QStringLiteral("单机");
}

QString buildDsn()
{
    return QString::fromUtf8(TAS_DSN);
}

// The lenient numeric value inside SQLite, the same reading as tas::val().
static void sqliteVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_double(ctx, 0);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    default: {
        const unsigned char *text = sqlite3_value_text(v);
        int n = sqlite3_value_bytes(v);
        sqlite3_result_double(ctx, val(QStringView(QString::fromUtf8(reinterpret_cast<const char *>(text), n))));
        return;
    }
    }
}

static bool registerSqliteFunctions(QSqlDatabase &db)
{
    QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 **>(handle.data());
    if (!h)
        return false;
    return sqlite3_create_function(h, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqliteVal,
                                   nullptr, nullptr) == SQLITE_OK;
}

// What every opening of a connection sets up, also when it is opened again: the val()
// function inside SQLite (PostgreSQL keeps its own in the database) and the command
// time-out, so that no statement runs longer than 500 seconds (SQLite's is its busy
// time-out, a connect option that a reopening keeps).
static bool applySessionSettings(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (engineOf(db) == Engine::SQLite) {
        if (!registerSqliteFunctions(db))
            return false;
        return q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    return q.exec(QStringLiteral("SET statement_timeout = %1").arg(kCommandTimeoutSeconds * 1000));
}

QSqlDatabase openSqlite(const QString &connectionName, const QString &path, bool create, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kCommandTimeoutSeconds * 1000);
    if (!create) {
        // mode=rw opens an existing file only: a missing database is never created
        // by merely opening it.
        options += QStringLiteral(";QSQLITE_OPEN_URI");
        db.setDatabaseName(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?mode=rw"));
    } else {
        db.setDatabaseName(path);
    }
    db.setConnectOptions(options);
    if (!db.open() || !applySessionSettings(db)) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    return db;
}

QSqlDatabase openOdbc(const QString &connectionName, const QString &dsn, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    // Inside a transaction the driver would wrap every statement in a savepoint of its
    // own, two more commands per statement, to undo only a failed statement. The
    // transaction guard undoes the whole transaction on any failure anyway, so the
    // driver is told to leave a failure to PostgreSQL ("7.4-0": the transaction is
    // aborted and every later statement in it fails until the guard rolls back).
    db.setDatabaseName(dsn + QStringLiteral(";Protocol=7.4-0"));
    if (!db.open() || !applySessionSettings(db)) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    return db;
}

bool reopenConnection(QSqlDatabase &db, QString *error)
{
    db.close();
    if (!db.open() || !applySessionSettings(db)) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

bool openMainDatabase(QString *error)
{
    QString err;
    if (localModeBuild()) {
        QString path = programPath(QString::fromLatin1(kMainDatabaseFile));
        if (!FileExists(path)) {
            if (error)
                *error = QStringLiteral("找不到数据库文件 %1。\n请先运行 tas-setup 建立程序目录和数据库。").arg(path);
            return false;
        }
        QSqlDatabase db = openSqlite(QString::fromLatin1(kMainConnection), path, false, &err);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("无法打开数据库文件 %1：%2\n请检查文件是否被其他程序占用，或运行 tas-setup 重新建立。").arg(path, err);
            return false;
        }
        return true;
    }
    QSqlDatabase db = openOdbc(QString::fromLatin1(kMainConnection), buildDsn(), &err);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("无法连接数据源 %1：%2\n请在 odbc.ini 中配置该数据源，并运行 tas-setup --network 建立数据库。")
                         .arg(buildDsn(), err);
        return false;
    }
    return true;
}

QSqlDatabase g_conn()
{
    return QSqlDatabase::database(QString::fromLatin1(kMainConnection), false);
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE") ? Engine::SQLite : Engine::PostgreSQL;
}

// A text value is stored as text even when it is empty: Qt hands an empty box's text
// over as a null string, which the ODBC driver would store as NULL. Only an invalid
// QVariant binds NULL.
static QVariant boundValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString::fromLatin1(""));
    return v;
}

static QString describe(const QSqlQuery &q, const QString &sql)
{
    return QStringLiteral("%1\n[%2]").arg(q.lastError().text(), sql.simplified());
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(sql))
            throw DbError(describe(q, sql));
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(describe(q, sql));
    for (const QVariant &v : values)
        q.addBindValue(boundValue(v));
    if (!q.exec())
        throw DbError(describe(q, sql));
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    if (q.next())
        return q.value(0);
    return QVariant();
}

int ResultSet::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ResultSet fetchAll(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    ResultSet rs;
    QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        rs.columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        rs.rows << row;
    }
    return rs;
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(describe(q, sql));
    return q;
}

void execPrepared(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, boundValue(values[i]));
    if (!q.exec())
        throw DbError(describe(q, q.lastQuery()));
}

QString containsLiteral(const QSqlDatabase &db, const QString &column)
{
    if (engineOf(db) == Engine::SQLite)
        return QStringLiteral("instr(%1, ?) > 0").arg(column);
    return QStringLiteral("strpos(%1, ?) > 0").arg(column);
}

static QHash<QString, int> &transactionDepth()
{
    static QHash<QString, int> depth;
    return depth;
}

TransactionGuard::TransactionGuard(const QSqlDatabase &db) : m_db(db)
{
    int &depth = transactionDepth()[db.connectionName()];
    if (depth == 0) {
        if (!m_db.transaction())
            throw DbError(QStringLiteral("无法开始事务：") + m_db.lastError().text());
        m_outer = true;
    }
    ++depth;
}

TransactionGuard::~TransactionGuard()
{
    int &depth = transactionDepth()[m_db.connectionName()];
    --depth;
    if (m_outer && !m_done)
        m_db.rollback();
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_outer && !m_db.commit())
        throw DbError(QStringLiteral("无法提交事务：") + m_db.lastError().text());
}

} // namespace tas
