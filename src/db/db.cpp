#include "db/db.h"

#include "core/files.h"
#include "db/database_restore.h"
#include "db/dialect.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <cerrno>
#include <optional>
#include <utility>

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

bool withSqliteFile(const QString &path, SqliteFileOpen how, const std::function<void(const QSqlDatabase &)> &work,
                    QString *error)
{
    const QString name = QStringLiteral("tas_file_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    bool opened = false;
    {
        QSqlDatabase file;
        if (how == SqliteFileOpen::ReadOnly) {
            file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            file.setDatabaseName(path);
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            opened = file.open();
            if (!opened && error)
                *error = file.lastError().text();
        } else {
            file = openSqlite(name, path, how == SqliteFileOpen::Create, error);
            opened = file.isValid();
        }
        try {
            if (opened)
                work(file);
        } catch (...) {
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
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

void refuseWhileOthersConnected(const QSqlDatabase &db, const QString &verb)
{
    const int others = dialectOf(db).otherSessions(db);
    if (others > 0)
        throw DbError(QStringLiteral("还有 %1 个其他连接正在使用该数据库（其他工作站的程序）。\n请先让所有工作站退出程序，再%2。")
                          .arg(others)
                          .arg(verb));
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
        // A restore cut short: the user decides how to go on, never the program.
        const QString cutShort = interruptedRestoreMessage(path);
        if (!cutShort.isEmpty()) {
            if (error)
                *error = cutShort;
            return false;
        }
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

DbError::DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

QByteArray sumOutOfRangeWords(const QByteArray &name)
{
    return QByteArray(kSumOutOfRange) + " [" + name + ']';
}

namespace {

// A money sum beyond the largest number is told by the words its statement failed
// with, whichever engine reported them; the sum's name follows them in brackets.
std::optional<QString> sumOutOfRange(const QString &driverText)
{
    const qsizetype at = driverText.indexOf(QLatin1String(kSumOutOfRange));
    if (at < 0)
        return std::nullopt;
    const qsizetype open = at + qsizetype(qstrlen(kSumOutOfRange));
    if (!QStringView(driverText).mid(open).startsWith(QLatin1String(" [")))
        return QString();
    const qsizetype close = driverText.indexOf(QLatin1Char(']'), open);
    return close < 0 ? QString() : driverText.mid(open + 2, close - open - 2).trimmed();
}

std::optional<QString> sumOutOfRangeText(const std::optional<QString> &sum)
{
    if (!sum)
        return std::nullopt;
    const QString &name = *sum;
    if (name.isEmpty())
        return QStringLiteral("金额合计超出了数值范围，操作未完成。请检查数据中是否有过大的金额。");
    return QStringLiteral("%1 的金额合计超出了数值范围，操作未完成。请检查 %1 中是否有过大的金额。").arg(name);
}

} // namespace

// A failure the database reported, its cause and message read from what the driver
// said: a money sum beyond the largest number is named.
DbError::DbError(DbCause cause, const QString &driverText, const QString &statement)
    : DbError(sumOutOfRange(driverText) ? DbCause::SumOutOfRange : cause,
              sumOutOfRangeText(sumOutOfRange(driverText)).value_or(causeText(cause)), driverText, statement)
{
}

DbError::DbError(DbCause cause, const QString &message, const QString &driverText, const QString &statement)
    : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause), m_driverText(driverText),
      m_statement(statement)
{
}

DbError sumOutOfRangeError(const QString &name)
{
    return DbError(DbCause::SumOutOfRange, *sumOutOfRangeText(name), QString::fromUtf8(sumOutOfRangeWords(name.toUtf8())),
                   QString());
}

QString DbError::technical() const
{
    if (m_driverText.isEmpty() && m_statement.isEmpty())
        return m_message;
    return m_statement.isEmpty() ? m_driverText : QStringLiteral("%1\n[%2]").arg(m_driverText, m_statement);
}

QString causeText(DbCause cause)
{
    switch (cause) {
    case DbCause::Duplicate:
        return QStringLiteral("要保存的记录已经存在（可能刚被其他工作站添加），数据未保存。");
    case DbCause::Busy:
        return QStringLiteral("数据库正被其他工作站占用，操作未完成，数据未保存。请稍后再试。");
    case DbCause::ReadOnly:
        return QStringLiteral("数据库是只读的，数据未保存。请检查数据库文件及其文件夹的写权限。");
    case DbCause::DiskFull:
        return QStringLiteral("磁盘已满，数据未保存。请腾出磁盘空间后再试。");
    case DbCause::NotADatabase:
        return QStringLiteral("数据库文件已损坏或不是数据库文件。请用 tas-restore 从 data 文件夹中恢复最近的一份备份。");
    case DbCause::ConnectionLost:
        return QStringLiteral("与数据库的连接已中断，操作未完成。请检查网络和数据库服务器，然后重新启动程序。");
    case DbCause::SumOutOfRange:
        return *sumOutOfRangeText(QString());
    case DbCause::Other:
        break;
    }
    return QStringLiteral("数据库操作失败，操作未完成。");
}

DbCause fileCause(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return DbCause::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return DbCause::ReadOnly;
    default:
        return DbCause::Other;
    }
}

namespace {

DbError failure(const QSqlQuery &q, const QString &sql)
{
    return dialectOf(q.driver()).statementFailure(q, sql.simplified());
}

// A failure of the connection itself (beginning or ending a transaction).
DbError connectionFailure(const QSqlDatabase &db, const QString &what)
{
    return dialectOf(db).connectionFailure(db, what);
}

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(sql))
            throw failure(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        throw failure(q, sql);
    for (const QVariant &v : values)
        q.addBindValue(boundValue(v));
    if (!q.exec())
        throw failure(q, sql);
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
    while (nextRow(q)) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        rs.rows << row;
    }
    return rs;
}

PackedRows fetchPacked(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return dialectOf(db).readTexts(db, sql, values);
}

PackedRows fetchPacked(const QSqlDatabase &db, const QStringList &texts, const QString &rest, const QVariantList &values,
                       const QStringList &names)
{
    return dialectOf(db).readTexts(db, texts, names.isEmpty() ? texts : names, rest, values);
}

TextRows::TextRows(const QSqlDatabase &db, const QStringList &texts, const QString &rest, const QVariantList &values)
    : m_db(db), m_plain(QStringLiteral("SELECT %1 %2").arg(texts.join(QLatin1String(", ")), rest)), m_values(values),
      m_columns(int(texts.size()))
{
    const QStringList packed = dialectOf(db).packedTexts(texts);
    m_packed = !packed.isEmpty() && !texts.isEmpty();
    m_q = exec(db, m_packed ? QStringLiteral("SELECT %1 %2").arg(packed.join(QLatin1String(", ")), rest) : m_plain, values);
}

bool TextRows::next()
{
    if (!nextRow(m_q)) {
        m_row.clear();
        return false;
    }
    m_row.resize(m_columns);
    if (m_packed) {
        const QString joined = m_q.value(0).toString();
        const QString mask = m_q.value(1).toString();
        const QChar separator(0x1f);
        if (joined.count(separator) == m_columns - 1 && (mask.isEmpty() || mask.size() == m_columns)) {
            const QVariant null{QMetaType::fromType<QString>()};
            qsizetype from = 0;
            for (int i = 0; i < m_columns; ++i) {
                const qsizetype to = i + 1 < m_columns ? joined.indexOf(separator, from) : joined.size();
                m_row[i] = !mask.isEmpty() && mask.at(i) == QLatin1Char('1') ? null : QVariant(joined.mid(from, to - from));
                from = to + 1;
            }
            ++m_read;
            return true;
        }
        // A text holding the separator itself: the rest is read the plain way, from
        // this row on (the query is run again and the rows already read are passed).
        m_packed = false;
        m_q = exec(m_db, m_plain, m_values);
        for (qint64 i = 0; i < m_read; ++i)
            nextRow(m_q);
        if (!nextRow(m_q)) {
            m_row.clear();
            return false;
        }
    }
    for (int i = 0; i < m_columns; ++i)
        m_row[i] = m_q.value(i);
    ++m_read;
    return true;
}

Inserted insertRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    try {
        exec(db, sql, values);
    } catch (const DbError &e) {
        if (e.cause() != DbCause::Duplicate)
            throw;
        return Inserted::Duplicate;
    }
    return Inserted::Row;
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(q, sql);
    return q;
}

void execPrepared(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, boundValue(values[i]));
    if (!q.exec())
        throw failure(q, q.lastQuery());
}

bool nextRow(QSqlQuery &q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw failure(q, q.lastQuery());
    return false;
}

QString containsLiteral(const QSqlDatabase &db, const QString &column)
{
    return dialectOf(db).containsLiteral(column);
}

namespace {

// The state of the transaction of one connection while guards are open on it.
struct OpenTransaction {
    int depth = 0;
    // An inner guard ended without commit: its part of the write is incomplete, so
    // the whole transaction may only roll back.
    bool rollbackOnly = false;
};

QHash<QString, OpenTransaction> &openTransactions()
{
    static QHash<QString, OpenTransaction> open;
    return open;
}

// Ends the transaction without keeping anything. A failed commit leaves SQLite inside
// the transaction and the ODBC driver with autocommit off; the rollback ends both, so
// that later writes on the connection are not held in a transaction nobody ends.
void rollBack(QSqlDatabase &db)
{
    db.rollback();
}

} // namespace

TransactionGuard::TransactionGuard(const QSqlDatabase &db) : m_db(db)
{
    OpenTransaction &open = openTransactions()[db.connectionName()];
    if (open.depth == 0) {
        if (!m_db.transaction())
            throw connectionFailure(m_db, QStringLiteral("BEGIN"));
        m_outer = true;
        open.rollbackOnly = false;
    }
    ++open.depth;
}

TransactionGuard::~TransactionGuard()
{
    OpenTransaction &open = openTransactions()[m_db.connectionName()];
    --open.depth;
    if (m_done)
        return;
    if (m_outer)
        rollBack(m_db);
    else
        open.rollbackOnly = true;
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    if (!m_outer) {
        // Only the outermost guard ends the transaction: the inner one's part is done.
        m_done = true;
        return;
    }
    OpenTransaction &open = openTransactions()[m_db.connectionName()];
    if (open.rollbackOnly) {
        m_done = true;
        rollBack(m_db);
        throw DbError(QStringLiteral("事务的一部分未完成，全部写入已撤销。"));
    }
    if (!m_db.commit()) {
        const DbError why = connectionFailure(m_db, QStringLiteral("COMMIT"));
        m_done = true;
        rollBack(m_db);
        throw why;
    }
    m_done = true;
}

} // namespace tas
