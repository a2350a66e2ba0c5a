#pragma once
// A transaction that holds the database's write lock from its first statement on:
// no other workstation writes the database (SQLite) or the parameter table
// (PostgreSQL) until it ends. On PostgreSQL it also reads one snapshot throughout
// (repeatable read), taken after the lock. Used for work that must see and change
// the whole database at once, such as the month-end close.
#include "db/db.h"

#include <memory>

namespace tas {

// The clause that share-locks the rows a SELECT reads until the transaction ends, so
// that a write lock taken by another transaction (above) is waited for: " FOR SHARE"
// on PostgreSQL, nothing on SQLite, whose writers exclude each other anyway.
QString rowShareLock(const QSqlDatabase &db);

class WriteLockTransaction
{
public:
    // Begins the transaction and takes the lock, waiting at most lockWaitSeconds for
    // another holder. Throws LockBusy when the wait runs out, DbError otherwise.
    WriteLockTransaction(const QSqlDatabase &db, int lockWaitSeconds);
    ~WriteLockTransaction(); // rolls back unless committed
    WriteLockTransaction(const WriteLockTransaction &) = delete;
    WriteLockTransaction &operator=(const WriteLockTransaction &) = delete;

    void commit();   // throws DbError (the transaction is then rolled back)
    void rollback();

    class LockBusy : public DbError
    {
    public:
        using DbError::DbError;
    };

private:
    std::unique_ptr<TransactionGuard> m_tx;
};

} // namespace tas
