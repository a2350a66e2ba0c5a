/*
 * Resolves the program folder and paths under it, tests for ordinary visible files, and appends
 * entries to the failure log there. The folder comes from the override set by setProgramFolder,
 * else TAS_HOME, else the executable's folder, else the working folder. programPath and
 * appendToErrorLog both go through programFolder.
 */
#include "core/files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tas {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray native = QFile::encodeName(path);
    struct stat st;
    // stat follows symbolic links, so a link to an ordinary file counts; a missing path or any
    // stat failure gives false.
    if (::stat(native.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false;
    return !QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
}

static QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    QByteArray env = qgetenv("TAS_HOME");
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString &folder)
{
    // A relative folder is made absolute against the working folder at the time of this call; the
    // empty text clears the override.
    folderOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString programPath(const QString &relative)
{
    return QDir(programFolder()).filePath(relative);
}

void restrictNewFilesToOwner()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool appendToErrorLog(const QString &what, const QString &details)
{
    return appendToErrorLogIn(programFolder(), what, details);
}

bool appendToErrorLogIn(const QString &folder, const QString &what, const QString &details)
{
    QFile log(QDir(folder).filePath(QString::fromLatin1(kErrorLogFile)));
    // This is checked before open, which creates the file, so only a new log gets its permissions
    // narrowed.
    const bool created = !log.exists();
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Statements and driver texts may name identity numbers and wages.
    if (created)
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString entry = QStringLiteral("[%1] %2\n%3\n\n")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate), what, details);
    const QByteArray bytes = entry.toUtf8();
    return log.write(bytes) == bytes.size() && log.flush();
}

} // namespace tas
