/*
 * Builds each test's database. TestDatabase opens the program's main connection in a fresh
 * temporary program folder: a SQLite file there, or a new randomly named PostgreSQL schema reached
 * through the ODBC data source. It can also create the main schema. Its destructor drops that
 * schema, closes and removes the connection, and clears the program folder. DbTest creates one
 * TestDatabase per engine parameter in SetUp and destroys it in TearDown. A PostgreSQL test that
 * cannot connect is skipped unless CI is set.
 */
#include "test_database.h"

#include "db/schema.h"
#include "core/files.h"
#include "ui/windows.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace tas::test {

QSqlDatabase openSecondConnection(const QSqlDatabase &db, const QString &name)
{
    QString error;
    QSqlDatabase other;
    // SQLite shares the file. PostgreSQL copies the first connection's current schema into
    // search_path, so both connections see the same tables.
    if (engineOf(db) == Engine::SQLite) {
        other = openSqlite(name, db.databaseName(), false, &error);
    } else {
        const QString schemaName = scalar(db, QStringLiteral("SELECT current_schema()")).toString();
        other = openOdbc(name, qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
        if (other.isValid())
            exec(other, QStringLiteral("SET search_path TO %1").arg(schemaName));
    }
    EXPECT_TRUE(other.isValid()) << error.toStdString();
    return other;
}

void closeConnection(const QString &name)
{
    {
        QSqlDatabase other = QSqlDatabase::database(name, false);
        if (other.isValid()) {
            other.rollback();
            other.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void setReadOnly(const QSqlDatabase &db, bool readOnly)
{
    // On PostgreSQL the setting applies to transactions begun afterwards in this session.
    if (engineOf(db) == Engine::SQLite)
        exec(db, QStringLiteral("PRAGMA query_only = %1").arg(readOnly ? 1 : 0));
    else
        exec(db, QStringLiteral("SET default_transaction_read_only = %1").arg(readOnly ? QStringLiteral("on") : QStringLiteral("off")));
}

bool postgresRequired()
{
    // Only the exact value "true" counts.
    return qgetenv("CI") == "true";
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    // Any engine other than SQLite is named PostgreSQL. The name becomes the suffix of each test.
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

TestDatabase::TestDatabase(Engine engine, bool createSchema) : m_engine(engine)
{
    // Windows keep their single instances for a run; each test starts afresh.
    destroyAllWindows();
    // Removes a connection of that name left over from an earlier test.
    if (QSqlDatabase::contains(QString::fromLatin1(kMainConnection)))
        QSqlDatabase::removeDatabase(QString::fromLatin1(kMainConnection));
    setProgramFolder(m_dir.path());
    QString error;
    if (engine == Engine::SQLite) {
        QString path = QDir(m_dir.path()).filePath(QString::fromLatin1(kMainDatabaseFile));
        QSqlDatabase db = openSqlite(QString::fromLatin1(kMainConnection), path, true, &error);
        if (!db.isValid()) {
            m_why = QStringLiteral("SQLite: ") + error;
            return;
        }
    } else {
        QString dsn = qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet"));
        QSqlDatabase db = openOdbc(QString::fromLatin1(kMainConnection), dsn, &error);
        if (!db.isValid()) {
            m_why = QStringLiteral("PostgreSQL through the data source %1 is not reachable: %2").arg(dsn, error);
            return;
        }
        // "t_" followed by a random 64-bit number in hex, such as t_9f3a0c..., so tests sharing
        // one PostgreSQL database use separate tables.
        m_schema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
        exec(db, QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        exec(db, QStringLiteral("SET search_path TO %1").arg(m_schema));
    }
    if (createSchema)
        schema::createOrUpgrade(g_conn());
    // Set only after every step succeeds. Each early return leaves m_ok false with m_why saying
    // why.
    m_ok = true;
}

TestDatabase::~TestDatabase()
{
    destroyAllWindows();
    {
        QSqlDatabase db = g_conn();
        // m_schema is empty on SQLite, so only a PostgreSQL schema is dropped. search_path moves
        // to public first, and errors in these two statements are not checked.
        if (db.isValid() && !m_schema.isEmpty()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET search_path TO public"));
            q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        }
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kMainConnection));
    // m_dir, the temporary folder, is deleted after this body, so the program stops pointing at it
    // here.
    setProgramFolder(QString());
}

void DbTest::SetUp()
{
    m_db = std::make_unique<TestDatabase>(GetParam(), withMainSchema());
    if (!m_db->ok()) {
        // GTEST_SKIP and FAIL both return from SetUp, so a test body never runs without a
        // database.
        if (GetParam() == Engine::PostgreSQL && !postgresRequired())
            GTEST_SKIP() << m_db->why().toStdString();
        FAIL() << m_db->why().toStdString();
    }
}

void DbTest::TearDown()
{
    m_db.reset();
}

} // namespace tas::test
