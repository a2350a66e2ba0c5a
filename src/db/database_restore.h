#pragma once
// Bringing a copy of the main database back (the command tas-restore). Only a copy of
// this program's database is accepted; what it replaces is kept first, so that a
// restore can itself be undone.
#include <QSqlDatabase>
#include <QString>

namespace tas {

// What a copy holds, once it is accepted.
struct CopyCheck {
    int version = 0; // the schema version recorded in the copy
};

// Checks that copyPath is a copy of this program's main database: a readable SQLite
// file, not damaged, holding the schema version table and the tables of its version,
// of a version this program can read or upgrade. Throws DbError with a message that
// names the file and says why it is refused.
CopyCheck checkDatabaseCopy(const QString &copyPath);

// Local mode: replaces the database file databasePath by the copy. The copy is checked
// first; the copy and the database must be different files. The current file is
// renamed beside it ("<name>.before-restore-<date>-<time>.sqlite") and never
// deleted, and a journal a crashed writer left (or a write-ahead log and its index)
// goes with it under the same name plus "-journal" ("-wal", "-shm"), so that it is
// never played back into the restored file; the copy takes its place. Returns the
// renamed file's path, empty when there was no database file. Throws DbError; on failure nothing is changed. The caller
// makes sure no program works on the file (the program folder's lock).
QString restoreDatabaseFileFromCopy(const QString &databasePath, const QString &copyPath);

// Network mode: replaces every table of the database on the connection by the copy's.
// Refused while other sessions are connected to the database. The current tables are
// first copied into keepFolder as the month-end close copies them
// ("before-restore-<date>-<time>.sqlite"); a copy of an older release is upgraded
// (in a temporary file) before it is brought back. Returns the path of the kept copy.
// Throws DbError; on failure the database is unchanged.
QString restoreServerFromCopy(const QSqlDatabase &db, const QString &copyPath, const QString &keepFolder);

} // namespace tas
