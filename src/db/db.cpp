#include "db/db.h"

#include "core/files.h"
#include "db/dialect.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace tas {

bool localModeBuild()
{
    return QString::fromUtf8(TAS_CONNECTION_MODE) == QStringLiteral("单机");
}

QString buildDsn()
{
    return QString::fromUtf8(TAS_DSN);
}

// What every opening of a connection sets up, also when it is opened again: the
// functions SQLite gets from the program (PostgreSQL keeps its own in the database)
// and the command time-out, so that no statement runs longer than 500 seconds
// (SQLite's is its busy time-out, a connect option that a reopening keeps).
static bool applySessionSettings(QSqlDatabase &db)
{
    return dialectOf(db).prepareSession(db);
}

QSqlDatabase openSqlite(const QString &connectionName, const QString &path, bool create, QString *error)
{
    QSqlDatabase db = sqliteDialect().addConnection(connectionName, path, create);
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
    QSqlDatabase db = postgresDialect().addConnection(connectionName, dsn, false);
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
    return dialectOf(db).containsLiteral(column);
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
