#include "shell/setup.h"

#include "db/database_check.h"
#include "db/database_restore.h"
#include "db/db.h"
#include "core/files.h"
#include "shell/users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tas::shell::setup {

namespace {

const QString kConnection = QStringLiteral("tas_setup");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Logs the technical text in the folder's log of failures; the sentence that says
// where, or nothing when the log cannot be written.
QString logNote(const QString &folder, const QString &what, const QString &technical)
{
    if (!appendToErrorLogIn(folder, what, technical))
        return QString();
    return QStringLiteral("\n详细情况已记入日志文件 %1。").arg(shown(QDir(folder).filePath(QString::fromLatin1(kErrorLogFile))));
}

bool makeFolders(const QString &folder, QTextStream &out, QString *error)
{
    for (const char *sub : {"", kPrintFolder, kHelpFolder, kDataFolder, kReportFolder}) {
        const QString path = QDir(folder).filePath(QString::fromUtf8(sub));
        if (QFileInfo(path).isDir())
            continue;
        if (!QDir().mkpath(path)) {
            *error = QStringLiteral("无法建立文件夹 %1。").arg(shown(path));
            return false;
        }
        out << QStringLiteral("已建立文件夹 %1\n").arg(shown(path));
    }
    return true;
}

bool prepareMainDatabase(const Options &o, QTextStream &out, QString *error)
{
    QString why;
    bool ok = false;
    {
        QSqlDatabase db;
        QString where;
        if (o.openDatabase) {
            db = o.openDatabase(&why);
            where = db.databaseName();
        } else if (o.network) {
            where = QStringLiteral("数据源 %1").arg(buildDsn());
            db = openOdbc(kConnection, buildDsn(), &why);
        } else {
            const QString path = QDir(o.folder).filePath(QString::fromLatin1(kMainDatabaseFile));
            where = shown(path);
            // Never an empty database beside what a restore cut short left.
            const QString cutShort = interruptedRestoreMessage(path);
            if (!cutShort.isEmpty()) {
                *error = cutShort;
                return false;
            }
            db = openSqlite(kConnection, path, true, &why);
        }
        if (!db.isValid() || !db.isOpen()) {
            *error = QStringLiteral("无法打开主数据库 %1：%2").arg(where, why);
        } else {
            try {
                // Tables are added only to this program's database or an empty one, and
                // only where the program may write; a damaged database is brought back
                // from a copy, never built upon.
                auto refused = [](DatabaseState s) {
                    return s == DatabaseState::NotOurs || s == DatabaseState::NotADatabase || s == DatabaseState::ReadOnly
                           || s == DatabaseState::Damaged;
                };
                DatabaseCheck check = checkMainDatabase(db, where);
                if (!refused(check.state) && check.state != DatabaseState::Empty)
                    check = checkDatabaseIntegrity(db, where, QDir(o.folder).filePath(QString::fromLatin1(kDataFolder)));
                if (refused(check.state)) {
                    *error = check.message + QStringLiteral("\n没有改动该数据库。");
                    if (!check.details.isEmpty())
                        *error += logNote(o.folder, check.message, check.details);
                } else {
                    o.prepareDatabase(db);
                    out << QStringLiteral("主数据库 %1 已就绪\n").arg(where);
                    ok = true;
                }
            } catch (const DbError &e) {
                // The cause in the user's words; the driver's text and the statement go
                // to the log.
                *error = QStringLiteral("无法建立或升级主数据库 %1：%2").arg(where, e.message());
                if (!dynamic_cast<const DbRefusal *>(&e))
                    *error += logNote(o.folder, e.message(), e.technical());
            }
        }
        if (db.isValid() && db.connectionName() == kConnection)
            db.close();
    }
    if (QSqlDatabase::contains(kConnection))
        QSqlDatabase::removeDatabase(kConnection);
    return ok;
}

bool prepareUsers(const Options &o, QTextStream &out, QString *error)
{
    const QString usersPath = shell::users::usersDatabasePath(o.folder);
    const bool usersExist = QFileInfo::exists(usersPath);
    try {
        if (!shell::users::installationPasswordConfigured(o.folder)) {
            // A new password would lock the existing users out for good.
            if (usersExist) {
                *error = QStringLiteral("用户数据库 %1 已存在，但没有它的安装密码：请恢复设置文件 %2 或设置环境变量 %3。")
                             .arg(shown(usersPath), shown(shell::users::settingsFilePath(o.folder)),
                                  QString::fromLatin1(shell::users::kPasswordVariable));
                return false;
            }
            shell::users::createSettingsFile(o.folder);
            out << QStringLiteral("已建立设置文件 %1（含新生成的安装密码，仅所有者可读）\n")
                       .arg(shown(shell::users::settingsFilePath(o.folder)));
        }
        QByteArray password = shell::users::installationPassword(o.folder);
        // The password is needed only to open or create the file.
        struct Wipe {
            QByteArray &b;
            ~Wipe() { b.fill('\0'); }
        } wipe{password};
        if (usersExist) {
            auto db = shell::users::UsersDatabase::open(usersPath, password);
            out << QStringLiteral("用户数据库 %1 已存在，保留其中的 %2 个用户\n").arg(shown(usersPath)).arg(db->rows().size());
            return true;
        }
        QString why;
        const QString system = o.systemPassword ? o.systemPassword(&why) : QString();
        if (system.trimmed().isEmpty()) {
            *error = why.isEmpty() ? QStringLiteral("系统管理员 SYSTEM 的口令不能为空。") : why;
            return false;
        }
        shell::users::UsersDatabase::create(usersPath, password,
                                     {{QString::fromLatin1(shell::users::kAdministrator), shell::users::hashPassword(system)}});
        out << QStringLiteral("已建立用户数据库 %1，含系统管理员 SYSTEM\n").arg(shown(usersPath));
        return true;
    } catch (const shell::users::UsersError &e) {
        *error = e.message();
        return false;
    }
}

// Copies the files of one folder of the source that match the filters into the
// same folder of the program folder; a file already there is never replaced (a user
// may have edited it).
bool installFiles(const Options &o, const char *sub, const QStringList &filters, QTextStream &out, QString *error)
{
    const QDir from(QDir(o.sourceFolder).filePath(QString::fromUtf8(sub)));
    const QDir to(QDir(o.folder).filePath(QString::fromUtf8(sub)));
    int copied = 0, kept = 0;
    for (const QFileInfo &f : from.entryInfoList(filters, QDir::Files, QDir::Name)) {
        const QString target = to.filePath(f.fileName());
        if (QFileInfo::exists(target)) {
            ++kept;
            continue;
        }
        if (!QFile::copy(f.filePath(), target)) {
            *error = QStringLiteral("无法复制 %1 到 %2。").arg(shown(f.filePath()), shown(target));
            return false;
        }
        // A copy keeps the permissions of its source: the program folder is its owner's only.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ++copied;
    }
    out << QStringLiteral("%1：复制 %2 个文件，保留已有的 %3 个\n").arg(shown(to.path())).arg(copied).arg(kept);
    return true;
}

} // namespace

bool run(const Options &o, QTextStream &out, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!makeFolders(o.folder, out, error) || !prepareMainDatabase(o, out, error) || !prepareUsers(o, out, error))
        return false;
    const QString source = QFileInfo(o.sourceFolder).canonicalFilePath();
    if (source.isEmpty() || source == QFileInfo(o.folder).canonicalFilePath())
        return true;
    return installFiles(o, kPrintFolder, {QStringLiteral("*.xlsx")}, out, error)
           && installFiles(o, kHelpFolder, {}, out, error);
}

} // namespace tas::shell::setup
