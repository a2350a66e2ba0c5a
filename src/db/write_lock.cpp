#include "db/write_lock.h"

#include "db/dialect.h"

namespace tas {

QString rowShareLock(const QSqlDatabase &db)
{
    return dialectOf(db).rowShareLock();
}

// The lock is taken on the parameter table, which every writing workstation reads
// its period from with rowShareLock.
WriteLockTransaction::WriteLockTransaction(const QSqlDatabase &db, int lockWaitSeconds)
    : m_tx(std::make_unique<TransactionGuard>(db))
{
    const Dialect &dialect = dialectOf(db);
    // The snapshot is fixed by the first statement after the lock.
    dialect.readOneSnapshot(db);
    if (!dialect.lockForWriting(db, QStringLiteral("CSB"), lockWaitSeconds)) {
        m_tx.reset();
        throw LockBusy(QStringLiteral("CSB is locked by another connection"));
    }
}

WriteLockTransaction::~WriteLockTransaction() = default;

void WriteLockTransaction::rollback()
{
    m_tx.reset();
}

void WriteLockTransaction::commit()
{
    if (!m_tx)
        return;
    // A failed commit has rolled back already.
    std::unique_ptr<TransactionGuard> tx = std::move(m_tx);
    tx->commit();
}

} // namespace tas
