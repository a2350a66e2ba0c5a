// The commands beside the program: each answers --help with its usage and refuses an
// option it does not know; tas-generate's folder and database are the owner's only;
// tas-restore explains in Chinese, once, why it changes nothing.
#include "core/files.h"
#include "db/db.h"
#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Result of one tool run: exit stays -1 when the tool crashed, was killed or never finished, and
// standard output and standard error are kept apart so a test can check which stream a message
// went to.
struct ToolRun {
    int exit = -1;
    QString out, err;
};

// Starts the tool from the folder named by TAS_STAGE_DIR in the given working folder and waits up
// to 60 seconds for it to end.
ToolRun runTool(const QString &tool, const QStringList &args, const QString &workingFolder)
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(qEnvironmentVariable("TAS_STAGE_DIR") + QLatin1Char('/') + tool, args);
    ToolRun r;
    // waitForFinished also returns false when the process could not be started, so a tool that is
    // missing or not executable ends up here too, with exit -1 and this note instead of its
    // output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // After the kill, waits once more (Qt's default wait) so the process has ended before the
        // QProcess object is destroyed.
        p.waitForFinished();
        r.err = QStringLiteral("still running after 60 s");
        return r;
    }
    // A crash is mapped to -1, so it never counts as a clean exit 0.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each tool gets its own empty working folder, so any file or folder it creates there while
// handling either option shows up in the final check.
TEST(Tools, AnswerHelpAndRefuseUnknownOptions)
{
    // All four commands beside the program go through the same two checks: --help must succeed and
    // print a usage text on standard output, and an unknown option must fail and name that option
    // on standard error.
    for (const char *tool : {"tas-setup", "tas-generate", "tas-restore", "tas-screenshots"}) {
        SCOPED_TRACE(tool);
        QTemporaryDir cwd;
        const ToolRun help = runTool(QString::fromLatin1(tool), {"--help"}, cwd.path());
        EXPECT_EQ(help.exit, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("usage"), Qt::CaseInsensitive)) << help.out.toStdString();
        const ToolRun unknown = runTool(QString::fromLatin1(tool), {"--no-such-option"}, cwd.path());
        EXPECT_NE(unknown.exit, 0);
        EXPECT_TRUE(unknown.err.contains(QStringLiteral("no-such-option"))) << unknown.err.toStdString();
        // Neither was taken for a folder to write into.
        EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

// The umask of 022 is inherited by the child process and would normally give new folders mode 0755
// and new files 0644. The expected 0700 and 0600 therefore show that tas-generate narrows the
// modes itself. The folder "new" does not exist before the run.
TEST(Tools, GenerateMakesTheFolderAndDatabaseTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("new"));
    // ::umask returns the previous mask; it is put back right after the run so later tests keep
    // their usual mask.
    const mode_t before = ::umask(022);
    const ToolRun r = runTool(QStringLiteral("tas-generate"), {"--units", "1", "--employees", "2", "--folder", folder}, dir.path());
    ::umask(before);
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &s), 0);
    // Masking with 0777 drops the file-type bits and keeps only the permission bits.
    EXPECT_EQ(s.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(tas::kMainDatabaseFile))).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

// Every case must fail with its own message and leave the folder as it was: the existing database
// file byte for byte, and no files besides the two written here.
TEST(Tools, RestoreSaysInChineseWhyItChangesNothing)
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QString::fromLatin1(tas::kMainDatabaseFile));
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database, but the file in place");
    }
    const QString damaged = QDir(dir.path()).filePath(QStringLiteral("damaged.sqlite"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' are long enough to look like a file of pages but carry no database
        // header.
        f.write(QByteArray(8192, 'x'));
    }
    // A good copy, refused in a folder without a database file because the journal
    // beside where it would go (here a folder) cannot be removed.
    QTemporaryDir other;
    const QString good = QDir(other.path()).filePath(QStringLiteral("good.sqlite"));
    // A real database with the main schema, so this copy gets past the checks on the copy itself
    // and is refused only at the journal step.
    ASSERT_TRUE(tas::withSqliteFile(good, tas::SqliteFileOpen::Create, [](const QSqlDatabase &f) { tas::schema::createOrUpgrade(f); }));
    // The file "held" inside makes the journal path a folder that is not empty, so even removing
    // it as an empty folder would fail.
    ASSERT_TRUE(QDir().mkpath(QDir(other.path()).filePath(QStringLiteral("DB.sqlite-journal/held"))));
    struct Case {
        const char *name;
        QStringList args;
        QString said;
    };
    const Case cases[] = {
        {"no copy named", {"--folder", dir.path(), "--yes"}, QStringLiteral("请指定")},
        {"a missing copy", {"--folder", dir.path(), "--yes", dir.path() + "/none.sqlite"}, QStringLiteral("找不到备份文件")},
        {"a damaged copy", {"--folder", dir.path(), "--yes", damaged}, QStringLiteral("不是数据库文件")},
        {"a journal in the way", {"--folder", other.path(), "--yes", good}, QStringLiteral("无法删除数据库的日志文件")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runTool(QStringLiteral("tas-restore"), c.args, dir.path());
        EXPECT_NE(r.exit, 0);
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        // Said once, whatever refused it.
        EXPECT_LE(r.err.count(QStringLiteral("没有恢复")), 1) << r.err.toStdString();
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("not a database, but the file in place"));
        // The only two files allowed are the database file and damaged.sqlite. A journal, a
        // temporary copy or any other file left behind by the tool, hidden or not, would raise the
        // count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

} // namespace
