// The start-up check of the main database: an empty database, a file that is no
// database, a database of an older or newer release and one the program may not
// write are each named with what to do; a sound one passes.
#include "db/database_check.h"
#include "db/schema.h"
#include "core/files.h"
#include "limited_login.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tas;

namespace {

// Runs the main-database start-up check against prepared databases and files and expects each
// state together with a message naming the database and what to do. Parametrised cases run on
// SQLite and PostgreSQL: each builds a TestDatabase, either set up or empty, applies its change,
// checks, then restores write access. A file test places an empty file, a text file and a
// read-only set-up database where the SQLite file goes. A PostgreSQL-only test narrows a login's
// table rights and expects ReadOnly, naming the table whose right is missing. For each state that
// is not Ready, the message must contain the given name and every listed part.
struct CheckCase {
    const char *name;
    // Changes the freshly set-up database (or, when empty is true, the empty one).
    bool empty;
    std::function<void(const QSqlDatabase &db)> change;
    DatabaseState state;
    QStringList said; // parts of the message
};

// The version the program expects. Older and newer cases write one less and one more than it into
// schema_version.
const int kVersion = schema::mainSchema().version;

const CheckCase kCases[] = {
    {"sound", false, [](const QSqlDatabase &) {}, DatabaseState::Ready, {}},
    {"never set up", true, [](const QSqlDatabase &) {}, DatabaseState::Empty, {QStringLiteral("tas-setup")}},
    {"older release", false,
     [](const QSqlDatabase &db) { exec(db, QStringLiteral("UPDATE schema_version SET version = ?"), {kVersion - 1}); },
     DatabaseState::Older, {QStringLiteral("tas-setup"), QStringLiteral("升级")}},
    {"tables without the version table", false,
     [](const QSqlDatabase &db) { exec(db, QStringLiteral("DROP TABLE schema_version")); }, DatabaseState::NotOurs,
     {QStringLiteral("不是本程序的数据库")}},
    {"another program's database", true,
     [](const QSqlDatabase &db) { exec(db, QStringLiteral("CREATE TABLE accounts (id integer, name text)")); },
     DatabaseState::NotOurs, {QStringLiteral("不是本程序的数据库")}},
    {"newer release", false,
     [](const QSqlDatabase &db) { exec(db, QStringLiteral("UPDATE schema_version SET version = ?"), {kVersion + 1}); },
     DatabaseState::Newer, {QStringLiteral("新版程序")}},
    {"read-only", false, [](const QSqlDatabase &db) { tas::test::setReadOnly(db, true); }, DatabaseState::ReadOnly,
     {QStringLiteral("只读"), QStringLiteral("权限")}},
};

} // namespace

class DatabaseCheckTest : public ::testing::TestWithParam<Engine> {};

TEST_P(DatabaseCheckTest, NamesWhatIsWrongAndWhatToDo)
{
    for (const CheckCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // The second argument is the negation of empty, so empty cases get a database that has not
        // been set up.
        test::TestDatabase t(GetParam(), !c.empty);
        if (!t.ok()) {
            // A PostgreSQL server that cannot be reached skips the case unless PostgreSQL is
            // required. SQLite failing to set up is always a failure.
            if (GetParam() == Engine::PostgreSQL && !test::postgresRequired())
                GTEST_SKIP() << t.why().toStdString();
            FAIL() << t.why().toStdString();
        }
        c.change(t.db());
        const DatabaseCheck check = checkMainDatabase(t.db(), QStringLiteral("数据库甲"));
        // Write access is restored right after the check, so the rest of the case and its
        // database's end find it writable.
        test::setReadOnly(t.db(), false);
        EXPECT_EQ(int(check.state), int(c.state)) << check.message.toStdString();
        // The program's version is reported in every state, not only the ones about releases.
        EXPECT_EQ(check.programVersion, kVersion);
        if (c.state == DatabaseState::Ready) {
            EXPECT_TRUE(check.message.isEmpty());
            continue;
        }
        EXPECT_TRUE(check.message.contains(QStringLiteral("数据库甲"))) << check.message.toStdString();
        for (const QString &part : c.said)
            EXPECT_TRUE(check.message.contains(part)) << check.message.toStdString();
        // A file's rights on SQLite; the data source's database and its user on PostgreSQL.
        if (c.state == DatabaseState::ReadOnly) {
            EXPECT_EQ(check.message.contains(QStringLiteral("文件夹")), GetParam() == Engine::SQLite) << check.message.toStdString();
            EXPECT_EQ(check.message.contains(QStringLiteral("数据源")), GetParam() == Engine::PostgreSQL) << check.message.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseCheckTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         tas::test::engineName);

// Files in place of the SQLite database: opened as the program opens its database.
TEST(DatabaseCheckFiles, AFileThatIsNoDatabaseOrCannotBeWritten)
{
    QTemporaryDir dir;
    // The file gets the name the program uses for its database, in a fresh temporary folder.
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(kMainDatabaseFile));
    struct FileCase {
        const char *name;
        QByteArray content;
        bool readOnlyFile;
        DatabaseState state;
    };
    const FileCase cases[] = {
        {"empty file", QByteArray(), false, DatabaseState::Empty},
        {"text file", QByteArray(4096, 'x'), false, DatabaseState::NotADatabase},
        {"read-only file", QByteArray(), true, DatabaseState::ReadOnly},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnlyFile && geteuid() == 0)
            continue; // the superuser writes any file
        // Removed first so each case writes its file from nothing.
        QFile::remove(path);
        if (c.readOnlyFile) {
            QString error;
            {
                // Inner braces end the QSqlDatabase handle before removeDatabase, which Qt
                // requires so that no connection is still in use.
                QSqlDatabase db = openSqlite(QStringLiteral("t_make"), path, true, &error);
                ASSERT_TRUE(db.isValid()) << error.toStdString();
                schema::createOrUpgrade(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("t_make"));
            // Permissions are lowered only after the schema is written and the connection closed.
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        } else {
            // An empty QByteArray leaves a zero-length file, which the check reports as Empty.
            // 4096 'x' bytes are reported as NotADatabase.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        {
            QString error;
            QSqlDatabase db = openSqlite(QStringLiteral("t_check"), path, false, &error);
            ASSERT_TRUE(db.isValid()) << error.toStdString();
            const DatabaseCheck check = checkMainDatabase(db, path);
            EXPECT_EQ(int(check.state), int(c.state)) << check.message.toStdString();
            // In file mode the name given to the check is the path, and every message must contain
            // it.
            EXPECT_TRUE(check.message.contains(path)) << check.message.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("t_check"));
        // Owner write comes back after every case, so the next case's file handling and the
        // temporary folder's removal are not blocked.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Network mode: the data source's login may read but not change some or all of the
// program's tables. Each right counts: a login that may insert but not delete is
// named as well.
TEST(DatabaseCheckLogin, NamesALoginThatMayNotWrite)
{
    test::TestDatabase t(Engine::PostgreSQL);
    if (!t.ok()) {
        if (!test::postgresRequired())
            GTEST_SKIP() << t.why().toStdString();
        FAIL() << t.why().toStdString();
    }
    struct LoginCase {
        const char *name;
        QStringList grants;
        DatabaseState state;
        QString table; // named in the message
    };
    // In every template %1 is the grantee login and %2 the schema, as their SQL places them.
    const QString all = QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %2 TO %1");
    const LoginCase cases[] = {
        {"reads only", {QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %2 TO %1")}, DatabaseState::ReadOnly, {}},
        {"may not delete from one table", {all, QStringLiteral("REVOKE DELETE ON %2.BGLSB FROM %1")}, DatabaseState::ReadOnly,
         QStringLiteral("BGLSB")},
        {"may not update one table", {all, QStringLiteral("REVOKE UPDATE ON %2.grb_d FROM %1")}, DatabaseState::ReadOnly,
         QStringLiteral("grb_d")},
        {"may change every table", {all}, DatabaseState::Ready, {}},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The restricted login lives only for this iteration, so each case starts from its own
        // grants.
        test::LimitedLogin login(t.db(), c.grants);
        ASSERT_TRUE(login.db().isValid());
        const DatabaseCheck check = checkMainDatabase(login.db(), QStringLiteral("数据源 甲"));
        EXPECT_EQ(int(check.state), int(c.state)) << check.message.toStdString();
        if (c.state == DatabaseState::Ready)
            continue;
        // A login case names the data source, the login and the missing right, plus the table when
        // one is given.
        for (const QString &part : {QStringLiteral("数据源 甲"), QStringLiteral("登录用户"), QStringLiteral("权限"), c.table})
            EXPECT_TRUE(check.message.contains(part)) << check.message.toStdString();
    }
}
