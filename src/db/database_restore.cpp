#include "db/database_restore.h"

#include "db/database_copy.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace tas {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Whether the two paths name the same file (also through links).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes the file's data through to the disk.
void flushToDisk(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw DbError(QStringLiteral("无法写入 %1").arg(shown(path)));
}

QString restoreStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

CopyCheck checkDatabaseCopy(const QString &copyPath)
{
    const QFileInfo info(copyPath);
    const QString file = shown(copyPath);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("找不到备份文件 %1。").arg(file));
    if (!info.isReadable())
        throw DbError(QStringLiteral("无法读取备份文件 %1：没有读取该文件的权限。").arg(file));
    if (info.size() == 0)
        throw DbError(QStringLiteral("备份文件 %1 是空文件（0 字节），不是本程序的数据库备份。").arg(file));
    const schema::Definition &def = schema::mainSchema();
    const QString damaged = QStringLiteral("备份文件 %1 不是数据库文件，或者已经损坏。").arg(file);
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
            for (const schema::Table &t : def.tables) {
                if (t.sinceVersion <= c.version && !schema::relationExists(copy, t.name)) {
                    refused = QStringLiteral("备份文件 %1 缺少本程序的数据表 %2，不是完整的本程序数据库备份。").arg(file, t.name);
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

QString restoreDatabaseFileFromCopy(const QString &databasePath, const QString &copyPath)
{
    checkDatabaseCopy(copyPath);
    const QFileInfo target(databasePath);
    if (sameFile(copyPath, databasePath))
        throw DbError(QStringLiteral("备份文件 %1 就是要被替换的数据库文件本身，不能用它恢复自己。").arg(shown(copyPath)));
    QDir dir = target.absoluteDir();
    const QString temp = dir.filePath(QStringLiteral(".%1.%2.restore")
                                          .arg(target.fileName())
                                          .arg(QRandomGenerator::global()->generate64(), 0, 16));
    // The copy arrives under a temporary name beside the database, complete and on the
    // disk, before anything is renamed.
    if (!QFile::copy(copyPath, temp)) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法在 %1 中写入恢复用的文件（磁盘已满或文件夹不可写）。").arg(shown(dir.path())));
    }
    try {
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        if (!QFile::setPermissions(temp, target.exists() ? QFile::permissions(databasePath) : owner))
            throw DbError(QStringLiteral("无法写入 %1").arg(shown(temp)));
        flushToDisk(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // A journal of a writer that crashed (and the write-ahead log with its index) belongs
    // to the file it was written for: left beside the new file, SQLite would play it
    // back into the restored database. They move aside with the replaced file.
    QStringList moving;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        if (QFileInfo::exists(databasePath + QLatin1String(suffix)))
            moving << QString::fromLatin1(suffix);
    QString saved;
    QStringList moved;
    const auto moveBack = [&] {
        for (const QString &suffix : moved)
            QFile::rename(saved + suffix, databasePath + suffix);
    };
    if (!moving.isEmpty()) {
        const QString stem = QStringLiteral("%1.before-restore-%2").arg(target.completeBaseName(), restoreStamp());
        for (int n = 1; n < 1000 && saved.isEmpty(); ++n) {
            const QString name = dir.filePath(n == 1 ? stem + QStringLiteral(".sqlite")
                                                     : QStringLiteral("%1-%2.sqlite").arg(stem).arg(n));
            bool free = true;
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                free = free && !QFileInfo::exists(name + QLatin1String(suffix));
            if (free)
                saved = name;
        }
        for (const QString &suffix : moving) {
            if (saved.isEmpty() || !QFile::rename(databasePath + suffix, saved + suffix)) {
                moveBack();
                QFile::remove(temp);
                throw DbError(suffix.isEmpty()
                                  ? QStringLiteral("无法将数据库文件 %1 改名保存，没有恢复。").arg(shown(databasePath))
                                  : QStringLiteral("无法将数据库的日志文件 %1 改名保存，没有恢复。").arg(shown(databasePath + suffix)));
            }
            moved << suffix;
        }
    }
    if (!QFile::rename(temp, databasePath)) {
        moveBack();
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法将备份放到 %1，没有恢复。").arg(shown(databasePath)));
    }
    // Without a database file nothing of it was kept (a leftover journal went aside).
    if (!moving.contains(QString()))
        return QString();
    return saved;
}

QString restoreServerFromCopy(const QSqlDatabase &db, const QString &copyPath, const QString &keepFolder)
{
    const CopyCheck copy = checkDatabaseCopy(copyPath);
    const int others = dialectOf(db).otherSessions(db);
    if (others > 0)
        throw DbError(QStringLiteral("还有 %1 个其他连接正在使用该数据库（其他工作站的程序）。\n请先让所有工作站退出程序，再恢复。").arg(others));
    // A copy of an older release gets this release's tables and columns first, in a
    // temporary file: the copy itself stays as it is.
    QTemporaryDir work;
    QString source = copyPath;
    if (copy.version < schema::mainSchema().latestVersion()) {
        source = work.filePath(QStringLiteral("copy.sqlite"));
        if (!work.isValid() || !QFile::copy(copyPath, source)
            || !QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner)
            || !withSqliteFile(source, SqliteFileOpen::Existing, [](const QSqlDatabase &file) { schema::createOrUpgrade(file); }))
            throw DbError(QStringLiteral("无法在临时文件夹中升级备份 %1。").arg(shown(copyPath)));
    }
    const QString saved = writeDatabaseCopy(db, keepFolder, QStringLiteral("before-restore-") + restoreStamp());
    restoreDatabaseCopy(db, source);
    return saved;
}

} // namespace tas
