#pragma once
// The one connection to the main database and what differs between its two engines:
// an SQLite file in the program folder (local mode) or PostgreSQL behind an ODBC
// data source (network mode).
#include "db/packed_rows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

struct sqlite3;

namespace tas {

enum class Engine { SQLite, PostgreSQL };

// What made a statement fail, as far as the program tells its user apart.
enum class DbCause {
    Other,
    Duplicate,      // a row with the same key exists already
    Busy,           // another workstation holds the data past the time-out
    ReadOnly,       // the database may not be written
    DiskFull,       // no room left for the data
    NotADatabase,   // the file is damaged or no database at all
    ConnectionLost, // the server or the network went away
    SumOutOfRange,  // a money sum beyond the largest number (a stored amount out of all measure)
};

// The words a money sum beyond the largest number fails its statement with, the same
// on both engines, the sum's name (what was summed) in brackets when it has one:
// "money sum out of range [DWYLBJ]". A failure holding them has the cause SumOutOfRange
// and a message that names the sum.
inline constexpr char kSumOutOfRange[] = "money sum out of range";
QByteArray sumOutOfRangeWords(const QByteArray &name);

// A failed statement or connection. message() is for the user: it names the cause in
// Chinese and never holds SQL; the driver's own words and the statement are kept
// apart for the log.
class DbError : public std::runtime_error
{
public:
    // A failure the program describes itself, in the user's words.
    explicit DbError(const QString &message);
    // A failure the database reported.
    DbError(DbCause cause, const QString &driverText, const QString &statement);
    // A failure of that cause, told in words of its own (what could not be written).
    DbError(DbCause cause, const QString &message, const QString &driverText, const QString &statement);
    const QString &message() const { return m_message; }
    DbCause cause() const { return m_cause; }
    const QString &driverText() const { return m_driverText; }
    const QString &statement() const { return m_statement; }
    // The driver's text and the statement, for the log and the setup command.
    QString technical() const;

private:
    QString m_message;
    DbCause m_cause = DbCause::Other;
    QString m_driverText;
    QString m_statement;
};

// Work refused for a reason the program states in the user's words, to be read as it
// stands (a parameter the work needs is missing or unusable): nothing was changed,
// nothing failed, and there is nothing technical to log.
class DbRefusal : public DbError
{
public:
    using DbError::DbError;
};

// The user's words for a cause.
QString causeText(DbCause cause);
// The failure of a money sum beyond the largest number that the program added itself,
// naming the sum as a failing statement does.
DbError sumOutOfRangeError(const QString &name);
// The cause of a failed file operation from the system's error number: a full disk
// (ENOSPC, EDQUOT), or a file system or folder that may not be written (EROFS,
// EACCES, EPERM); Other for the rest.
DbCause fileCause(int error);

inline constexpr const char *kMainConnection = "tas_main";

// The connection mode fixed at build time: true when the build's mode text is "单机".
bool localModeBuild();
QString buildDsn();

// Opens the main database of the build's mode as the program's connection (g_conn).
// Local mode opens the existing SQLite file of the program folder; it is never created
// here. On failure returns false and a message naming the file or data source and how
// to create it.
bool openMainDatabase(QString *error);

// The program's connection.
QSqlDatabase g_conn();

// Opens an existing SQLite file (or creates it when create is true) as the named
// connection, with the command time-out and the val() function in place.
QSqlDatabase openSqlite(const QString &connectionName, const QString &path, bool create, QString *error);
// How withSqliteFile opens its file.
enum class SqliteFileOpen {
    ReadOnly, // a copy on a medium the user may not write is still read
    Existing, // as the program opens its database
    Create,   // the same, and created when missing
};
// Opens an SQLite file as a connection of its own for the work, and closes and
// removes the connection afterwards, also when the work throws. False, with the
// driver's words in error, when the file could not be opened.
bool withSqliteFile(const QString &path, SqliteFileOpen how, const std::function<void(const QSqlDatabase &)> &work,
                    QString *error = nullptr);
// Opens the ODBC data source as the named connection (user and password live in the
// data source), with the command time-out in place.
QSqlDatabase openOdbc(const QString &connectionName, const QString &dsn, QString *error);

// Refuses work that replaces or adds to the whole database (a restore, a generated
// installation) while other sessions are connected to it (other workstations'
// programs): throws DbError naming how many, with what to do before the work (verb:
// "恢复", "生成"). Never on SQLite, whose file the program folder's lock guards.
void refuseWhileOthersConnected(const QSqlDatabase &db, const QString &verb);

// Closes the connection and opens it again with the same settings (the month-end
// close does this around its copy of the database file). Every query on it must be
// finished first.
bool reopenConnection(QSqlDatabase &db, QString *error);

// The connection's engine. What differs between the engines is answered by the
// connection's dialect (db/dialect.h), never by asking for the engine.
Engine engineOf(const QSqlDatabase &db);

// The SQLite connection behind db; nullptr on another engine. For work on SQLite
// files whatever the main engine (the copies of the database).
sqlite3 *sqliteHandleOf(const QSqlDatabase &db);

// Runs a statement with bound values; throws DbError on failure.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// A whole result read into memory: the column names and the rows in query order.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;
    int column(const QString &name) const; // case-insensitive; -1 when absent
};
// Throws DbError also when the statement fails after its first rows (a later group's
// sum): never a shortened result.
ResultSet fetchAll(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The rows of a statement whose cells are texts (text columns, whole numbers) held
// packed, for the grids: every cell as its text, NULLs kept, read through the
// engine's fastest interface for whole results.
PackedRows fetchPacked(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The same for the rows of "SELECT texts rest", the columns named names (the texts as
// written where names are not given), a grid's read: where the engine's driver costs
// by the cell (ODBC), the texts of a row travel as one.
PackedRows fetchPacked(const QSqlDatabase &db, const QStringList &texts, const QString &rest,
                       const QVariantList &values = {}, const QStringList &names = {});

// The rows of "SELECT texts rest" walked one at a time, never all in memory (a report
// of every person of the month writes each row as it is read). Where reading cell by
// cell is slow, the texts of a row travel as one packed text (the dialect's
// packedTexts). A NULL reads as a null text.
class TextRows
{
public:
    TextRows(const QSqlDatabase &db, const QStringList &texts, const QString &rest, const QVariantList &values = {});
    // Moves to the next row; false after the last. Throws DbError when the statement
    // fails while its rows are read.
    bool next();
    const QVariantList &row() const { return m_row; }

private:
    QSqlDatabase m_db;
    QString m_plain;
    QVariantList m_values;
    QSqlQuery m_q;
    int m_columns;
    bool m_packed;
    qint64 m_read = 0;
    QVariantList m_row;
};

// Adds a row, where an existing row with the same key is an expected answer, not a
// failure: Duplicate then, and nothing is written. Every other failure throws
// DbError. (On PostgreSQL a refused row spoils an open transaction: use it for a
// single-row write outside one.)
enum class Inserted { Row, Duplicate };
Inserted insertRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values);

// Moves q to its next row; false after the last. A statement that fails while its rows
// are read (on SQLite a later group's sum fails only when that group is reached) throws
// DbError instead of ending the rows as if there were no more.
bool nextRow(QSqlQuery &q);

// Prepares a statement for repeated execution; throws DbError on failure.
QSqlQuery prepare(const QSqlDatabase &db, const QString &sql);
// Executes a prepared statement with these values; throws DbError on failure.
void execPrepared(QSqlQuery &q, const QVariantList &values);

// A condition "column contains the text of the bound value", literal: % and _ match
// themselves.
QString containsLiteral(const QSqlDatabase &db, const QString &column);

// One transaction around a multi-statement write: begun when constructed, rolled back
// when destroyed uncommitted. A guard opened while another is open on the same
// connection joins it: only the outermost commits, and an inner guard destroyed
// uncommitted leaves the whole transaction to roll back (the outer commit then
// throws instead of keeping half of the write). A commit that fails rolls back and
// throws; the connection is usable again afterwards.
class TransactionGuard
{
public:
    explicit TransactionGuard(const QSqlDatabase &db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_done = false;
};

// The command time-out of the connection, in seconds.
inline constexpr int kCommandTimeoutSeconds = 500;

} // namespace tas
