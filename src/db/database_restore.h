#pragma once
// Bringing a copy of the main database back (the command tas-restore). Only a copy of
// this program's database is accepted; what it replaces is kept first, so that a
// restore can itself be undone.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tas {

// What a copy holds, once it is accepted.
struct CopyCheck {
    int version = 0; // the schema version recorded in the copy
};

// Checks that copyPath is a copy of this program's main database: a readable SQLite
// file, not damaged, holding the schema version table and the tables, columns and
// stored queries of its version, of a version this program can read or upgrade.
// Throws DbError with a message that names the file (shownAs when given, else
// copyPath) and says why it is refused, and what is missing.
CopyCheck checkDatabaseCopy(const QString &copyPath, const QString &shownAs = QString());

// Local mode: replaces the database file databasePath by the copy. The copy is first
// written, as a reader sees it (its write-ahead log included), into a private
// temporary file beside the database, in the program's own journal mode, upgraded when
// it is of an older release, and checked: that file is what takes the database's
// place, by one rename. Before, what the database holds (a crashed writer's journal
// played back) is kept beside it ("<name>.before-restore-<date>-<time>.sqlite",
// never deleted), itself a copy that restoring undoes the restore. At every moment the
// database file is the old database or the new one; a restore cut short leaves its
// temporary files, which restoreLeftovers finds. Returns the kept file's path, empty
// when there was no database file; checked (when given) receives the copy's check.
// Throws DbError; on failure nothing is changed. The caller makes sure no program
// works on the file (the program folder's lock).
QString restoreDatabaseFileFromCopy(const QString &databasePath, const QString &copyPath, CopyCheck *checked = nullptr);

// The files a local restore cut short (a kill, a power cut) left beside the database
// file databasePath; empty when there are none.
QStringList restoreLeftovers(const QString &databasePath);

// For the start-up and tas-setup: when a local restore was cut short beside
// databasePath, a message naming the files it left and how to finish or undo it;
// empty otherwise.
QString interruptedRestoreMessage(const QString &databasePath);

// Network mode: replaces every table of the database on the connection by the copy's.
// Refused while other sessions are connected to the database. The current tables are
// first copied into keepFolder as the month-end close copies them
// ("before-restore-<date>-<time>.sqlite"); the copy is written as a reader sees it
// into a private temporary file, upgraded there when it is of an older release, and
// checked: that file is what is brought back. That file's folder in the temporary
// folder (db/restore_work_folder.h) is removed when the restore ends, and what restores
// killed outright left is removed before. Returns the path of the kept copy;
// checked (when given) receives the copy's check. Throws DbError; on failure the
// database is unchanged.
QString restoreServerFromCopy(const QSqlDatabase &db, const QString &copyPath, const QString &keepFolder,
                              CopyCheck *checked = nullptr);

// For tests: called with the name of each step of a restore once it is done
// ("copy-started", "copy-flushed" (the checked file on the disk), then, local mode
// only, "copy-made", "kept-made", "kept-named", "journals-removed", "renamed"), so
// that a test can cut the restore short there.
void setRestoreStepHook(std::function<void(const char *step)> hook);

} // namespace tas
