// Bringing a copy of the main database back: only a copy of this program's database is
// accepted, what it replaces is kept, and nothing changes when it is refused.
#include "core/files.h"
#include "db/database_copy.h"
#include "db/database_restore.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "seed_rows.h"
#include "shell/setup.h"
#include "core/instance_lock.h"
#include "db/restore_work_folder.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Makes the copy a good one changed by the statement.
std::function<void(const QString &, const QString &)> changedCopy(const char *sql)
{
    return [sql](const QString &good, const QString &p) {
        QFile::copy(good, p);
        onFile(p, [sql](const QSqlDatabase &f) { exec(f, QString::fromUtf8(sql)); });
    };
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
        {"missing-table", "缺少本程序的数据表", changedCopy("DROP TABLE DWB")},
        {"missing-view", "缺少本程序的视图 bm_max", changedCopy("DROP VIEW bm_max")},
        {"missing-column", "数据表 DWB 缺少列 yzbm", changedCopy("ALTER TABLE DWB DROP COLUMN yzbm")},
        {"renamed-column", "数据表 DWB 缺少列 dwmc", changedCopy("ALTER TABLE DWB RENAME COLUMN dwmc TO dwmc2")},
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
    // The test's data source with this test's database, as a command of the program
    // folder (tas-restore --network, tas-generate --dsn) is given it.
    QString serverDsn() const { return qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")) + ";Database=" + m_server; }
    // The environment of a command of the program folder: its temporary folder m_temp,
    // and on PostgreSQL a data source file of its own in which the build's data source
    // names this test's database.
    QProcessEnvironment toolEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_temp.path());
        if (GetParam() != Engine::PostgreSQL)
            return env;
        const QString ini = qEnvironmentVariable("ODBCINI", qEnvironmentVariable("ODBCSYSINI", "/etc") + "/odbc.ini");
        QFile in(ini);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << ini.toStdString();
        const QString section = "[" + qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")) + "]";
        QStringList lines{"[" + buildDsn() + "]", "Database=" + m_server};
        bool inSection = false;
        for (const QString &line : QString::fromUtf8(in.readAll()).split('\n')) {
            if (line.startsWith('['))
                inSection = line.trimmed() == section;
            else if (inSection && !line.trimmed().startsWith("Database", Qt::CaseInsensitive))
                lines << line;
        }
        const QString own = m_copies.filePath("odbc.ini");
        writeBytes(own, lines.join('\n').toUtf8());
        env.insert("ODBCINI", own);
        return env;
    }
    // tas-restore of the copy in the engine's mode, as a user runs it, stopped after the
    // step until a signal ends it.
    std::unique_ptr<QProcess> stoppedRestore(const QString &copy, const char *step)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = toolEnvironment();
        env.insert("TAS_RESTORE_STOP_AT", step);
        p->setProcessEnvironment(env);
        p->setReadChannel(QProcess::StandardError);
        QStringList args{"--folder", m_dir.path(), "--yes", copy};
        if (GetParam() == Engine::PostgreSQL)
            args.prepend("--network");
        p->start(qEnvironmentVariable("TAS_STAGE_DIR") + "/tas-restore", args);
        QByteArray said;
        while (!said.contains("stopped at") && p->waitForReadyRead(60000))
            said += p->readAllStandardError();
        EXPECT_TRUE(said.contains(QByteArray("stopped at ") + step)) << said.toStdString();
        return p;
    }
    // Ends the process by the signal.
    static void endBy(QProcess &p, int sig)
    {
        ::kill(pid_t(p.processId()), sig);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    // Until the server has let a command's session go, it counts as another workstation.
    void sessionsGone()
    {
        for (int i = 0; i < 500 && dialectOf(m_db).otherSessions(m_db) > 0; ++i)
            QThread::msleep(10);
    }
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
    QTemporaryDir m_temp;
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
// place, SQLite would play the old pages back into the restored one. The kept file is
// what the program would have read (the journal played back), itself a usable copy.
TEST_P(RestoreTest, AfterACrashedWriterTheKeptFileIsAUsableCopy)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the server keeps its own logs";
    const QString copy = goodCopy(m_copies.path());
    // A hot journal: the one of a transaction that never ended (written without syncs so
    // that it holds its pages), beside a file that holds the transaction's change.
    QByteArray journal;
    onFile(m_file, [&](const QSqlDatabase &f) {
        exec(f, "PRAGMA synchronous = OFF");
        exec(f, "BEGIN");
        exec(f, "UPDATE DWB SET dwmc = '未提交的名称'");
        QFile j(m_file + "-journal");
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        journal = j.readAll();
        exec(f, "COMMIT");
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
    for (const QString &suffix : sidecars)
        EXPECT_FALSE(QFileInfo::exists(m_file + suffix)) << suffix.toStdString();
    EXPECT_NO_THROW(checkDatabaseCopy(saved));
    // Undoing the restore with the kept file brings back what was committed.
    restore(saved);
    EXPECT_EQ(unitsOf(m_db), "现在的单位");
}

// A database file SQLite cannot read is what a restore is for: it is kept as it was,
// byte for byte, and nothing of it stays beside the restored one.
TEST_P(RestoreTest, KeepsADamagedDatabaseAsItWas)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "a file of the local mode";
    const QString copy = goodCopy(m_copies.path());
    m_db.close();
    const QByteArray damaged(8192, 'x');
    writeBytes(m_file, damaged);
    writeBytes(m_file + "-journal", "left by a crash");
    const QString saved = restore(copy);
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    QFile kept(saved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << saved.toStdString();
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_FALSE(QFileInfo::exists(m_file + "-journal"));
}

// Writes a copy in write-ahead-log mode whose last change is still in its log: the file
// alone holds the unit before the change.
QString copyWithItsLog(const QString &folder)
{
    const QString good = goodCopy(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("logged.sqlite"));
    onFile(good, [&](const QSqlDatabase &f) {
        EXPECT_EQ(scalar(f, "PRAGMA journal_mode = WAL").toString(), "wal");
        exec(f, "PRAGMA wal_autocheckpoint = 0");
        exec(f, "UPDATE DWB SET dwmc = '日志里的单位'");
        // Taken while the log is open: the log is not yet played into the file.
        EXPECT_TRUE(QFile::copy(good, path));
        EXPECT_TRUE(QFile::copy(good + "-wal", path + "-wal"));
    });
    return path;
}

// What is brought back is exactly what the check read: the copy with its log, in the
// program's own journal mode.
TEST_P(RestoreTest, BringsBackACopyInWriteAheadLogModeWithItsLog)
{
    const QString copy = copyWithItsLog(m_copies.path());
    restore(copy);
    EXPECT_EQ(unitsOf(m_db), "日志里的单位");
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(scalar(m_db, "PRAGMA journal_mode").toString(), "delete");
        EXPECT_FALSE(QFileInfo::exists(m_file + "-wal"));
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray header = f.read(20);
        EXPECT_EQ(header.mid(18, 2), QByteArray("\x01\x01", 2)) << "file format of a rollback journal";
    }
}

TEST_P(RestoreTest, UpgradesTheCopyOfAnOlderRelease)
{
    const QString copy = goodCopy(m_copies.path());
    onFile(copy, [](const QSqlDatabase &f) {
        exec(f, "DROP TABLE pjgz");
        exec(f, "DROP INDEX grb_d_gh_dwbm_idx");
        exec(f, "UPDATE schema_version SET version = 1");
    });
    if (GetParam() == Engine::PostgreSQL) {
        CopyCheck checked;
        restoreServerFromCopy(m_db, copy, keepFolder(), &checked);
        EXPECT_EQ(checked.version, 1);
    } else {
        // tas-restore says so.
        m_db.close();
        QProcess p;
        p.start(qEnvironmentVariable("TAS_STAGE_DIR") + "/tas-restore", {"--folder", m_dir.path(), "--yes", copy});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                        .contains(QStringLiteral("备份是旧版程序的数据库（版本 1），已升级到本程序的版本（%1）。")
                                      .arg(schema::mainSchema().latestVersion())));
        QString error;
        ASSERT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
    }
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    EXPECT_EQ(schema::storedVersion(m_db), schema::mainSchema().latestVersion());
    EXPECT_TRUE(schema::relationExists(m_db, "pjgz"));
    // The copy itself stays as it was.
    EXPECT_EQ(checkDatabaseCopy(copy).version, 1);
}

TEST_P(RestoreTest, RefusesWhatIsNotACopyAndChangesNothing)
{
    const QString good = goodCopy(m_copies.path());
    for (const BadCopy &c : badCopies()) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(m_copies.path()).filePath(QString::fromLatin1(c.name) + ".sqlite");
        c.make(good, path);
        try {
            restore(path);
            ADD_FAILURE() << "restored";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
        }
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
        // Named: the lock, and who holds it (this process, as the program would).
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.contains("tas.lock")) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("（进程 %1）").arg(QCoreApplication::applicationPid()))) << said.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("没有恢复")), 1) << said.toStdString();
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

// tas-generate takes the program folder's lock as the program and tas-restore do (on
// the server: no other session may be connected, as for a restore) and is refused,
// naming who holds it, before it changes anything.
TEST_P(RestoreTest, GenerateIsRefusedWhileTheFolderOrTheDatabaseIsInUse)
{
    const bool server = GetParam() == Engine::PostgreSQL;
    const auto generate = [&] {
        QProcess p;
        p.setProcessEnvironment(toolEnvironment());
        QStringList args{"--units", "1", "--employees", "2", "--month", "--archive-months", "1"};
        args << (server ? QStringList{"--dsn", serverDsn()} : QStringList{"--folder", m_dir.path()});
        p.start(qEnvironmentVariable("TAS_STAGE_DIR") + "/tas-generate", args);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("没有生成任何数据。"))) << said.toStdString();
        return said;
    };
    const auto unchanged = [&] {
        EXPECT_EQ(unitsOf(m_db), "现在的单位");
        EXPECT_EQ(scalar(m_db, "SELECT COUNT(*) FROM grb_d").toInt(), 0);
    };
    // This process holds the lock as the program does; on the server, its connection
    // is another workstation's.
    if (server) {
        EXPECT_TRUE(generate().contains(QStringLiteral("还有 1 个其他连接")));
    } else {
        ASSERT_EQ(acquireInstanceLock(m_dir.path()), InstanceLockOutcome::Held);
        const QString said = generate();
        releaseInstanceLock();
        EXPECT_TRUE(said.contains(QStringLiteral("（进程 %1）正在文件夹 %2 上运行（锁文件 %3 被占用）")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(m_dir.path(), QDir(m_dir.path()).filePath("tas.lock"))))
            << said.toStdString();
    }
    unchanged();
    // A restore that is working.
    if (server) {
        sessionsGone();
        m_db.close();
    }
    const auto restore = stoppedRestore(goodCopy(m_copies.path()), server ? "copy-flushed" : "copy-made");
    const QString said = generate();
    EXPECT_TRUE(said.contains(server ? QStringLiteral("还有 1 个其他连接")
                                     : QStringLiteral("tas-restore（进程 %1）正在文件夹").arg(restore->processId())))
        << said.toStdString();
    endBy(*restore, SIGTERM);
    QString error;
    ASSERT_TRUE(m_db.isOpen() || reopenConnection(m_db, &error)) << error.toStdString();
    unchanged();
}

// Ctrl+C (SIGINT) or SIGTERM ending tas-restore while a network restore works (here
// with the checked copy in its temporary folder): the command itself removes the folder.
TEST_P(RestoreTest, NetworkRestoreEndedBySignalRemovesItsTemporaryFolder)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the temporary folder of the network mode";
    const QString copy = goodCopy(m_copies.path());
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        m_db.close();
        const auto restore = stoppedRestore(copy, "copy-flushed");
        const QStringList made = QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(made.size(), 1);
        EXPECT_TRUE(QFileInfo(m_temp.filePath(made.first() + "/copy.sqlite")).isFile());
        endBy(*restore, sig);
        EXPECT_EQ(QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' '),
                  QString());
        QString error;
        ASSERT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
        sessionsGone();
    }
    EXPECT_EQ(unitsOf(m_db), "现在的单位");
}

// Infinite figures of a copy come back as they are in either mode.
TEST_P(RestoreTest, KeepsTheInfiniteFiguresOfTheCopy)
{
    const QString copy = goodCopy(m_copies.path());
    onFile(copy, [](const QSqlDatabase &f) { exec(f, "INSERT INTO JSTZB (gh, pjgz, yl) VALUES ('1', 9e999, -9e999)"); });
    restore(copy);
    EXPECT_EQ(scalar(m_db, "SELECT COUNT(*) FROM JSTZB WHERE pjgz > 1e308 AND yl < -1e308").toInt(), 1);
}

// Sets the process's file mask for a scope: a mask that lets others read what is
// created shows whether files are made owner-only by themselves.
struct FileMask {
    explicit FileMask(mode_t mask) : old(::umask(mask)) {}
    ~FileMask() { ::umask(old); }
    mode_t old;
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Every file and folder a restore creates is its owner's only, whatever the mask it
// was started with: the database, the kept file, the folder of the copies.
TEST_P(RestoreTest, CreatesOnlyOwnerOnlyFilesAndFolders)
{
    const QString copy = goodCopy(m_copies.path());
    const FileMask open(022);
    QStringList created;
    if (GetParam() == Engine::SQLite) {
        m_db.close();
        QProcess p;
        p.start(qEnvironmentVariable("TAS_STAGE_DIR") + "/tas-restore", {"--folder", m_dir.path(), "--yes", copy});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        created = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        QString error;
        ASSERT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
    } else {
        restoreServerFromCopy(m_db, copy, keepFolder());
        EXPECT_EQ(modeOf(keepFolder()), mode_t(0700));
        created = QDir(keepFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    EXPECT_EQ(created.size(), GetParam() == Engine::SQLite ? 2 : 1) << created.join(' ').toStdString();
    for (const QString &name : created)
        EXPECT_EQ(modeOf(QDir(name.startsWith("before-restore") ? keepFolder() : m_dir.path()).filePath(name)), mode_t(0600))
            << name.toStdString();
}

// A network restore's temporary folder (tas-restore-XXXXXX, under TMPDIR) is gone
// however the restore ends: done, failed, or ended by SIGINT, SIGTERM or SIGHUP; one
// killed outright leaves it, and the next restore removes it, but no folder that a
// running restore holds nor anything a link of that name points at.
TEST_P(RestoreTest, LeavesNoTemporaryFolderHoweverANetworkRestoreEnds)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the temporary folder of the network mode";
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const struct TempBack {
        QByteArray was;
        ~TempBack() { was.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", was); }
    } back{oldTemp};
    const QString copy = goodCopy(m_copies.path());
    const auto work = [&] {
        return QDir(temp.path())
            .entryList({"tas-restore-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .join(' ')
            .toStdString();
    };
    // The restore in a child process, on a connection of its own, ended by the signal
    // once the checked copy is in its folder.
    const auto restoreEndedBy = [&](int sig) {
        m_db.close();
        EXPECT_EXIT(
            {
                removeRestoreWorkOnSignals();
                QString error;
                if (!reopenConnection(m_db, &error))
                    std::_Exit(2);
                setRestoreStepHook([sig](const char *step) {
                    if (std::strcmp(step, "copy-flushed") == 0)
                        ::raise(sig);
                });
                restoreServerFromCopy(m_db, copy, keepFolder());
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "");
        QString error;
        ASSERT_TRUE(reopenConnection(m_db, &error)) << error.toStdString();
        sessionsGone();
    };
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        restoreEndedBy(sig);
        EXPECT_EQ(work(), "");
    }
    restoreEndedBy(SIGKILL);
    ASSERT_TRUE(QString::fromStdString(work()).contains(QRegularExpression("^tas-restore-[0-9A-Za-z]{6}$"))) << work();
    // Only what a restore made is removed: from the killed restore's folder its copy
    // and mark, not a file put there since (the folder stays with it); a folder of the
    // same kind of name that no restore made (one's own notes) stays as it is.
    const QString killed = QDir(temp.path()).filePath(QString::fromStdString(work()));
    writeBytes(killed + "/mine.txt", "mine");
    const QString notes = QDir(temp.path()).filePath("tas-restore-Notes1");
    ASSERT_TRUE(QDir().mkpath(notes));
    writeBytes(notes + "/notes.txt", "notes");
    writeBytes(notes + "/copy.sqlite", "my own copy");
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
    };
    restore(copy);
    EXPECT_EQ(entries(killed), "mine.txt");
    EXPECT_EQ(entries(notes), "copy.sqlite notes.txt");
    QDir(killed).removeRecursively();
    QDir(notes).removeRecursively();
    // A folder a running restore holds, and a link of a folder's name.
    const QString running = QDir(temp.path()).filePath("tas-restore-Run001");
    ASSERT_TRUE(QDir().mkpath(running + "/copy.sqlite"));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QString linked = m_copies.filePath("linked");
    ASSERT_TRUE(QDir().mkpath(linked));
    writeBytes(linked + "/kept", "kept");
    ASSERT_TRUE(QFile::link(linked, QDir(temp.path()).filePath("tas-restore-Link01")));
    restore(copy);
    EXPECT_EQ(unitsOf(m_db), "备份里的单位");
    EXPECT_EQ(work(), "tas-restore-Link01 tas-restore-Run001");
    EXPECT_TRUE(QFileInfo::exists(running + "/copy.sqlite"));
    EXPECT_TRUE(QFileInfo::exists(linked + "/kept"));
    ::close(held);
    // A restore that fails after its folder is made (the folder of the kept copies is a
    // file) removes it too.
    QFile::remove(QDir(temp.path()).filePath("tas-restore-Link01"));
    QDir(running).removeRecursively();
    QDir(keepFolder()).removeRecursively();
    writeBytes(keepFolder(), "a file");
    EXPECT_THROW(restore(copy), DbError);
    EXPECT_EQ(work(), "");
    QFile::remove(keepFolder());
    // TMPDIR naming no folder (nothing, or a file): the system's temporary folder, never
    // the current one.
    for (const QString &named : {temp.filePath("missing"), copy}) {
        SCOPED_TRACE(named.toStdString());
        qputenv("TMPDIR", named.toUtf8());
        EXPECT_EQ(restoreTempFolder().toStdString(), "/tmp");
        const QString was = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(temp.path()));
        std::string duringTheRestore = "not reached";
        setRestoreStepHook([&](const char *step) {
            if (std::strcmp(step, "copy-flushed") == 0)
                duringTheRestore = entries(temp.path());
        });
        EXPECT_NO_THROW(restore(copy));
        setRestoreStepHook({});
        QDir::setCurrent(was);
        EXPECT_EQ(duringTheRestore, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RestoreTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

// A local restore cut short at any step (a kill, a power cut) leaves the database file
// the old database or the new one, never none; what it left is named at start-up and
// by tas-setup, and a second restore completes it.
class RestoreCutShort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        m_copy = goodCopy(m_copies.path());
        // A copy others may read, as an earlier release wrote them.
        QFile::setPermissions(m_copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        m_file = QDir(m_dir.path()).filePath(QString::fromLatin1(kMainDatabaseFile));
    }
    void TearDown() override { setProgramFolder(QString()); }
    void makeOldDatabase()
    {
        onFile(m_file, [](const QSqlDatabase &f) {
            schema::createOrUpgrade(f);
            seedUnit(f, {.dwbm = "001", .dwmc = "现在的单位"});
        });
    }
    // Runs a restore in a child process (with a mask that lets others read what is
    // created) that ends at once after the step.
    void restoreEndingAfter(const char *step)
    {
        EXPECT_EXIT(
            {
                ::umask(022);
                setRestoreStepHook([step](const char *done) {
                    if (std::strcmp(done, step) == 0)
                        std::_Exit(3);
                });
                restoreDatabaseFileFromCopy(m_file, m_copy);
            },
            ::testing::ExitedWithCode(3), "");
    }
    // What the program's start-up says about the folder, empty when it opens it.
    QString startUp()
    {
        setProgramFolder(m_dir.path());
        QString error;
        if (openMainDatabase(&error)) {
            g_conn().close();
            error.clear();
        }
        QSqlDatabase::removeDatabase(QString::fromLatin1(kMainConnection));
        return error;
    }
    QString setup()
    {
        shell::setup::Options o;
        o.folder = m_dir.path();
        o.prepareDatabase = [](const QSqlDatabase &db) { schema::createOrUpgrade(db); };
        o.systemPassword = [](QString *) { return QStringLiteral("口令"); };
        QString out, error;
        QTextStream s(&out);
        EXPECT_FALSE(shell::setup::run(o, s, &error)) << out.toStdString();
        return error;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_copies;
    QString m_copy;
    QString m_file;
};

TEST_F(RestoreCutShort, LeavesTheOldOrTheNewDatabaseAndNamesWhatItLeft)
{
    const struct {
        const char *step;
        bool hadDatabase;
        const char *unitsAfter; // empty: no database file
    } cases[] = {
        {"copy-started", true, "现在的单位"},   {"copy-flushed", true, "现在的单位"},
        {"copy-made", true, "现在的单位"},
        {"kept-made", true, "现在的单位"},      {"kept-named", true, "现在的单位"},
        {"journals-removed", true, "现在的单位"}, {"renamed", true, "备份里的单位"},
        {"copy-made", false, ""},              {"journals-removed", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.hadDatabase ? "" : " without a database"));
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(m_dir.path()).filePath(name));
        if (c.hadDatabase)
            makeOldDatabase();
        restoreEndingAfter(c.step);
        if (*c.unitsAfter) {
            EXPECT_EQ(unitsOfFile(m_file), QString::fromUtf8(c.unitsAfter));
            EXPECT_NO_THROW(checkDatabaseCopy(m_file));
        } else {
            EXPECT_FALSE(QFileInfo::exists(m_file));
        }
        const QStringList left = restoreLeftovers(m_file);
        if (std::strcmp(c.step, "renamed") == 0) {
            EXPECT_EQ(modeOf(m_file), mode_t(0600));
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            EXPECT_EQ(startUp(), QString());
            continue;
        }
        ASSERT_FALSE(left.isEmpty());
        for (const QString &f : left)
            EXPECT_EQ(modeOf(f), mode_t(0600)) << f.toStdString();
        // Start-up and tas-setup name every file left and how to go on; tas-setup makes
        // no empty database beside them.
        for (const QString &message : {startUp(), setup()}) {
            for (const QString &f : left)
                EXPECT_TRUE(message.contains(QDir::toNativeSeparators(f))) << message.toStdString();
            EXPECT_TRUE(message.contains(c.hadDatabase ? "仍是恢复前的数据库" : "恢复前没有数据库文件")) << message.toStdString();
            EXPECT_TRUE(message.contains("要完成恢复，请再运行 tas-restore")) << message.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(m_file), c.hadDatabase);
        // Running the restore again completes it and clears what the first one left.
        const QString kept = restoreDatabaseFileFromCopy(m_file, m_copy);
        EXPECT_EQ(unitsOfFile(m_file), "备份里的单位");
        EXPECT_EQ(kept.isEmpty(), !c.hadDatabase);
        if (c.hadDatabase) {
            EXPECT_EQ(unitsOfFile(kept), "现在的单位");
        }
        EXPECT_EQ(restoreLeftovers(m_file), QStringList());
        EXPECT_EQ(startUp(), QString());
    }
}

// The replaced database's journals are gone before the checked file takes its name: one
// that cannot be removed (here a folder of a journal's name beside no database file)
// refuses the restore, and no database file appears beside it.
TEST_F(RestoreCutShort, AJournalThatCannotBeRemovedRefusesTheRestoreBeforeTheRename)
{
    ASSERT_TRUE(QDir().mkpath(m_file + "-journal/held"));
    try {
        restoreDatabaseFileFromCopy(m_file, m_copy);
        ADD_FAILURE() << "restored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法删除数据库的日志文件 %1。").arg(QDir::toNativeSeparators(m_file + "-journal")));
    }
    EXPECT_FALSE(QFileInfo::exists(m_file));
    EXPECT_EQ(restoreLeftovers(m_file), QStringList());
}

// The files a restore of an earlier release left when it was cut short between its two
// renames: no database file, the copy under its temporary name, the replaced file kept.
TEST_F(RestoreCutShort, NamesTheKeptFileWhenTheDatabaseFileIsGone)
{
    const QString temp = QDir(m_dir.path()).filePath(".DB.sqlite.1f2e.restore");
    const QString kept = QDir(m_dir.path()).filePath("DB.before-restore-20261201-101010.sqlite");
    ASSERT_TRUE(QFile::copy(m_copy, temp));
    makeOldDatabase();
    ASSERT_TRUE(QFile::rename(m_file, kept));
    const QString message = startUp();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(temp))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("要撤销这次恢复，请用 %1 运行 tas-restore").arg(QDir::toNativeSeparators(kept))))
        << message.toStdString();
    EXPECT_EQ(setup(), message);
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

} // namespace
} // namespace tas
