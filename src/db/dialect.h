#pragma once
// Everything that differs between the two engines of the main database, answered by
// one object per engine: how a connection is opened and set up, the functions the
// program's SQL relies on (val, numtext, dsum), column types and the hidden key,
// whether a table exists, literal "contains", byte-order comparison of codes,
// temporary tables, locking a table for one writer, one snapshot per transaction,
// upsert, the exact money sum, the causes of failures, whether the database may be
// written, whether its pages are sound, whole-file copies, and whether the program's
// own C++ functions can run inside a statement. No other file asks which engine it
// talks to.
//
// Functions every connection offers in SQL, with the same results on both engines:
//   val(x)      the lenient numeric value of a text or number (tas::val): the leading
//               number after blanks, 0 when there is none, for NULL, and for a number
//               beyond the range of a double.
//   numtext(x)  the plain 15-digit text of the number x (tas::numberText): "9000",
//               "0.3", never "9000.0" or an exponent; NULL stays NULL. A number
//               that overflowed (SQLite's arithmetic gives infinity where PostgreSQL's
//               fails) fails the statement as a money sum beyond the largest number
//               does, never written as "0".
//   dsum(x)     aggregate: the exact sum of the 15-digit decimal values of val(x),
//               as numtext gives it ("0" over no rows), the same in any row order
//               (not as a window function: SQLite's has no window form).
//               moneySum() gives the fastest form of the same sum for a statement.
//   dtotal(name, signs, x1, ...)   SQLite only, the form of moneyTotal: the exact total of
//               the terms, each added or, where signs holds '-' at its place,
//               subtracted, as numtext gives it.
// Every money sum (dsum and the moneySum forms below) whose total, taken with its 15
// digits, is beyond the largest double fails its statement with the words of
// sumOutOfRangeWords, naming the sum where the dialect formed it: the failure's cause
// is SumOutOfRange, never a total of 0.
#include "db/db.h"
#include "db/packed_rows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlDriver;

namespace tas {

namespace schema {
enum class Type;
}

// The arguments of a program function called from SQL.
class SqlArguments
{
public:
    virtual ~SqlArguments() = default;
    virtual int count() const = 0;
    virtual bool isNull(int i) const = 0;
    virtual QByteArray text(int i) const = 0; // UTF-8; NULL reads as the empty text
    // The same text without a copy, valid until the function returns.
    virtual QByteArrayView textView(int i) const = 0;
    virtual qint64 integer(int i) const = 0;
    virtual double number(int i) const = 0;
};

// A program function returning text (UTF-8). An exception it throws fails the
// statement with the exception's words.
using TextFunction = std::function<QByteArray(const SqlArguments &)>;

// A program function installed on one connection; it is removed again when this is
// destroyed. Destroy it before the connection is closed.
class InstalledFunction
{
public:
    virtual ~InstalledFunction() = default;
};

// What an upsert does with a row whose key is already there.
enum class OnConflict { Update, Ignore };

class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    // --- Connections ---
    // A new connection of this engine, not yet open. SQLite: target is the file; it
    // is created on opening only when create is true. PostgreSQL: target is the ODBC
    // data source (user and password live in it); create does not matter.
    virtual QSqlDatabase addConnection(const QString &connectionName, const QString &target, bool create) const = 0;
    // What every opening of a connection sets up, also when it is opened again: the
    // functions the program supplies to SQLite with each connection, foreign keys on
    // SQLite, the command time-out (kCommandTimeoutSeconds) and, on PostgreSQL, no
    // compiling of statements to machine code (JIT). False on failure.
    virtual bool prepareSession(QSqlDatabase &db) const = 0;
    // The functions PostgreSQL keeps inside the database (val, valnum, numtext, dsum),
    // created or replaced; nothing on SQLite, which gets them with every connection.
    // Part of creating or upgrading the schema. Throws DbError.
    virtual void installDatabaseFunctions(const QSqlDatabase &db) const = 0;

    // --- Schema ---
    virtual QString columnType(schema::Type type) const = 0;
    // The column definition of a hidden surrogate key: a whole number the database
    // assigns in insertion order, the primary key of its table.
    virtual QString surrogateKeyColumn(const QString &name) const = 0;
    // Whether a table or view of that name exists in the database's current schema
    // (case-insensitive).
    virtual bool relationExists(const QSqlDatabase &db, const QString &name) const = 0;
    // The statement of this engine from a portable text and the text PostgreSQL
    // needs instead (used when not empty).
    virtual QString statementText(const QString &portable, const QString &postgres) const = 0;

    // --- Fragments of SQL ---
    // A condition "column contains the text of the bound value", literal: % and _
    // match themselves.
    virtual QString containsLiteral(const QString &column) const = 0;
    // The expression compared and sorted in byte order (the codes' order), whatever
    // the database's collation.
    virtual QString byteOrder(const QString &expression) const = 0;
    // The exact money sum of expression over a group, as text: dsum's result, in the
    // engine's fastest form.
    virtual QString moneySum(const QString &expression) const = 0;
    // moneySum("val(amount) + val(adjustment)"), the sum of amounts with their manual
    // adjustments, in the engine's fastest form for adjustments that are mostly never
    // typed.
    virtual QString moneySumAdjusted(const QString &amount, const QString &adjustment) const = 0;
    // The exact money sum of expression over a group as a decimal text with every digit
    // ("0" over no rows): the terms' 15-digit values added, the total not rounded, for a
    // figure that adds sums of several sources before it is rounded (ExactSum::
    // addExactDecimal reads it). It is never beyond the range: the figure is checked.
    virtual QString moneySumExact(const QString &expression) const = 0;
    // The exact money total of a few amounts of one row, as the plain 15-digit text
    // numtext gives: the 15-digit values of val() of each of added, less those of each
    // of subtracted, added exactly and rounded as a money sum is (dsum's total of the
    // same terms), the same on both engines. A total beyond the largest number fails
    // the statement, the sum named by name, instead of being written as 0.
    virtual QString moneyTotal(const QStringList &added, const QStringList &subtracted, const QString &name) const = 0;
    // The value of moneySum as a number, val(moneySum(expression)): the exact sum
    // rounded to its 15 digits, 0 over no rows.
    virtual QString moneySumValue(const QString &expression) const
    {
        return QStringLiteral("val(%1)").arg(moneySum(expression));
    }
    // Where reading a result cell by cell is slow (through the ODBC driver): two select
    // expressions for these text expressions, the texts joined by U+001F (a NULL as the
    // empty text) and a mask holding '1' for each NULL and '0' otherwise, or empty when
    // no text is NULL. Empty where cells are read as fast one by one.
    virtual QStringList packedTexts(const QStringList &expressions) const = 0;
    // Every cell of a statement's rows as its text, packed, read through the engine's
    // fastest interface for whole results (no value object per cell). Text columns and
    // whole numbers read as the same texts on both engines. Throws DbError.
    virtual PackedRows readTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values) const = 0;
    // The same for the rows of "SELECT texts rest", the columns named names (as many as
    // the texts) whatever the engine makes of a name's case.
    virtual PackedRows readTexts(const QSqlDatabase &db, const QStringList &texts, const QStringList &names,
                                 const QString &rest, const QVariantList &values) const = 0;
    // The exact sum of the 15-digit values of expression over a group, NULL when no
    // row has a value: SQLite dsum's text, PostgreSQL numeric (which keeps the 15 digits
    // of each amount). Read it with val().
    virtual QString moneySumOrNull(const QString &expression) const = 0;
    // The clause written after a text to compare and sort it in byte order (the codes'
    // order): empty where text compares so anyway. byteOrder() with the expression.
    virtual QString byteOrderClause() const = 0;
    // The plain 15-digit text of a numeric expression: numtext(expression).
    QString numberText(const QString &expression) const;
    // INSERT INTO table (columns) VALUES (?, ...) with one bound value per column;
    // a row whose key columns are already there is updated (every column outside the
    // key takes the new value) or left as it is.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &key,
                   OnConflict onConflict = OnConflict::Update) const;

    // --- Temporary tables (each connection has its own) ---
    // The name by which statements reach the temporary table `name` without ever
    // meeting a permanent table of the same name.
    virtual QString temporaryTable(const QString &name) const = 0;
    // CREATE statement of the temporary table `name` with these column definitions.
    QString createTemporaryTable(const QString &name, const QString &columnDefinitions) const;

    // --- Locking ---
    // Inside a transaction (TransactionGuard), before its first write and on SQLite
    // best as its first statement: from here to the end of the transaction other
    // connections may read the table but not change it (SQLite: not change the
    // database). Waits up to timeoutSeconds for a writer holding it; false when that
    // writer still holds it: the caller then gives up the transaction (on PostgreSQL
    // nothing else can run in it). Throws DbError on other failures.
    virtual bool lockForWriting(const QSqlDatabase &db, const QString &table, int timeoutSeconds) const = 0;

    // Whether a whole column of texts can be bound as one array value and unnested by
    // the server (PostgreSQL); otherwise bulk rows go as multi-row inserts.
    virtual bool bindsTextArrays() const = 0;

    // --- Failures ---
    // The failed statement's error with its cause (DbCause) read from the engine's
    // own codes: SQLite's result codes (for a file SQLite could not open or write, with
    // the system's error number: ENOSPC a full disk, EROFS or EACCES read-only), or the
    // SQLSTATEs the ODBC driver reports.
    virtual DbError statementFailure(const QSqlQuery &q, const QString &statement) const = 0;
    // A failure of the connection itself (beginning or ending a transaction), or of
    // work done on its SQLite handle directly.
    virtual DbError connectionFailure(const QSqlDatabase &db, const QString &what) const = 0;

    // --- The database as a whole ---
    // Whether the program could write: SQLite opens a file it may not write read-only
    // without a word and needs the folder for its journal; PostgreSQL may refuse
    // writes for the whole session.
    virtual bool writable(const QSqlDatabase &db) const = 0;
    // Those of these tables (the program's, as the schema names them) whose rows the
    // connection's login may not add, change and remove, each right counted: on
    // PostgreSQL rights are granted per table and login; none on SQLite, whose file
    // is written as a whole or not at all (writable).
    virtual QStringList tablesNotWritable(const QSqlDatabase &db, const QStringList &tables) const = 0;
    // What a check of the database's pages finds wrong, in the engine's words (the
    // first findings); empty when the database is sound.
    virtual QStringList damage(const QSqlDatabase &db) const = 0;
    // How many tables, views and other relations the database holds (0: never set up).
    virtual int relationCount(const QSqlDatabase &db) const = 0;
    // How many other sessions are connected to the same database (other workstations);
    // 0 on SQLite, where the program folder's lock file tells a running program.
    virtual int otherSessions(const QSqlDatabase &db) const = 0;
    // Copies the whole database into a new SQLite file at target and returns true
    // (SQLite: the online backup, read by a second connection from the last committed
    // state); false when the database is no file (PostgreSQL) and the caller must copy
    // it table by table. Throws DbError.
    virtual bool copyDatabaseFile(const QSqlDatabase &db, const QString &target) const = 0;
    // Replaces the whole database by the SQLite file copyPath and returns true
    // (SQLite: the online backup into the connection); false on PostgreSQL, where the
    // caller replaces it table by table. Throws DbError.
    virtual bool restoreDatabaseFile(const QSqlDatabase &db, const QString &copyPath) const = 0;

    // --- Transactions that see the whole database at once ---
    // Called as the first statement of a transaction: it reads one snapshot throughout
    // (PostgreSQL: repeatable read; SQLite's writing transaction does so anyway).
    virtual void readOneSnapshot(const QSqlDatabase &db) const = 0;
    // The clause that share-locks the rows a SELECT reads until the transaction ends,
    // so that a lock taken by lockForWriting in another transaction is waited for:
    // " FOR SHARE" on PostgreSQL, nothing on SQLite, whose writers exclude each other.
    virtual QString rowShareLock() const = 0;

    // --- The program's own functions inside SQL ---
    // Whether a statement can call C++ functions of the program (SQLite, running in
    // the program's process); otherwise work is sent to the server as data.
    virtual bool hasProgramFunctions() const = 0;
    // Installs function `name` with argumentCount arguments on the connection, until
    // the returned object is destroyed. Throws DbError, also when the engine has no
    // program functions.
    virtual std::unique_ptr<InstalledFunction> installTextFunction(const QSqlDatabase &db, const QString &name,
                                                                   int argumentCount, TextFunction function) const = 0;
};

// The dialect of the connection's engine.
const Dialect &dialectOf(const QSqlDatabase &db);
const Dialect &dialectOf(const QSqlDriver *driver);
const Dialect &dialectFor(Engine engine);
const Dialect &sqliteDialect();
const Dialect &postgresDialect();

} // namespace tas
