#pragma once
#include <QString>

namespace tas {

// True when the path names an existing ordinary file: not a folder, not hidden
// (a leading dot, the hidden attribute of this platform), not a device or socket.
// Any failure of the test gives false.
bool FileExists(const QString &path);

// The program folder: the folder named by the environment variable TAS_HOME,
// else the folder of the executable. Everything the program reads or writes
// (databases, print/, help/, data/, the report folder) lies under it.
QString programFolder();
// Tests and the setup command point the program at another folder.
void setProgramFolder(const QString &folder);

// Names of the files and folders in the program folder.
inline constexpr const char *kMainDatabaseFile = "DB.sqlite";
inline constexpr const char *kUsersDatabaseFile = "tas.users";
inline constexpr const char *kPrintFolder = "print";
inline constexpr const char *kHelpFolder = "help";
inline constexpr const char *kDataFolder = "data";
inline constexpr const char *kReportFolder = "社会保险报表打印";
// The environment variable that may hold the installation password of the users
// database; never handed on to another program.
inline constexpr const char *kUsersPasswordVariable = "TAS_USERS_PASSWORD";
// The log of failures: the technical text behind each error message shown.
inline constexpr const char *kErrorLogFile = "tas-errors.log";

// programFolder() joined with the given relative path.
QString programPath(const QString &relative);

// Every file and folder this process creates from now on, and those its children
// (SQLite, LibreOffice, lp) create, is readable and writable by its owner only: the
// databases, backups, reports and logs hold identity numbers and wages.
void restrictNewFilesToOwner();

// Appends an entry with the time, what failed and the technical details to the log
// of failures in the program folder (created readable by its owner only). Returns
// false when the log cannot be written.
bool appendToErrorLog(const QString &what, const QString &details);
// The same, into the log of another program folder (the one tas-setup prepares).
bool appendToErrorLogIn(const QString &folder, const QString &what, const QString &details);

} // namespace tas
