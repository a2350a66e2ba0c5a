// Failures of the database name their cause in the user's words, without SQL; the
// driver's text and the statement stay available for the log.
#include "db/db.h"
#include "test_database.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace tas;

namespace {

// Name of the second connection that secondConnection opens and that closeConnection(kOther)
// closes after each case, which releases any lock that connection still holds.
const QString kOther = QStringLiteral("t_error_other");

// Opens a second connection to the same database. The Busy cases use it to hold a lock against db,
// and the ConnectionLost case uses it to end db's backend.
QSqlDatabase secondConnection(const QSqlDatabase &db)
{
    return tas::test::openSecondConnection(db, kOther);
}

// One row per engine and cause. The name labels the trace and, except for Duplicate, is also the
// key that is inserted.
struct CauseCase {
    const char *name;
    Engine engine;
    DbCause cause;
    // Brings the connection into the state that makes the insert fail.
    std::function<void(const QSqlDatabase &db)> prepare;
};

// The loop runs only the rows for the engine under test. SQLite runs the duplicate, busy,
// read-only and disk-full rows; PostgreSQL runs the duplicate, busy, read-only and connection-lost
// rows. The names differ, so the keys differ, and one case's row can never turn a later case into
// a duplicate.
const CauseCase kCases[] = {
    {"duplicate key", Engine::SQLite, DbCause::Duplicate, [](const QSqlDatabase &) {}},
    {"duplicate key", Engine::PostgreSQL, DbCause::Duplicate, [](const QSqlDatabase &) {}},
    {"another workstation writes", Engine::SQLite, DbCause::Busy,
     [](const QSqlDatabase &db) {
         // Makes the insert give up after 50 ms instead of waiting for the second connection's
         // write lock.
         exec(db, QStringLiteral("PRAGMA busy_timeout = 50"));
         // Takes the write lock at once and keeps the transaction open until
         // closeConnection(kOther) after the case.
         exec(secondConnection(db), QStringLiteral("BEGIN IMMEDIATE"));
     }},
    {"another workstation locks the table", Engine::PostgreSQL, DbCause::Busy,
     [](const QSqlDatabase &db) {
         exec(db, QStringLiteral("SET lock_timeout = 50"));
         QSqlDatabase other = secondConnection(db);
         // PostgreSQL accepts LOCK TABLE only inside a transaction, so the lock lasts until the
         // second connection closes.
         other.transaction();
         exec(other, QStringLiteral("LOCK TABLE t_err IN EXCLUSIVE MODE"));
     }},
    {"read-only database", Engine::SQLite, DbCause::ReadOnly,
     [](const QSqlDatabase &db) { tas::test::setReadOnly(db, true); }},
    {"read-only database", Engine::PostgreSQL, DbCause::ReadOnly,
     [](const QSqlDatabase &db) { tas::test::setReadOnly(db, true); }},
    {"disk full", Engine::SQLite, DbCause::DiskFull,
     [](const QSqlDatabase &db) {
         // Capping the file at its current page count means any insert that needs a new page
         // fails. For example, with 3 pages the cap becomes 3, and the 20000-character value
         // cannot fit.
         const int pages = scalar(db, QStringLiteral("PRAGMA page_count")).toInt();
         exec(db, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
     }},
    {"connection lost", Engine::PostgreSQL, DbCause::ConnectionLost,
     [](const QSqlDatabase &db) {
         // The backend of the test's own connection. Terminating it from the other connection
         // makes db's next statement fail as ConnectionLost.
         const QVariant pid = scalar(db, QStringLiteral("SELECT pg_backend_pid()"));
         exec(secondConnection(db), QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
     }},
};

} // namespace

class DbErrors : public tas::test::DbTest {};

TEST_P(DbErrors, NameTheCauseInChineseAndKeepTheSqlForTheLog)
{
    // The row 'a' gives the Duplicate case a primary key to collide with.
    exec(db(), QStringLiteral("CREATE TABLE t_err (k TEXT PRIMARY KEY, v TEXT)"));
    exec(db(), QStringLiteral("INSERT INTO t_err VALUES ('a', '')"));
    const QString schemaName =
        engine() == Engine::PostgreSQL ? scalar(db(), QStringLiteral("SELECT current_schema()")).toString() : QString();
    for (const CauseCase &c : kCases) {
        if (c.engine != engine())
            continue;
        SCOPED_TRACE(c.name);
        c.prepare(db());
        try {
            // Long enough to need more pages than a full disk leaves.
            const QString key = c.cause == DbCause::Duplicate ? QStringLiteral("a") : QString::fromUtf8(c.name);
            // Each case expects this insert to throw. Reaching the next line is a failure.
            exec(db(), QStringLiteral("INSERT INTO t_err VALUES (?, ?)"), {key, QString(20000, u'x')});
            ADD_FAILURE() << "the insert went through";
        } catch (const DbError &e) {
            // The technical text is printed only if the cause differs, to show what the driver
            // actually reported.
            EXPECT_EQ(int(e.cause()), int(c.cause)) << e.technical().toStdString();
            EXPECT_EQ(e.message().toStdString(), causeText(c.cause).toStdString());
            EXPECT_EQ(std::string(e.what()), causeText(c.cause).toStdString());
            EXPECT_FALSE(e.message().contains(QLatin1String("INSERT")));
            // The driver's text and the statement are kept next to the plain message, and
            // technical() includes the statement.
            EXPECT_FALSE(e.driverText().isEmpty());
            EXPECT_TRUE(e.statement().startsWith(QLatin1String("INSERT INTO t_err"))) << e.statement().toStdString();
            EXPECT_TRUE(e.technical().contains(e.statement()));
        }
        // Back to a connection of its own, writable, alone on the database.
        tas::test::closeConnection(kOther);
        QSqlDatabase conn = db();
        if (engine() == Engine::PostgreSQL) {
            // Checks whether the case killed the backend. finish() frees the probe's result before
            // the connection is used again.
            QSqlQuery probe(conn);
            const bool alive = probe.exec(QStringLiteral("SELECT 1"));
            probe.finish();
            if (!alive) {
                // The connection was lost: open it again, in the test's schema.
                QString error;
                // If reconnecting fails, the test stops, because every later case would fail for
                // the same reason.
                ASSERT_TRUE(reopenConnection(conn, &error)) << error.toStdString();
                exec(conn, QStringLiteral("SET search_path TO %1").arg(schemaName));
            }
            exec(conn, QStringLiteral("SET lock_timeout = 0"));
        } else {
            // Lifts the page cap again so later cases can grow the file.
            exec(conn, QStringLiteral("PRAGMA max_page_count = 1073741823"));
        }
        // Undoes the read-only case on both engines; it runs after every case.
        tas::test::setReadOnly(conn, false);
    }
}

TAS_BOTH_ENGINES(DbErrors);
