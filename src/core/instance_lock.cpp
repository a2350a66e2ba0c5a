/*
 * Holds one process-wide lock file per program folder and reports who holds it.
 * acquireInstanceLock keeps at most one QLockFile in a function-local static, and releases the old
 * one before switching folders. instanceLockHolder reads the owner recorded in the file, and
 * folderInUseMessage builds the refusal text from it.
 */
#include "core/instance_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <memory>

namespace tas {

namespace {

struct InstanceLock {
    QString path;
    std::unique_ptr<QLockFile> lock;
};

InstanceLock &instanceLock()
{
    static InstanceLock l;
    return l;
}

QString lockPath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kInstanceLockFile));
}

} // namespace

InstanceLockOutcome acquireInstanceLock(const QString &folder, QString *why)
{
    InstanceLock &l = instanceLock();
    const QString path = lockPath(folder);
    // Asking again for the same folder while already holding it succeeds without taking the lock
    // again.
    if (l.lock && l.path == path)
        return InstanceLockOutcome::Held;
    // Any lock on another folder is released before the new one is tried, so a failed attempt
    // leaves no lock held.
    l.lock.reset();
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run, however long it lasts.
    lock->setStaleLockTime(0);
    // With a zero timeout, a lock held by another process fails at once instead of waiting.
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return InstanceLockOutcome::AlreadyRunning;
        if (why) {
            const QString shown = QDir::toNativeSeparators(path);
            if (!QFileInfo(folder).isDir())
                *why = QStringLiteral("无法建立锁文件 %1：程序文件夹 %2 不存在。\n请检查 TAS_HOME 或运行 tas-setup 建立程序文件夹。")
                           .arg(shown, QDir::toNativeSeparators(folder));
            else if (lock->error() == QLockFile::PermissionError)
                *why = QStringLiteral("无法建立锁文件 %1：没有在程序文件夹中写文件的权限。\n请以程序文件夹的所有者运行程序，或让当前用户对该文件夹有写权限。")
                           .arg(shown);
            else
                *why = QStringLiteral("无法建立锁文件 %1（磁盘已满或文件夹不可写）。\n请腾出磁盘空间并检查程序文件夹的权限。").arg(shown);
        }
        return InstanceLockOutcome::CannotCreate;
    }
    l.path = path;
    l.lock = std::move(lock);
    return InstanceLockOutcome::Held;
}

void releaseInstanceLock()
{
    instanceLock().lock.reset();
    instanceLock().path.clear();
}

QString instanceLockHolder(const QString &folder)
{
    qint64 pid = 0;
    QString host, app;
    // The owner is read without taking the lock; an absent or unreadable file gives the empty
    // text.
    if (!QLockFile(lockPath(folder)).getLockInfo(&pid, &host, &app))
        return QString();
    // The lock file names the holder's executable: "tas" is the program.
    const QString who = app == QLatin1String("tas") || app.isEmpty() ? QStringLiteral("程序") : app;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return QStringLiteral("%1（计算机 %2 上的进程 %3）").arg(who, host).arg(pid);
    return QStringLiteral("%1（进程 %2）").arg(who).arg(pid);
}

QString folderInUseMessage(const QString &folder, const QString &verb)
{
    QString holder = instanceLockHolder(folder);
    // An empty holder is treated as the program, so the advice is to quit it rather than wait for
    // it.
    const bool program = holder.isEmpty() || holder.startsWith(QStringLiteral("程序"));
    if (holder.isEmpty())
        holder = QStringLiteral("程序");
    return QStringLiteral("%1正在文件夹 %2 上运行（锁文件 %3 被占用）。\n请先%4，再%5。")
        .arg(holder, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(lockPath(folder)),
             program ? QStringLiteral("退出程序") : QStringLiteral("等它结束"), verb);
}

} // namespace tas
