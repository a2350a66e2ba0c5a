#pragma once
// The lock of a program folder (tas.lock): the program holds it while it runs, and the
// commands that change the folder's database (tas-restore, tas-generate) hold it while
// they work, so that none of them changes a database another one has open.
#include <QString>

namespace tas {

inline constexpr const char *kInstanceLockFile = "tas.lock";

// Takes the lock of the folder for the rest of the run (or until released).
// AlreadyRunning when another running process holds it; CannotCreate when the lock
// file cannot be made at all, with the reason in *why.
enum class InstanceLockOutcome { Held, AlreadyRunning, CannotCreate };
InstanceLockOutcome acquireInstanceLock(const QString &folder, QString *why = nullptr);
void releaseInstanceLock();

// Who holds the lock of the folder, as its file says: "程序" (the program) or the
// name of the command's executable (tas-restore, tas-generate), with its process
// number, and the computer's name when it runs on another one; empty when the file
// names nobody.
QString instanceLockHolder(const QString &folder);

// The refusal of a command while the lock of the folder is held by another process: it
// names the holder, the folder and the lock file, and says what to do before the work
// (verb: "恢复", "生成"). The caller adds what it did not do.
QString folderInUseMessage(const QString &folder, const QString &verb);

} // namespace tas
