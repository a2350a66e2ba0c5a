// Bringing a copy of the main database back: only a copy of this program's database is
// accepted, what it replaces is kept, and nothing changes when it is refused.
#include "core/files.h"
#include "db/database_copy.h"
#include "db/database_restore.h"
#include "db/db.h"
#include "db/schema.h"
#include "seed_rows.h"
#include "shell/windows/login_window.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tas {
namespace {

using test::seedUnit;

// Runs SQL on an SQLite file outside the program's connections.
void onFile(const QString &path, const std::function<void(const QSqlDatabase &)> &work)
{
    {
        QString error;
        QSqlDatabase f = openSqlite(QStringLiteral("t_file"), path, true, &error);
        ASSERT_TRUE(f.isValid()) << error.toStdString();
        work(f);
        f.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t_file"));
}

QString unitsOf(const QSqlDatabase &db)
{
    QStringList names;
    for (const QVariantList &row : fetchAll(db, QStringLiteral("SELECT dwmc FROM DWB ORDER BY DWBM")).rows)
        names << row.first().toString();
    return names.join(QLatin1Char(','));
}

QString unitsOfFile(const QString &path)
{
    QString units;
    onFile(path, [&](const QSqlDatabase &f) { units = unitsOf(f); });
    return units;
}

// A copy of this release's database with one unit, written as the month-end close does.
QString goodCopy(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("good.sqlite"));
    onFile(path, [](const QSqlDatabase &f) {
        schema::createOrUpgrade(f);
        seedUnit(f, {.dwbm = "001", .dwmc = "备份里的单位"});
    });
    return path;
}

// The copies that are refused, each with what the message says besides the file's name.
struct BadCopy {
    const char *name;
    const char *why;
    std::function<void(const QString &good, const QString &path)> make;
};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const std::vector<BadCopy> &badCopies()
{
    static const std::vector<BadCopy> cases = {
        {"missing", "找不到备份文件", [](const QString &, const QString &) {}},
        {"zero-bytes", "空文件", [](const QString &, const QString &p) { writeBytes(p, {}); }},
        {"text", "不是数据库文件", [](const QString &, const QString &p) { writeBytes(p, QByteArray(5000, 'x')); }},
        {"empty-sqlite", "空的数据库",
         [](const QString &, const QString &p) { onFile(p, [](const QSqlDatabase &f) { exec(f, "PRAGMA user_version = 7"); }); }},
        {"other-program", "其他程序",
         [](const QString &, const QString &p) {
             onFile(p, [](const QSqlDatabase &f) {
                 exec(f, "CREATE TABLE DWB (DWBM text, dwmc text)");
                 exec(f, "INSERT INTO DWB VALUES ('9', '别人的')");
             });
         }},
        {"newer-release", "新版程序",
         [](const QString &good, const QString &p) {
             QFile::copy(good, p);
             onFile(p, [](const QSqlDatabase &f) {
                 exec(f, "UPDATE schema_version SET version = ?", {schema::mainSchema().latestVersion() + 1});
             });
         }},
        {"missing-table", "缺少本程序的数据表",
         [](const QString &good, const QString &p) {
             QFile::copy(good, p);
             onFile(p, [](const QSqlDatabase &f) { exec(f, "DROP TABLE DWB"); });
         }},
        {"truncated", "",
         [](const QString &good, const QString &p) {
             QFile in(good);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly));
             writeBytes(p, in.read(in.size() / 2));
         }},
    };
    return cases;
}

TEST(DatabaseCopyCheck, RefusesEveryFileThatIsNotACopyOfThisProgramsDatabase)
{
    QTemporaryDir dir;
    const QString good = goodCopy(dir.path());
    EXPECT_EQ(checkDatabaseCopy(good).version, schema::mainSchema().latestVersion());
    for (const BadCopy &c : badCopies()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".sqlite");
        c.make(good, path);
        try {
            checkDatabaseCopy(path);
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
        }
    }
}

// The main database of a test on either engine: an SQLite file in a fresh program
// folder, or a PostgreSQL database of its own (the count of connected workstations is
// the whole database's).
class RestoreTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        QString error;
        if (GetParam() == Engine::SQLite) {
            m_file = QDir(m_dir.path()).filePath(QString::fromLatin1(kMainDatabaseFile));
            m_db = openSqlite(kName, m_file, true, &error);
        } else {
            const QString dsn = qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet"));
            QSqlDatabase admin = openOdbc(kAdmin, dsn, &error);
            if (!admin.isValid()) {
                QSqlDatabase::removeDatabase(kAdmin);
                if (!test::postgresRequired())
                    GTEST_SKIP() << error.toStdString();
                FAIL() << error.toStdString();
            }
            m_server = QStringLiteral("tas_restore_%1").arg(QRandomGenerator::global()->generate(), 0, 16);
            exec(admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_server));
            m_db = openOdbc(kName, dsn + QStringLiteral(";Database=") + m_server, &error);
        }
        ASSERT_TRUE(m_db.isValid()) << error.toStdString();
        schema::createOrUpgrade(m_db);
        seedUnit(m_db, {.dwbm = "001", .dwmc = "现在的单位"});
    }
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
        if (!m_server.isEmpty()) {
            exec(QSqlDatabase::database(kAdmin, false), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_server));
            QSqlDatabase::database(kAdmin, false).close();
        }
        QSqlDatabase::removeDatabase(kAdmin);
    }
    // Restores the copy as tas-restore does in the engine's mode; returns what was kept.
    QString restore(const QString &copy)
    {
        if (GetParam() == Engine::PostgreSQL)
            return restoreServerFromCopy(m_db, copy, keepFolder());
        m_db.close();
        QString saved;
        QString error;
        try {
            saved = restoreDatabaseFileFromCopy(m_file, copy);
        } catch (...) {
            EXPECT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
            throw;
        }
        EXPECT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
        return saved;
    }
    QString keepFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("data")); }
    // Files other than the database the restore left in the program folder.
    QStringList leftBehind() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QString::fromLatin1(kMainDatabaseFile));
        names += QDir(keepFolder()).entryList(QDir::Files | QDir::Hidden);
        return names;
    }

    inline static const QString kName = QStringLiteral("t_restore");
    inline static const QString kAdmin = QStringLiteral("t_restore_admin");
    QTemporaryDir m_dir;
    QTemporaryDir m_copies;
    QString m_file;
    QString m_server;
    QSqlDatabase m_db;
};

TEST_P(RestoreTest, BringsTheCopyBackAndKeepsWhatItReplaced)
{
    const QString copy = goodCopy(m_copies.path());
    const QString saved = restore(copy);
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    ASSERT_TRUE(QFileInfo(saved).isFile()) << saved.toStdString();
    EXPECT_TRUE(QFileInfo(saved).fileName().contains("before-restore-")) << saved.toStdString();
    EXPECT_EQ(unitsOfFile(saved), "现在的单位");
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(m_file).absolutePath());
        EXPECT_EQ(QFile::permissions(m_file) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
    // The kept copy is itself a copy that brings the replaced data back.
    const QString again = restore(saved);
    EXPECT_EQ(unitsOf(m_db), "现在的单位");
    EXPECT_EQ(unitsOfFile(again), "备份里的单位");
}

// A crashed writer's journal beside the database belongs to the replaced file: left in
// place, SQLite would play the old pages back into the restored one.
TEST_P(RestoreTest, TheJournalOfACrashedWriterGoesAsideWithTheReplacedFile)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the server keeps its own logs";
    const QString copy = goodCopy(m_copies.path());
    // A hot journal: the one of a transaction that never ended, written without syncs so
    // that it holds its pages.
    QByteArray journal;
    onFile(m_file, [&](const QSqlDatabase &f) {
        exec(f, "PRAGMA synchronous = OFF");
        exec(f, "BEGIN");
        exec(f, "UPDATE DWB SET dwmc = '未提交的名称'");
        QFile j(m_file + "-journal");
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        journal = j.readAll();
        exec(f, "ROLLBACK");
    });
    ASSERT_GT(journal.size(), 512);
    const QStringList sidecars = {"-journal", "-wal", "-shm"};
    for (const QString &suffix : sidecars) {
        QFile f(m_file + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(suffix == "-journal" ? journal : QByteArray("left by a crash"));
    }
    const QString saved = restore(copy);
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    EXPECT_EQ(scalar(m_db, "PRAGMA quick_check").toString(), "ok");
    for (const QString &suffix : sidecars) {
        EXPECT_FALSE(QFileInfo::exists(m_file + suffix)) << suffix.toStdString();
        EXPECT_TRUE(QFileInfo::exists(saved + suffix)) << suffix.toStdString();
    }
    QFile kept(saved + "-journal");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), journal);
}

TEST_P(RestoreTest, UpgradesTheCopyOfAnOlderRelease)
{
    const QString copy = goodCopy(m_copies.path());
    onFile(copy, [](const QSqlDatabase &f) {
        exec(f, "DROP TABLE pjgz");
        exec(f, "DROP INDEX grb_d_gh_dwbm_idx");
        exec(f, "UPDATE schema_version SET version = 1");
    });
    restore(copy);
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    // Locally the program's start-up check asks for tas-setup; the server is upgraded.
    EXPECT_EQ(schema::storedVersion(m_db), GetParam() == Engine::SQLite ? 1 : schema::mainSchema().latestVersion());
}

TEST_P(RestoreTest, RefusesWhatIsNotACopyAndChangesNothing)
{
    const QString good = goodCopy(m_copies.path());
    for (const BadCopy &c : badCopies()) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(m_copies.path()).filePath(QString::fromLatin1(c.name) + ".sqlite");
        c.make(good, path);
        EXPECT_THROW(restore(path), DbError);
        EXPECT_EQ(unitsOf(m_db), "现在的单位");
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

TEST_P(RestoreTest, IsRefusedWhileTheDatabaseIsInUse)
{
    const QString copy = goodCopy(m_copies.path());
    if (GetParam() == Engine::SQLite) {
        // Onto itself, and while the program runs on the folder (tas-restore takes the lock).
        try {
            restoreDatabaseFileFromCopy(m_file, m_file);
            ADD_FAILURE() << "restored onto itself";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("本身")) << e.message().toStdString();
        }
        ASSERT_EQ(acquireInstanceLock(m_dir.path()), InstanceLockOutcome::Held);
        QProcess p;
        p.start(qEnvironmentVariable("TAS_STAGE_DIR") + "/tas-restore", {"--folder", m_dir.path(), "--yes", copy});
        ASSERT_TRUE(p.waitForFinished(60000));
        releaseInstanceLock();
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("tas.lock"));
    } else {
        QString error;
        QSqlDatabase other = openOdbc(QStringLiteral("t_other"), m_db.databaseName().section(';', 0, -2), &error);
        ASSERT_TRUE(other.isValid()) << error.toStdString();
        try {
            restore(copy);
            ADD_FAILURE() << "restored while another workstation is connected";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains("1 个其他连接")) << e.message().toStdString();
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("t_other"));
    }
    EXPECT_EQ(unitsOf(m_db), "现在的单位");
    EXPECT_EQ(leftBehind(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, RestoreTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace tas
