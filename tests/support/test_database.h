#pragma once
// A throwaway main database on either engine: a fresh SQLite file, or a fresh schema
// in the test PostgreSQL reached through the ODBC data source (TAS_TEST_DSN, default
// "tasunet"). It is opened as the program's connection, so windows and domain units
// under test work on it through g_conn().
#include "db/db.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tas::test {

class TestDatabase
{
public:
    // Opens the database; when createSchema is true the whole main schema is created.
    explicit TestDatabase(Engine engine, bool createSchema = true);
    ~TestDatabase();
    // False when the engine cannot be reached here (then skip() says why).
    bool ok() const { return m_ok; }
    const QString &why() const { return m_why; }
    QSqlDatabase db() const { return g_conn(); }
    Engine engine() const { return m_engine; }
    // The program folder of this test (a fresh temporary folder).
    QString folder() const { return m_dir.path(); }

private:
    Engine m_engine;
    bool m_ok = false;
    QString m_why;
    QString m_schema;
    QTemporaryDir m_dir;
};

// A second connection of that name to the same database as db, as another
// workstation has it (on PostgreSQL in the same schema); closeConnection ends it.
QSqlDatabase openSecondConnection(const QSqlDatabase &db, const QString &name);
void closeConnection(const QString &name);

// Makes the connection refuse every write (or accept them again), as a database the
// program may only read.
void setReadOnly(const QSqlDatabase &db, bool readOnly);

// Whether the PostgreSQL engine must be reachable (under CI it must).
bool postgresRequired();

std::string engineName(const ::testing::TestParamInfo<Engine> &info);

// Fixture for tests that run on both engines: TEST_P(MySuite, Case) with
// `class MySuite : public tas::test::DbTest {};` and TAS_BOTH_ENGINES(MySuite).
class DbTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    // False for a fixture that starts from an empty database (no main schema).
    virtual bool withMainSchema() const { return true; }
    QSqlDatabase db() const { return g_conn(); }
    Engine engine() const { return GetParam(); }
    QString folder() const { return m_db ? m_db->folder() : QString(); }
    std::unique_ptr<TestDatabase> m_db;
};

} // namespace tas::test

#define TAS_BOTH_ENGINES(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(tas::Engine::SQLite, tas::Engine::PostgreSQL), \
                             tas::test::engineName)
