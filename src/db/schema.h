#pragma once
// One definition of the main database's tables and stored queries, turned into the
// DDL of either engine. Each subsystem adds the tables it specifies (see
// mainSchema()).
//
// Versions. Every element carries the schema version that added it: a table, a
// column of an existing table (Column::sinceVersion), an index or unique key
// (Index::sinceVersion), a stored query. A new release raises the version of what it
// adds; createOrUpgrade brings a database of any older version to the definition in
// one transaction:
//   - a missing table is created whole, with all its columns and indexes;
//   - an existing table gets, by ALTER TABLE ... ADD COLUMN, every column added after
//     the stored version (existing rows take the column's default, NULL without one;
//     a NOT NULL column added later needs a default), and every index added after it;
//   - a unique key added to a table that already holds rows with the same key is
//     refused (UpgradeRefused, naming the duplicate values), and the database stays
//     exactly as it was;
//   - the row rewrites added after the stored version run (values stored in a form
//     the program no longer looks up);
//   - stored queries are created anew, and the version is recorded.
// checkVersion() tells at start-up whether the database fits this program.
#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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
    // Schema version that added the column to its table; above the table's own
    // version, an existing table gets the column by upgrade. Columns added later come
    // after the others in the list (that is where ADD COLUMN puts them).
    int sinceVersion = 1;
};

// The column added to an existing table at that version: since(text("bz"), 3).
inline Column since(Column c, int version)
{
    c.sinceVersion = version;
    return c;
}

// An index over columns of one table, unique or not. It is created with the table,
// or added to an existing table by upgrade when sinceVersion is above the stored
// version. A unique index is a unique key for every purpose (also for an upsert's
// ON CONFLICT); several NULLs do not collide.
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
    QList<QStringList> unique;    // further unique keys, present since the table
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

struct Definition;

// A rewrite of stored rows that a release needs: values an older release stored in a
// form the program no longer looks up. It runs on upgrade, in the upgrade's
// transaction, on a database whose stored version is below sinceVersion, after every
// table has its columns; a database created new has nothing to rewrite.
struct RowRewrite {
    int sinceVersion = 1;
    std::function<void(const QSqlDatabase &, const Definition &)> run;
};

struct Definition {
    QList<Table> tables;
    QList<View> views;     // in dependency order: a view only uses those before it
    QList<RowRewrite> rewrites; // in the order they run
    int version = 1;       // the highest sinceVersion, the version of this release

    const Table *table(const QString &name) const;
    // The highest of version and every element's sinceVersion.
    int latestVersion() const;
};

// Quotes a name when it needs quotes on either engine (non-ASCII names).
QString quoted(const QString &name);

QStringList createTableSql(const Table &t, Engine engine);
QString createViewSql(const View &v, Engine engine);
// The index's name: its own, or one made of the table and the columns.
QString indexName(const Table &t, const Index &i);
QString createIndexSql(const Table &t, const Index &i);

// An upgrade the database's rows do not allow: a unique key over rows that repeat
// it. Nothing was changed.
class UpgradeRefused : public DbError
{
public:
    UpgradeRefused(const QString &message, QString table, QStringList key, QStringList duplicates)
        : DbError(message), table(std::move(table)), key(std::move(key)), duplicates(std::move(duplicates)) {}
    QString table;
    QStringList key;        // the key's columns
    QStringList duplicates; // the repeated values, columns joined by " / " (at most 20)
};

// The whole main database of this release.
const Definition &mainSchema();

// Version recorded in the database; 0 when the database has no schema yet.
int storedVersion(const QSqlDatabase &db);

// How the database's schema version compares with the program's.
enum class VersionState {
    NoSchema, // an empty database: no schema recorded
    Older,    // an older release's schema: tas-setup upgrades it
    Same,
    Newer,    // written by a newer release: this program must not use it
};
struct VersionCheck {
    VersionState state = VersionState::NoSchema;
    int stored = 0;   // version recorded in the database, 0 without one
    int expected = 0; // the definition's latest version
};
// Reads the recorded version. Throws DbError when the database cannot be read at all
// (for example a file that is not a database).
VersionCheck checkVersion(const QSqlDatabase &db, const Definition &def = mainSchema());

// Creates every missing table, upgrades the existing ones by the steps added after
// the stored version (see above), recreates the stored queries, installs the
// engine's own functions and records the version, all in one transaction: it
// completes or changes nothing. Existing rows are kept. Throws UpgradeRefused when
// the rows forbid a step, DbError otherwise (also for a database of a newer version).
void createOrUpgrade(const QSqlDatabase &db, const Definition &def = mainSchema());

// Whether a table or view of that name exists (case-insensitive).
bool relationExists(const QSqlDatabase &db, const QString &name);

} // namespace tas::schema
