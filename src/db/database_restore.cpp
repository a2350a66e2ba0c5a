#include "db/database_restore.h"

#include "core/files.h"
#include "db/database_copy.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/restore_work_folder.h"
#include "db/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tas {

namespace {

// The files SQLite keeps beside a database while it writes to it.
constexpr const char *kSidecars[] = {"-journal", "-wal", "-shm"};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::function<void(const char *)> &stepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

void stepDone(const char *step)
{
    if (stepHook())
        stepHook()(step);
}

// Whether the two paths name the same file (also through links).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes the data of a file through to the disk; step is done then.
void flushToDisk(const QString &path, const char *step)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw DbError(QStringLiteral("无法写入 %1").arg(shown(path)));
    stepDone(step);
}

// Creates the empty file, readable and writable by its owner only from the moment it
// exists; an existing file is never taken over.
void createPrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw DbError(fileCause(errno),
                      QStringLiteral("无法在 %1 中写入恢复用的文件（磁盘已满或文件夹不可写）。").arg(shown(QFileInfo(path).absolutePath())),
                      QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("create [%1]").arg(path));
    ::close(fd);
}

// Removes a file and the files SQLite kept beside it.
void removeWithSidecars(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : kSidecars)
        QFile::remove(path + QLatin1String(suffix));
}

QString restoreStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// An SQLite file opened outside QtSql.
struct SqliteFile {
    sqlite3 *h = nullptr;
    SqliteFile() = default;
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
    ~SqliteFile() { sqlite3_close(h); }
    int open(const QString &path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(h, kCommandTimeoutSeconds * 1000);
        return rc;
    }
    QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory"); }
};

DbError sqliteFailure(int rc, const QString &words, const QString &driverText, const QString &what)
{
    const DbCause cause = (rc & 0xff) == SQLITE_FULL ? DbCause::DiskFull : DbCause::Other;
    return DbError(cause, words, driverText, what);
}

// Writes the database at from into the existing empty file to as a reader sees it:
// the content of a write-ahead log is included, and a journal a crashed writer left
// is played back first (fromFlags allowing writes). The result is in the program's
// own journal mode (a rollback journal deleted after each transaction), whatever the
// mode of the source. Throws DbError with words: readWords when the source cannot be
// read, writeWords when the file cannot be written.
void writeAsReaderSees(const QString &from, int fromFlags, const QString &to, const QString &readWords,
                       const QString &writeWords)
{
    {
        SqliteFile src;
        SqliteFile dest;
        int rc = src.open(from, fromFlags);
        if (rc != SQLITE_OK)
            throw sqliteFailure(rc, readWords, src.error(), QStringLiteral("open [%1]").arg(from));
        rc = dest.open(to, SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK)
            throw sqliteFailure(rc, writeWords, dest.error(), QStringLiteral("open [%1]").arg(to));
        sqlite3_backup *b = sqlite3_backup_init(dest.h, "main", src.h, "main");
        if (!b)
            throw sqliteFailure(sqlite3_errcode(dest.h), writeWords, dest.error(), QStringLiteral("backup [%1]").arg(to));
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            // A full disk or a file that may not be written is the written side's;
            // anything else (a damaged source) the read side's.
            const bool writing = (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_READONLY;
            throw sqliteFailure(rc, writing ? writeWords : readWords, dest.error(),
                                QStringLiteral("backup [%1] -> [%2]").arg(from, to));
        }
    }
    // The pages came with the source's header, which marks a source kept in write-ahead
    // log mode: opened again, the file is switched to the program's mode.
    SqliteFile dest;
    QByteArray mode;
    int rc = dest.open(to, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dest.h, "PRAGMA journal_mode = DELETE", [](void *out, int, char **values, char **) {
            *static_cast<QByteArray *>(out) = values[0] ? QByteArray(values[0]) : QByteArray();
            return 0;
        }, &mode, nullptr);
    if (rc != SQLITE_OK || mode != "delete")
        throw sqliteFailure(rc, writeWords, dest.error(), QStringLiteral("PRAGMA journal_mode = DELETE [%1]").arg(to));
}

// Makes the private file temp (which must not exist) the copy to bring back: the copy
// as a reader sees it, in the program's journal mode, upgraded to this release when it
// is of an older one, checked, and on the disk. What the caller brings back is that
// file, exactly as checked. The caller has checked the copy itself (for its words).
// Returns the check of the copy as it was given.
CopyCheck prepareCopy(const QString &copyPath, const QString &temp)
{
    createPrivateFile(temp);
    stepDone("copy-started");
    writeAsReaderSees(copyPath, SQLITE_OPEN_READONLY, temp,
                      QStringLiteral("无法读取备份文件 %1。").arg(shown(copyPath)),
                      QStringLiteral("无法写入恢复用的文件 %1（磁盘已满或文件夹不可写）。").arg(shown(temp)));
    const CopyCheck written = checkDatabaseCopy(temp, copyPath);
    if (written.version < schema::mainSchema().latestVersion()) {
        // A copy of an older release gets this release's tables, columns and stored
        // queries first, as the database of the folder would by tas-setup.
        QString why;
        try {
            if (!withSqliteFile(temp, SqliteFileOpen::Existing, [](const QSqlDatabase &file) { schema::createOrUpgrade(file); },
                                &why))
                throw DbError(why);
        } catch (const DbError &e) {
            throw DbError(e.cause(),
                          QStringLiteral("备份文件 %1 是旧版程序的数据库（版本 %2），无法升级到本程序的版本（%3）：%4")
                              .arg(shown(copyPath))
                              .arg(written.version)
                              .arg(schema::mainSchema().latestVersion())
                              .arg(e.message()),
                          e.driverText(), e.statement());
        }
        checkDatabaseCopy(temp, copyPath);
    }
    flushToDisk(temp, "copy-flushed");
    return written;
}

// The name the replaced database is kept under beside it: "<name>.before-restore-
// <date>-<time>.sqlite", or "...-2.sqlite" and so on when that is taken (with any
// file SQLite would keep beside it).
QString keptName(const QString &databasePath)
{
    const QFileInfo target(databasePath);
    const QString stem = QStringLiteral("%1.before-restore-%2").arg(target.completeBaseName(), restoreStamp());
    for (int n = 1; n < 1000; ++n) {
        const QString name = target.absoluteDir().filePath(
            n == 1 ? stem + QStringLiteral(".sqlite") : QStringLiteral("%1-%2.sqlite").arg(stem).arg(n));
        bool free = !QFileInfo::exists(name);
        for (const char *suffix : kSidecars)
            free = free && !QFileInfo::exists(name + QLatin1String(suffix));
        if (free)
            return name;
    }
    throw DbError(QStringLiteral("无法在 %1 中为恢复前的数据库取名。").arg(shown(target.absolutePath())));
}

// The pattern of the names of a local restore's temporary files beside the database.
QStringList leftoverPatterns(const QString &databasePath)
{
    const QString name = QFileInfo(databasePath).fileName();
    return {QStringLiteral(".%1.*.restore*").arg(name), QStringLiteral(".%1.*.kept*").arg(name)};
}

} // namespace

void setRestoreStepHook(std::function<void(const char *step)> hook)
{
    stepHook() = std::move(hook);
}

CopyCheck checkDatabaseCopy(const QString &copyPath, const QString &shownAs)
{
    const QFileInfo info(copyPath);
    const QString file = shown(shownAs.isEmpty() ? copyPath : shownAs);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("找不到备份文件 %1。").arg(file));
    if (!info.isReadable())
        throw DbError(QStringLiteral("无法读取备份文件 %1：没有读取该文件的权限。").arg(file));
    if (info.size() == 0)
        throw DbError(QStringLiteral("备份文件 %1 是空文件（0 字节），不是本程序的数据库备份。").arg(file));
    const schema::Definition &def = schema::mainSchema();
    const QString damaged = QStringLiteral("备份文件 %1 不是数据库文件，或者已经损坏。").arg(file);
    const QString incomplete = QStringLiteral("，不是完整的本程序数据库备份。");
    CopyCheck c;
    QString refused;
    const bool opened = withSqliteFile(copyPath, SqliteFileOpen::ReadOnly, [&](const QSqlDatabase &copy) {
        try {
            const QString check = scalar(copy, QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok")) {
                refused = QStringLiteral("备份文件 %1 已经损坏（%2）。").arg(file, check);
                return;
            }
            if (dialectOf(copy).relationCount(copy) == 0) {
                refused = QStringLiteral("备份文件 %1 是一个空的数据库，其中没有任何数据表，不是本程序的数据库备份。").arg(file);
                return;
            }
            if (!schema::relationExists(copy, QStringLiteral("schema_version"))) {
                refused = QStringLiteral("备份文件 %1 是其他程序的数据库（其中没有本程序的版本表），不是本程序的数据库备份。").arg(file);
                return;
            }
            c.version = schema::storedVersion(copy);
            if (c.version < 1) {
                refused = QStringLiteral("备份文件 %1 的版本表中没有有效的版本，不是本程序的数据库备份。").arg(file);
                return;
            }
            if (c.version > def.latestVersion()) {
                refused = QStringLiteral("备份文件 %1 的版本（%2）高于本程序的版本（%3），是由新版程序建立的。\n请用新版程序恢复它。")
                              .arg(file)
                              .arg(c.version)
                              .arg(def.latestVersion());
                return;
            }
            // Every table, column and stored query of the copy's version: a copy without
            // one would be brought back, and the program would fail on it later.
            for (const schema::Table &t : def.tables) {
                if (t.sinceVersion > c.version)
                    continue;
                if (!schema::relationExists(copy, t.name)) {
                    refused = QStringLiteral("备份文件 %1 缺少本程序的数据表 %2").arg(file, t.name) + incomplete;
                    return;
                }
                QSet<QString> present;
                for (const QVariantList &row :
                     fetchAll(copy, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name}).rows)
                    present << row.first().toString().toLower();
                QStringList missing;
                for (const schema::Column &col : t.columns)
                    if (col.sinceVersion <= c.version && !present.contains(col.name.toLower()))
                        missing << col.name;
                if (t.surrogateKey && !present.contains(QStringLiteral("rid")))
                    missing << QStringLiteral("rid");
                if (!missing.isEmpty()) {
                    refused = QStringLiteral("备份文件 %1 的数据表 %2 缺少列 %3")
                                  .arg(file, t.name, missing.join(QStringLiteral("、")))
                              + incomplete;
                    return;
                }
            }
            for (const schema::View &v : def.views) {
                if (v.sinceVersion <= c.version && !schema::relationExists(copy, v.name)) {
                    refused = QStringLiteral("备份文件 %1 缺少本程序的视图 %2").arg(file, v.name) + incomplete;
                    return;
                }
            }
        } catch (const DbError &) {
            refused = damaged;
        }
    });
    if (!opened)
        refused = damaged;
    if (!refused.isEmpty())
        throw DbError(refused);
    return c;
}

QString restoreDatabaseFileFromCopy(const QString &databasePath, const QString &copyPath, CopyCheck *checked)
{
    const CopyCheck given = checkDatabaseCopy(copyPath);
    const QFileInfo target(databasePath);
    if (sameFile(copyPath, databasePath))
        throw DbError(QStringLiteral("备份文件 %1 就是要被替换的数据库文件本身，不能用它恢复自己。").arg(shown(copyPath)));
    const QString folder = target.absolutePath();
    const QDir dir(folder);
    // Hidden names of this restore's own, never taken over from an earlier one: what is
    // found under them later was left by a restore cut short.
    QString temp, keptTemp;
    do {
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
        temp = dir.filePath(QStringLiteral(".%1.%2.restore").arg(target.fileName(), tag));
        keptTemp = dir.filePath(QStringLiteral(".%1.%2.kept").arg(target.fileName(), tag));
    } while (QFileInfo::exists(temp) || QFileInfo::exists(keptTemp));
    const bool hadDatabase = target.exists();
    QString kept;
    QStringList movedAside;
    const auto undo = [&] {
        for (const QString &suffix : movedAside)
            QFile::rename(kept + suffix, databasePath + suffix);
        if (!kept.isEmpty())
            QFile::remove(kept);
        removeWithSidecars(temp);
        removeWithSidecars(keptTemp);
    };
    try {
        prepareCopy(copyPath, temp);
        if (checked)
            *checked = given;
        stepDone("copy-made");
        if (hadDatabase) {
            // What the database holds is kept first, as a copy of its own: a journal a
            // crashed writer left is played back into it (as the program would on its
            // next start), so that the kept file is itself a copy that can be restored.
            const QString name = keptName(databasePath);
            createPrivateFile(keptTemp);
            try {
                writeAsReaderSees(databasePath, SQLITE_OPEN_READWRITE, keptTemp,
                                  QStringLiteral("无法读取数据库文件 %1。").arg(shown(databasePath)),
                                  QStringLiteral("无法保存恢复前的数据库（磁盘已满或文件夹不可写）。"));
                flushToDisk(keptTemp, "kept-made");
                if (!QFile::rename(keptTemp, name))
                    throw DbError(QStringLiteral("无法保存恢复前的数据库 %1。").arg(shown(name)));
                kept = name;
            } catch (const DbError &e) {
                if (e.cause() == DbCause::DiskFull)
                    throw;
                // A database SQLite cannot read (a damaged file) is kept as it is, by a
                // second name of the same file, with what SQLite keeps beside it.
                removeWithSidecars(keptTemp);
                if (::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(name).constData()) != 0)
                    throw DbError(QStringLiteral("无法将数据库文件 %1 保存为 %2。").arg(shown(databasePath), shown(name)));
                kept = name;
                for (const char *suffix : kSidecars) {
                    const QString s = QString::fromLatin1(suffix);
                    if (!QFileInfo::exists(databasePath + s))
                        continue;
                    if (!QFile::rename(databasePath + s, kept + s))
                        throw DbError(QStringLiteral("无法将数据库的日志文件 %1 改名保存。").arg(shown(databasePath + s)));
                    movedAside << s;
                }
            }
            stepDone("kept-named");
        }
        // What SQLite kept beside the replaced database belongs to it and is in the kept
        // file now: left beside the new one, it would be played back into it.
        for (const char *suffix : kSidecars) {
            const QString s = databasePath + QLatin1String(suffix);
            if (QFileInfo::exists(s) && !QFile::remove(s))
                throw DbError(QStringLiteral("无法删除数据库的日志文件 %1。").arg(shown(s)));
        }
        stepDone("journals-removed");
        // The leftovers of an earlier restore cut short are done with: this one is about
        // to complete (and, cut short from here on, leaves its own temporary file).
        for (const QString &left : restoreLeftovers(databasePath))
            if (left != temp && !sameFile(left, copyPath))
                QFile::remove(left);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(databasePath).constData()) != 0)
            throw DbError(QStringLiteral("无法将备份放到 %1。").arg(shown(databasePath)));
    } catch (...) {
        undo();
        throw;
    }
    // The new name on the disk too; the restore is done whatever this says.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    stepDone("renamed");
    return kept;
}

QStringList restoreLeftovers(const QString &databasePath)
{
    const QDir dir = QFileInfo(databasePath).absoluteDir();
    QStringList files;
    for (const QString &name : dir.entryList(leftoverPatterns(databasePath), QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString interruptedRestoreMessage(const QString &databasePath)
{
    const QStringList left = restoreLeftovers(databasePath);
    if (left.isEmpty())
        return QString();
    const QFileInfo target(databasePath);
    QStringList lines;
    for (const QString &f : left)
        lines << QStringLiteral("  ") + shown(f);
    QString text = QStringLiteral("程序文件夹 %1 中有一次没有完成的数据库恢复留下的文件：\n%2\n")
                       .arg(shown(target.absolutePath()), lines.join(QLatin1Char('\n')));
    if (target.exists())
        return text + QStringLiteral("数据库文件 %1 仍是恢复前的数据库。\n要完成恢复，请再运行 tas-restore；要放弃这次恢复，删除上面这些文件即可。")
                          .arg(shown(databasePath));
    const QStringList kept = target.absoluteDir().entryList(
        {QStringLiteral("%1.before-restore-*.sqlite").arg(target.completeBaseName())}, QDir::Files, QDir::Name);
    if (kept.isEmpty())
        return text + QStringLiteral("数据库文件 %1 不存在（恢复前没有数据库文件）。\n要完成恢复，请再运行 tas-restore；"
                                     "要放弃这次恢复，删除上面这些文件，再运行 tas-setup 建立新的数据库。")
                          .arg(shown(databasePath));
    const QString last = shown(target.absoluteDir().filePath(kept.last()));
    return text + QStringLiteral("数据库文件 %1 不存在；恢复前的数据保存在 %2 中。\n要完成恢复，请再运行 tas-restore；"
                                 "要撤销这次恢复，请用 %2 运行 tas-restore。")
                      .arg(shown(databasePath), last);
}

QString restoreServerFromCopy(const QSqlDatabase &db, const QString &copyPath, const QString &keepFolder, CopyCheck *checked)
{
    const CopyCheck given = checkDatabaseCopy(copyPath);
    refuseWhileOthersConnected(db, QStringLiteral("恢复"));
    // The copy is brought back from a private temporary file, as checked there.
    const RestoreWorkFolder work;
    const QString source = work.copyPath();
    prepareCopy(copyPath, source);
    if (checked)
        *checked = given;
    const QString saved = writeDatabaseCopy(db, keepFolder, QStringLiteral("before-restore-") + restoreStamp());
    restoreDatabaseCopy(db, source);
    return saved;
}

} // namespace tas
