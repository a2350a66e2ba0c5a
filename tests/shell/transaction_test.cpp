// Transactions: a commit that fails keeps nothing and leaves the connection usable; an
// inner guard can neither commit the outer work early nor let the outer guard keep
// half of it.
#include "db/db.h"
#include "test_database.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tas;

namespace {

const QString kOther = QStringLiteral("t_other_workstation");

QSqlDatabase otherConnection(const QSqlDatabase &db)
{
    return tas::test::openSecondConnection(db, kOther);
}

void closeOther()
{
    tas::test::closeConnection(kOther);
}

int rows(const QSqlDatabase &db, const QString &table)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

void insert(const QSqlDatabase &db, const QString &table, const QString &k)
{
    exec(db, QStringLiteral("INSERT INTO %1 (k) VALUES (?)").arg(table), {k});
}

} // namespace

class Transactions : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(db(), QStringLiteral("CREATE TABLE t_parent (k TEXT PRIMARY KEY)"));
        // Checked only when the transaction commits.
        exec(db(), QStringLiteral("CREATE TABLE t_child (k TEXT REFERENCES t_parent (k) DEFERRABLE INITIALLY DEFERRED)"));
    }
    void TearDown() override
    {
        closeOther();
        DbTest::TearDown();
    }

    // After a failed transaction: a plain write and then a guarded write both reach
    // the database for good (another connection sees them), so no transaction is left
    // open and autocommit is on again.
    void expectUsable()
    {
        insert(db(), QStringLiteral("t_parent"), QStringLiteral("plain"));
        EXPECT_EQ(scalar(otherConnection(db()), QStringLiteral("SELECT COUNT(*) FROM t_parent WHERE k = 'plain'")).toInt(), 1);
        closeOther();
        {
            TransactionGuard tx(db());
            insert(db(), QStringLiteral("t_parent"), QStringLiteral("after"));
            tx.commit();
        }
        QSqlDatabase other = otherConnection(db());
        EXPECT_EQ(scalar(other, QStringLiteral("SELECT COUNT(*) FROM t_parent WHERE k = 'after'")).toInt(), 1);
        EXPECT_EQ(rows(other, QStringLiteral("t_child")), 0);
    }
};

TEST_P(Transactions, AFailedCommitKeepsNothingAndTheConnectionGoesOn)
{
    {
        TransactionGuard tx(db());
        insert(db(), QStringLiteral("t_parent"), QStringLiteral("a"));
        insert(db(), QStringLiteral("t_child"), QStringLiteral("missing"));
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_parent WHERE k = 'a'")).toInt(), 0);
    expectUsable();
}

// Ways a guard opened inside another one ends, and what the outer guard may then keep.
struct NestedCase {
    const char *name;
    bool innerCommits;
    bool outerCommits;
    bool outerCommitThrows;
    int kept; // rows of t_parent afterwards
};

TEST_P(Transactions, NestedGuards)
{
    const NestedCase cases[] = {
        // Both commit: everything is kept.
        {"both commit", true, true, false, 2},
        // The inner guard commits early, the outer one does not: nothing is kept.
        {"inner commit is not a commit", true, false, false, 0},
        // The inner guard ends uncommitted: the outer commit refuses to keep half.
        {"inner left uncommitted", false, true, true, 0},
        {"neither commits", false, false, false, 0},
    };
    for (const NestedCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec(db(), QStringLiteral("DELETE FROM t_parent"));
        bool threw = false;
        {
            TransactionGuard outer(db());
            insert(db(), QStringLiteral("t_parent"), QStringLiteral("outer"));
            {
                TransactionGuard inner(db());
                insert(db(), QStringLiteral("t_parent"), QStringLiteral("inner"));
                if (c.innerCommits)
                    inner.commit();
            }
            // Another connection sees nothing before the outer guard ends.
            EXPECT_EQ(rows(otherConnection(db()), QStringLiteral("t_parent")), 0);
            closeOther();
            if (c.outerCommits) {
                try {
                    outer.commit();
                } catch (const DbError &) {
                    threw = true;
                }
            }
        }
        EXPECT_EQ(threw, c.outerCommitThrows);
        EXPECT_EQ(rows(db(), QStringLiteral("t_parent")), c.kept);
    }
    exec(db(), QStringLiteral("DELETE FROM t_parent"));
    expectUsable();
}

TAS_BOTH_ENGINES(Transactions);

// SQLite: another workstation reading the file holds the commit past the busy time-out
// (on PostgreSQL a reader never holds off a commit).
TEST(BusyCommit, ACommitHeldOffByAReaderRollsBack)
{
    tas::test::TestDatabase t(Engine::SQLite, false);
    ASSERT_TRUE(t.ok()) << t.why().toStdString();
    const QSqlDatabase db = t.db();
    exec(db, QStringLiteral("CREATE TABLE t_parent (k TEXT PRIMARY KEY)"));
    exec(db, QStringLiteral("PRAGMA busy_timeout = 50"));
    {
        QSqlDatabase other = otherConnection(db);
        ASSERT_TRUE(other.transaction());
        {
            QSqlQuery read(other);
            ASSERT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM t_parent")));
            ASSERT_TRUE(read.next());
        }
        {
            TransactionGuard tx(db);
            insert(db, QStringLiteral("t_parent"), QStringLiteral("a"));
            try {
                tx.commit();
                ADD_FAILURE() << "the commit went through past a reader";
            } catch (const DbError &e) {
                EXPECT_EQ(int(e.cause()), int(DbCause::Busy)) << e.technical().toStdString();
            }
        }
        other.rollback();
    }
    closeOther();
    // Nothing of the failed write; the next writes are kept.
    EXPECT_EQ(rows(db, QStringLiteral("t_parent")), 0);
    {
        TransactionGuard tx(db);
        insert(db, QStringLiteral("t_parent"), QStringLiteral("b"));
        tx.commit();
    }
    insert(db, QStringLiteral("t_parent"), QStringLiteral("c"));
    EXPECT_EQ(rows(otherConnection(db), QStringLiteral("t_parent")), 2);
    closeOther();
}
