#pragma once
// The check of the main database when the program starts, before the login: a probe
// query, the schema version and whether the program may write. Every finding but
// Ready comes with a message that names the database and says what to do.
#include <QSqlDatabase>
#include <QString>

namespace tas {

enum class DatabaseState {
    Ready,
    Empty,         // no tables at all: never set up
    NotADatabase,  // the file is damaged or no database
    NotOurs,       // a database of another program: tables, but not this program's version table
    Older,         // set up by an older release: tas-setup upgrades it
    Newer,         // set up by a newer release than this program
    ReadOnly,      // the program could not save anything (or, network mode, not into every table)
    Damaged,       // pages of the database cannot be read as written (checkDatabaseIntegrity)
};

struct DatabaseCheck {
    DatabaseState state = DatabaseState::Ready;
    int storedVersion = 0;  // the version recorded in the database
    int programVersion = 0; // the version of this release
    QString message;        // for the user; empty when Ready
    QString details;        // the engine's own findings, for the log
};

// Checks the open connection; where names the database for the user (the file, or
// the data source). A database is this program's when it holds the version table, or
// nothing at all.
DatabaseCheck checkMainDatabase(const QSqlDatabase &db, const QString &where);

// Whether the pages of the database are sound, before work that must not build on
// damage or keep a copy of it (tas-setup, the month-end close and its copy of the
// month): Damaged, with a message naming the database (where) and advising to bring
// back a copy from dataFolder, and the findings in details; Ready when sound. It reads
// the whole database. Throws DbError on other failures.
DatabaseCheck checkDatabaseIntegrity(const QSqlDatabase &db, const QString &where, const QString &dataFolder);

// The name of the program's main database for the user: the SQLite file, or the data
// source of the network mode.
QString mainDatabaseName();

} // namespace tas
