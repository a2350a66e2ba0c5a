// Preparing a program folder: a first run builds everything, a second run keeps the
// rows, users, settings and edited templates; the main database part on both engines.
#include "damaged_file.h"
#include "limited_login.h"
#include "test_database.h"

#include "reference/seed.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "core/files.h"
#include "shell/setup.h"
#include "shell/users.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <optional>
#include <sys/stat.h>

namespace tas::test {
namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void prepareMain(const QSqlDatabase &db)
{
    schema::createOrUpgrade(db);
    reference::seedInstallation(db);
}

int csbRows(const QSqlDatabase &db, const QString &code)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM CSB WHERE cs = ?"), {code}).toInt();
}

class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qunsetenv(shell::users::kPasswordVariable);
        shell::users::setHashCost(shell::users::HashCost::Minimum);
        m_folder = QDir(m_dir.path()).filePath(QStringLiteral("prog"));
        m_source = QDir(m_dir.path()).filePath(QStringLiteral("stage"));
        writeFile(m_source + QStringLiteral("/print/grbxx.xlsx"), "template");
        writeFile(m_source + QStringLiteral("/print/notes.txt"), "not a template");
        writeFile(m_source + QStringLiteral("/help/index.html"), "<p>help</p>");
    }
    void TearDown() override { setProgramFolder(QString()); }

    shell::setup::Options options(const char *systemPassword)
    {
        shell::setup::Options o;
        o.folder = m_folder;
        o.sourceFolder = m_source;
        o.prepareDatabase = prepareMain;
        o.systemPassword = [this, systemPassword](QString *) {
            ++m_asked;
            return QString::fromUtf8(systemPassword);
        };
        return o;
    }
    bool run(const shell::setup::Options &o)
    {
        QString out;
        QTextStream s(&out);
        m_error.clear();
        return shell::setup::run(o, s, &m_error);
    }
    QString path(const char *relative) const { return QDir(m_folder).filePath(QString::fromUtf8(relative)); }

    QTemporaryDir m_dir;
    QString m_folder, m_source, m_error;
    int m_asked = 0;
};

TEST_F(SetupTest, FirstRunBuildsTheFolderAndSecondRunKeepsEverything)
{
    ASSERT_TRUE(run(options(" Root-pw "))) << m_error.toStdString();
    EXPECT_EQ(m_asked, 1);
    for (const char *sub : {"print", "help", "data", "社会保险报表打印"})
        EXPECT_TRUE(QFileInfo(path(sub)).isDir()) << sub;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path("tas.conf")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    shell::users::UserList list = shell::users::loadUsers(m_folder);
    EXPECT_EQ(list.names(), QStringList({"SYSTEM"}));
    EXPECT_TRUE(list.verify(0, "Root-pw"));
    EXPECT_EQ(readFile(path("print/grbxx.xlsx")), QByteArray("template"));
    EXPECT_FALSE(QFileInfo::exists(path("print/notes.txt")));
    EXPECT_EQ(readFile(path("help/index.html")), QByteArray("<p>help</p>"));

    // What an installation changes after the first run.
    {
        QString err;
        QSqlDatabase db = openSqlite(QStringLiteral("setup_check"), path("DB.sqlite"), false, &err);
        ASSERT_TRUE(db.isValid()) << err.toStdString();
        EXPECT_EQ(schema::storedVersion(db), schema::mainSchema().version);
        exec(db, QStringLiteral("INSERT INTO CSB (cs, sm, Val) VALUES (?, ?, ?)"), {"zz", "kept", "1"});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup_check"));
    shell::users::addUser(m_folder, "SYSTEM", "bob", "b");
    writeFile(path("print/grbxx.xlsx"), "edited by the user");
    const QByteArray conf = readFile(path("tas.conf"));

    ASSERT_TRUE(run(options("never asked"))) << m_error.toStdString();
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(readFile(path("tas.conf")), conf);
    list = shell::users::loadUsers(m_folder);
    EXPECT_EQ(list.names(), QStringList({"SYSTEM", "bob"}));
    EXPECT_TRUE(list.verify(0, "Root-pw"));
    EXPECT_EQ(readFile(path("print/grbxx.xlsx")), QByteArray("edited by the user"));
    {
        QString err;
        QSqlDatabase db = openSqlite(QStringLiteral("setup_check"), path("DB.sqlite"), false, &err);
        EXPECT_EQ(csbRows(db, "zz"), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup_check"));
}

TEST_F(SetupTest, RefusesWhatWouldLoseUsersOrExposeThePassword)
{
    // No administrator password: no users database, and a later run finishes the job.
    EXPECT_FALSE(run(options("   ")));
    EXPECT_TRUE(m_error.contains(QStringLiteral("SYSTEM"))) << m_error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("tas.users")));
    shell::setup::Options o = options("");
    o.systemPassword = [](QString *error) {
        *error = QStringLiteral("二次输入的口令不一致。");
        return QString();
    };
    EXPECT_FALSE(run(o));
    EXPECT_EQ(m_error, QStringLiteral("二次输入的口令不一致。"));
    ASSERT_TRUE(run(options("pw"))) << m_error.toStdString();

    // A settings file others can read is refused, not used.
    ::chmod(QFile::encodeName(path("tas.conf")).constData(), 0644);
    EXPECT_FALSE(run(options("pw")));
    EXPECT_TRUE(m_error.contains(QStringLiteral("chmod 600"))) << m_error.toStdString();
    ::chmod(QFile::encodeName(path("tas.conf")).constData(), 0600);

    // Without its password the users database is left alone: no new password is made.
    QFile::rename(path("tas.conf"), path("tas.conf.saved"));
    const QByteArray before = readFile(path("tas.users"));
    EXPECT_FALSE(run(options("pw")));
    EXPECT_TRUE(m_error.contains(QStringLiteral("tas.conf"))) << m_error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("tas.conf")));
    EXPECT_EQ(readFile(path("tas.users")), before);

    // The environment's password is used as it is: no settings file is written.
    QTemporaryDir other;
    qputenv(shell::users::kPasswordVariable, "from-the-environment");
    o = options("pw");
    o.folder = other.path();
    EXPECT_TRUE(run(o)) << m_error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(other.path()).filePath("tas.conf")));
    EXPECT_EQ(shell::users::loadUsers(other.path()).names(), QStringList({"SYSTEM"}));
    qunsetenv(shell::users::kPasswordVariable);
}

TEST(SetupCommand, PreparesAFolderFromAScriptTwice)
{
    // The staged program folder of the build: given by the environment, else beside
    // the folder of the test executables.
    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
    const QString command = QDir(stage).filePath(QStringLiteral("tas-setup"));
    if (!QFileInfo(command).isExecutable())
        GTEST_SKIP() << "tas-setup is not built at " << command.toStdString();
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("prog"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(shell::users::kPasswordVariable));
    env.remove(QStringLiteral("TAS_HOME"));
    auto runSetup = [&](const QStringList &args, const QByteArray &input, QString *output) {
        QProcess p;
        p.setProcessEnvironment(env);
        // Started as from a shell that lets everyone read new files.
        p.setChildProcessModifier([] { ::umask(022); });
        p.start(command, QStringList({QStringLiteral("--folder"), folder}) + args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString output;
    EXPECT_EQ(runSetup({QStringLiteral("--system-password-file"), dir.path() + QStringLiteral("/missing")}, {}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("tas-setup:"))) << output.toStdString();
    ASSERT_EQ(runSetup({QStringLiteral("--system-password-stdin")}, "s3cret\n", &output), 0) << output.toStdString();
    ASSERT_EQ(runSetup({}, {}, &output), 0) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("DB.sqlite"))));
    shell::users::UserList list = shell::users::loadUsers(folder);
    EXPECT_EQ(list.names(), QStringList({"SYSTEM"}));
    EXPECT_TRUE(list.verify(0, "s3cret"));

    // Everything it made is its owner's only: folders, databases, copied templates.
    QStringList made{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        made << it.next();
    EXPECT_GT(made.size(), 5);
    for (const QString &path : made) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & 077, 0u) << path.toStdString();
    }
}

// A setup of the folder on the test's database, as the program's connection.
shell::setup::Options setupOnTheTestDatabase(const QString &folder)
{
    qunsetenv(shell::users::kPasswordVariable);
    shell::users::setHashCost(shell::users::HashCost::Minimum);
    shell::setup::Options o;
    o.folder = folder;
    o.prepareDatabase = prepareMain;
    o.openDatabase = [](QString *) { return g_conn(); };
    o.systemPassword = [](QString *) { return QStringLiteral("pw"); };
    return o;
}

// The main database part on either engine: created or upgraded, seeded, and a second
// run keeps the rows.
class SetupDatabase : public DbTest {};

TEST_P(SetupDatabase, SecondRunKeepsTheRows)
{
    const shell::setup::Options o = setupOnTheTestDatabase(folder());
    QString out, error;
    QTextStream s(&out);
    ASSERT_TRUE(shell::setup::run(o, s, &error)) << error.toStdString();
    exec(db(), QStringLiteral("INSERT INTO CSB (cs, sm, Val) VALUES (?, ?, ?)"), {"zz", "kept", "1"});
    const int before = scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CSB")).toInt();
    ASSERT_TRUE(shell::setup::run(o, s, &error)) << error.toStdString();
    EXPECT_EQ(csbRows(db(), "zz"), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CSB")).toInt(), before);
    EXPECT_EQ(schema::storedVersion(db()), schema::mainSchema().version);
    EXPECT_TRUE(db().isOpen());
}

TAS_BOTH_ENGINES(SetupDatabase);

// A database the program may not write is named with what to do, in Chinese, and the
// driver's text and the statement go to the folder's log: a read-only SQLite file, a
// data source whose login may only read. Set up already, the check refuses it before
// any statement; of an older release, the upgrade's first write fails.
TEST_P(SetupDatabase, NamesADatabaseItMayNotWrite)
{
    struct Case {
        const char *name;
        bool older;
        bool logged;
    };
    const Case cases[] = {{"set up", false, false}, {"older release", true, true}};
    const int version = schema::mainSchema().version;
    const QString log = QDir(folder()).filePath(QString::fromLatin1(kErrorLogFile));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        exec(db(), QStringLiteral("UPDATE schema_version SET version = ?"), {c.older ? version - 1 : version});
        std::optional<LimitedLogin> login;
        shell::setup::Options o = setupOnTheTestDatabase(folder());
        if (engine() == Engine::SQLite) {
            setReadOnly(db(), true);
        } else {
            login.emplace(db(), QStringList{QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %2 TO %1")});
            o.openDatabase = [&login](QString *) { return login->db(); };
        }
        QString out, error;
        QTextStream s(&out);
        EXPECT_FALSE(shell::setup::run(o, s, &error));
        login.reset();
        setReadOnly(db(), false);
        EXPECT_TRUE(error.contains(QStringLiteral("权限"))) << error.toStdString();
        EXPECT_TRUE(error.contains(engine() == Engine::SQLite ? QStringLiteral("只读") : QStringLiteral("登录用户")))
            << error.toStdString();
        // Neither SQL nor the driver's English reaches the user.
        for (const char *word : {"SQLSTATE", "ERROR", "permission", "readonly", "CREATE", "UPDATE", "INSERT", "["})
            EXPECT_FALSE(error.contains(QLatin1String(word))) << error.toStdString();
        const QString logged = QFileInfo::exists(log) ? QString::fromUtf8(readFile(log)) : QString();
        EXPECT_EQ(logged.contains(QStringLiteral("[")), c.logged) << logged.toStdString();
        EXPECT_EQ(error.contains(QString::fromLatin1(kErrorLogFile)), c.logged) << error.toStdString();
        EXPECT_EQ(schema::storedVersion(db()), c.older ? version - 1 : version);
    }
}

// A database file with a damaged page is not called ready: the damage is named with
// the advice to bring back a copy from data/, and what the check found is logged.
// (The server's pages are not the client's to check: the sound database on both
// engines is the run above.)
TEST(SetupDamagedDatabase, NamesTheDamageAndAdvisesACopy)
{
    TestDatabase t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.why().toStdString();
    const shell::setup::Options o = setupOnTheTestDatabase(t.folder());
    growWithRows(t.db());
    damageMiddlePage(QDir(t.folder()).filePath(QString::fromLatin1(kMainDatabaseFile)));
    QString out, error;
    QTextStream s(&out);
    EXPECT_FALSE(shell::setup::run(o, s, &error));
    EXPECT_FALSE(out.contains(QStringLiteral("已就绪"))) << out.toStdString();
    for (const QString &part : {QStringLiteral("已经损坏"), QStringLiteral("tas-restore"),
                                QDir(t.folder()).filePath(QStringLiteral("data")), QStringLiteral("没有改动该数据库")})
        EXPECT_TRUE(error.contains(part)) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("tas-setup"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(t.folder()).filePath(QString::fromLatin1(kErrorLogFile))).size() > 0);
}

// A database of another program is left as it is: no table is added to it.
class SetupForeignDatabase : public DbTest
{
protected:
    bool withMainSchema() const override { return false; }
};

TEST_P(SetupForeignDatabase, AddsNoTablesToAnotherProgramsDatabase)
{
    exec(db(), QStringLiteral("CREATE TABLE accounts (id integer, name text)"));
    const shell::setup::Options o = setupOnTheTestDatabase(folder());
    QString out, error;
    QTextStream s(&out);
    EXPECT_FALSE(shell::setup::run(o, s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是本程序的数据库"))) << error.toStdString();
    EXPECT_EQ(dialectOf(db()).relationCount(db()), 1);
}

TAS_BOTH_ENGINES(SetupForeignDatabase);

} // namespace
} // namespace tas::test
