#include "db/write_lock.h"

#include <QSqlError>

namespace tas {

QString rowShareLock(const QSqlDatabase &db)
{
    return engineOf(db) == Engine::PostgreSQL ? QStringLiteral(" FOR SHARE") : QString();
}

WriteLockTransaction::WriteLockTransaction(const QSqlDatabase &db, int lockWaitSeconds) : m_db(db)
{
    if (engineOf(db) == Engine::SQLite) {
        // IMMEDIATE takes the write lock at once; the busy time-out bounds the wait.
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(lockWaitSeconds * 1000));
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            QString why = q.lastError().text();
            q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kCommandTimeoutSeconds * 1000));
            if (why.contains(QLatin1String("locked"), Qt::CaseInsensitive) || why.contains(QLatin1String("busy"), Qt::CaseInsensitive))
                throw LockBusy(why);
            throw DbError(why);
        }
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kCommandTimeoutSeconds * 1000));
        m_open = true;
        return;
    }
    if (!m_db.transaction())
        throw DbError(QStringLiteral("无法开始事务：") + m_db.lastError().text());
    m_open = true;
    try {
        // The isolation level must come first; the snapshot is taken by the first
        // statement after the lock.
        exec(m_db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        exec(m_db, QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(lockWaitSeconds));
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("LOCK TABLE CSB IN EXCLUSIVE MODE"))) {
            QString why = q.lastError().text();
            if (why.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive) || why.contains(QLatin1String("55P03")))
                throw LockBusy(why);
            throw DbError(why);
        }
    } catch (...) {
        rollback();
        throw;
    }
}

WriteLockTransaction::~WriteLockTransaction()
{
    rollback();
}

void WriteLockTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (engineOf(m_db) == Engine::SQLite) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.rollback();
    }
}

void WriteLockTransaction::commit()
{
    if (!m_open)
        return;
    bool ok;
    QString why;
    if (engineOf(m_db) == Engine::SQLite) {
        QSqlQuery q(m_db);
        ok = q.exec(QStringLiteral("COMMIT"));
        why = q.lastError().text();
    } else {
        ok = m_db.commit();
        why = m_db.lastError().text();
    }
    if (!ok) {
        rollback();
        throw DbError(QStringLiteral("无法提交事务：") + why);
    }
    m_open = false;
}

} // namespace tas
