#include "core/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace tas {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray native = QFile::encodeName(path);
    struct stat st;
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
    folderOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString programPath(const QString &relative)
{
    return QDir(programFolder()).filePath(relative);
}

} // namespace tas
