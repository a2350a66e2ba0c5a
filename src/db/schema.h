#pragma once
// One definition of the main database's tables and stored queries, turned into the
// DDL of either engine. Each subsystem adds the tables it specifies (see
// mainSchema()); the schema version lets a later release upgrade a database.
#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tas::schema {

// Column kinds. Amounts are text columns holding decimal numbers, read with val().
enum class Type {
    Text,    // text, amount, flag, period, year
    Number,  // double precision
    Integer, // whole numbers, ordinals
    YesNo,   // true/false, kept as 1/0 on both engines
};

struct Column {
    QString name;
    Type type = Type::Text;
    bool notNull = false;
    QString defaultSql; // literal SQL default, portable between the engines
};

// An index over columns of one table, unique or not. It is created with the table,
// or added to an existing table by the upgrade. A unique index is a unique key for
// every purpose (also for an upsert's ON CONFLICT); an upgrade over rows that repeat
// its key fails and leaves the database as it was.
struct Index {
    QStringList columns;
    bool unique = false;
    int sinceVersion = 1;
    QString name; // empty: <table>_<columns>_key (unique) or _idx
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;       // empty: none
    QList<QStringList> unique;    // further unique keys
    // A hidden surrogate key `rid` after the specified columns: it names exactly the
    // row that was looked up and keeps the stored order on both engines.
    bool surrogateKey = false;
    int sinceVersion = 1;         // schema version that added the table
    QList<Index> indexes;         // indexes and unique keys, possibly added later
};

struct View {
    QString name;
    QString sql;           // SELECT ..., valid on both engines
    QString postgresSql;   // when PostgreSQL needs other words; empty otherwise
    int sinceVersion = 1;
};

struct Definition {
    QList<Table> tables;
    QList<View> views;     // in dependency order: a view only uses those before it
    int version = 1;       // the highest sinceVersion, the version of this release

    const Table *table(const QString &name) const;
};

// Quotes a name when it needs quotes on either engine (non-ASCII names).
QString quoted(const QString &name);

QStringList createTableSql(const Table &t, Engine engine);
QString createViewSql(const View &v, Engine engine);
// The index's name: its own, or one made of the table and the columns.
QString indexName(const Table &t, const Index &i);
QString createIndexSql(const Table &t, const Index &i);

// The whole main database of this release.
const Definition &mainSchema();

// Version recorded in the database; 0 when the database has no schema yet.
int storedVersion(const QSqlDatabase &db);

// Creates every missing table, recreates the stored queries, installs the engine's
// own functions and records the version, all in one transaction. Existing rows are
// never touched. Throws DbError.
void createOrUpgrade(const QSqlDatabase &db, const Definition &def = mainSchema());

// Whether a table or view of that name exists (case-insensitive).
bool relationExists(const QSqlDatabase &db, const QString &name);

} // namespace tas::schema
