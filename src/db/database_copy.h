#pragma once
// Copies of the whole main database as single SQLite files, and bringing one back.
// Local mode copies the database file through SQLite's online backup on a second
// connection; network mode copies the server's tables, page by page, into an SQLite
// file of the same schema. Either copy can be restored in either mode.
#include <QSqlDatabase>
#include <QString>

namespace tas {

// File name extension of every copy.
inline constexpr const char *kCopyExtension = "sqlite";

// Writes a copy of the database on the connection into folder (created when
// missing) as "<stem>.sqlite", or "<stem>-2.sqlite" and so on when that name is
// taken: an existing file is never replaced. The copy is written under a temporary
// name and renamed when complete. Returns the path. Throws DbError; a copy that failed
// for a full disk or a folder that may not be written (SQLite's result codes, the
// system's error numbers) carries that cause and says so in the user's words.
//
// On PostgreSQL the caller's transaction (if any) is the snapshot read: inside a
// repeatable-read transaction the copy is consistent; without one it opens its own.
QString writeDatabaseCopy(const QSqlDatabase &db, const QString &folder, const QString &stem);

// Replaces every row of the database on the connection by the rows of the copy, in
// one go: SQLite through the online backup, PostgreSQL table by table in one
// transaction with the identity sequences reset. A file that is no copy of this
// program's database is refused first (checkDatabaseCopy). Throws DbError.
void restoreDatabaseCopy(const QSqlDatabase &db, const QString &copyPath);

} // namespace tas
