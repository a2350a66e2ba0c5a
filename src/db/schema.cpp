/*
 * Turns the schema definition into SQL text for either engine and applies it to a database. The
 * create functions build table, index and view DDL through the engine's Dialect, and every name
 * passes through quoted. storedVersion and checkVersion read the one-row schema_version table.
 * createOrUpgrade does its work in one transaction: it drops the views, creates missing tables or
 * adds later columns and indexes to existing ones, runs the row rewrites, recreates the views and
 * records the latest version. A unique index added later is refused before it is made when the
 * rows already repeat its key.
 */
#include "db/schema.h"

#include "db/dialect.h"

#include <QSqlRecord>
#include <algorithm>

namespace tas::schema {

// The first table whose name matches ignoring case; the pointer points into tables and holds only
// while that list is unchanged.
const Table *Definition::table(const QString &name) const
{
    for (const Table &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Only a name with a character above 127 is quoted: "jfrs" stays bare, while a Chinese name comes
// back inside double quotes.
QString quoted(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() > 127)
            return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

// For example, version 1 with one column since 3 and one index since 2 gives 3, even when version
// itself was not raised.
int Definition::latestVersion() const
{
    int v = version;
    for (const Table &t : tables) {
        v = std::max(v, t.sinceVersion);
        for (const Column &c : t.columns)
            v = std::max(v, c.sinceVersion);
        for (const Index &i : t.indexes)
            v = std::max(v, i.sinceVersion);
    }
    for (const View &w : views)
        v = std::max(v, w.sinceVersion);
    for (const RowRewrite &r : rewrites)
        v = std::max(v, r.sinceVersion);
    return v;
}

static QString keyList(const QStringList &cols)
{
    QStringList q;
    for (const QString &c : cols)
        q << quoted(c);
    return q.join(QStringLiteral(", "));
}

// A YesNo column "ok" with notNull and default 0 becomes: ok, the dialect's type, NOT NULL DEFAULT
// 0 CHECK (ok IN (0, 1)).
static QString columnSql(const Column &c, const Dialect &dialect)
{
    QString line = quoted(c.name) + QLatin1Char(' ') + dialect.columnType(c.type);
    if (c.notNull)
        line += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty())
        line += QStringLiteral(" DEFAULT ") + c.defaultSql;
    if (c.type == Type::YesNo)
        line += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(c.name));
    return line;
}

// An unnamed unique index on table "Grb" over columns "A" and "B" is named "grb_a_b_key"; the
// whole name is lowercased.
QString indexName(const Table &t, const Index &i)
{
    if (!i.name.isEmpty())
        return i.name;
    return (QStringList{t.name} + i.columns).join(QLatin1Char('_')).toLower()
        + (i.unique ? QStringLiteral("_key") : QStringLiteral("_idx"));
}

QString createIndexSql(const Table &t, const Index &i)
{
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(indexName(t, i)), quoted(t.name), keyList(i.columns));
}

// Returns the CREATE TABLE statement first, then one statement per index. With a surrogate key,
// the specified key becomes a UNIQUE constraint instead of the PRIMARY KEY.
QStringList createTableSql(const Table &t, Engine engine)
{
    const Dialect &dialect = dialectFor(engine);
    QStringList parts;
    for (const Column &c : t.columns)
        parts << columnSql(c, dialect);
    if (t.surrogateKey)
        parts << dialect.surrogateKeyColumn(QStringLiteral("rid"));
    if (!t.primaryKey.isEmpty()) {
        if (t.surrogateKey)
            parts << QStringLiteral("UNIQUE (%1)").arg(keyList(t.primaryKey));
        else
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(keyList(t.primaryKey));
    }
    for (const QStringList &u : t.unique)
        parts << QStringLiteral("UNIQUE (%1)").arg(keyList(u));
    QStringList out{QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(t.name), parts.join(QStringLiteral(",\n  ")))};
    for (const Index &i : t.indexes)
        out << createIndexSql(t, i);
    return out;
}

QString createViewSql(const View &v, Engine engine)
{
    return QStringLiteral("CREATE VIEW %1 AS %2").arg(quoted(v.name), dialectFor(engine).statementText(v.sql, v.postgresSql));
}

bool relationExists(const QSqlDatabase &db, const QString &name)
{
    return dialectOf(db).relationExists(db, name);
}

// A missing table gives 0. So does an empty one: the query returns no value, and toInt of that is
// 0.
int storedVersion(const QSqlDatabase &db)
{
    if (!relationExists(db, QStringLiteral("schema_version")))
        return 0;
    return scalar(db, QStringLiteral("SELECT version FROM schema_version")).toInt();
}

// Zero counts as no schema before any comparison, so it is never reported as Older.
VersionCheck checkVersion(const QSqlDatabase &db, const Definition &def)
{
    VersionCheck c;
    c.stored = storedVersion(db);
    c.expected = def.latestVersion();
    if (c.stored == 0)
        c.state = VersionState::NoSchema;
    else if (c.stored < c.expected)
        c.state = VersionState::Older;
    else if (c.stored == c.expected)
        c.state = VersionState::Same;
    else
        c.state = VersionState::Newer;
    return c;
}

// A column added to existing rows needs a value for them.
static void checkLaterColumns(const Definition &def)
{
    for (const Table &t : def.tables)
        for (const Column &c : t.columns)
            if (c.sinceVersion > t.sinceVersion && c.notNull && c.defaultSql.isEmpty())
                throw DbError(QStringLiteral("Column %1.%2 is added to existing rows: NOT NULL needs a default").arg(t.name, c.name));
}

// Refuses a unique key over rows that already repeat it, naming the values.
static void refuseDuplicates(const QSqlDatabase &db, const Table &t, const Index &i)
{
    // A row with NULL in any key column is left out, since several NULLs do not collide under a
    // unique index.
    QStringList present;
    for (const QString &c : i.columns)
        present << quoted(c) + QStringLiteral(" IS NOT NULL");
    constexpr int kShown = 20;
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY %1")
                                          .arg(keyList(i.columns), quoted(t.name), present.join(QStringLiteral(" AND "))));
    if (rs.rows.isEmpty())
        return;
    QStringList duplicates;
    for (const QVariantList &row : rs.rows) {
        if (duplicates.size() == kShown)
            break;
        QStringList values;
        for (const QVariant &v : row)
            values << v.toString();
        duplicates << values.join(QStringLiteral(" / "));
    }
    QString shown = duplicates.join(QStringLiteral("、"));
    // With 25 repeated groups, 20 are listed, followed by " 等 25 组", which counts all of them.
    if (rs.rows.size() > kShown)
        shown += QStringLiteral(" 等 %1 组").arg(rs.rows.size());
    throw UpgradeRefused(QStringLiteral("表 %1 中有 %2 重复的行：%3。\n不能为它加上唯一键，数据库未作任何改动；请先处理这些重复的行，再升级数据库。")
                             .arg(t.name, i.columns.join(QStringLiteral(" + ")), shown),
                         t.name, i.columns, duplicates);
}

// The steps that bring an existing table from version `from` to the definition.
static void upgradeTable(const QSqlDatabase &db, const Table &t, int from, const Dialect &dialect)
{
    // Columns are added in list order, which is why later columns must come last in the
    // definition.
    for (const Column &c : t.columns)
        if (c.sinceVersion > from)
            exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(t.name), columnSql(c, dialect)));
    for (const Index &i : t.indexes) {
        if (i.sinceVersion <= from)
            continue;
        // The check runs before the index is made, so the refusal leaves the rows, and through the
        // surrounding transaction the whole database, unchanged.
        if (i.unique)
            refuseDuplicates(db, t, i);
        exec(db, createIndexSql(t, i));
    }
}

void createOrUpgrade(const QSqlDatabase &db, const Definition &def)
{
    const Dialect &dialect = dialectOf(db);
    const int latest = def.latestVersion();
    // Checked before the transaction begins, so a faulty definition touches nothing.
    checkLaterColumns(def);
    TransactionGuard tx(db);
    int from = storedVersion(db);
    // A database written by a newer release is refused before anything is dropped or created.
    if (from > latest)
        throw DbError(QStringLiteral("数据库版本 %1 高于本程序支持的版本 %2，请使用新版程序。").arg(from).arg(latest));
    dialect.installDatabaseFunctions(db);
    // Stored queries are dropped and created anew, last first, so that a new release
    // can change them; the tables keep their rows.
    for (auto it = def.views.crbegin(); it != def.views.crend(); ++it)
        if (relationExists(db, it->name))
            exec(db, QStringLiteral("DROP VIEW %1").arg(quoted(it->name)));
    for (const Table &t : def.tables) {
        // A table missing from the database is created whole even when the database has an older
        // version. An existing table is upgraded only when a version was stored.
        if (!relationExists(db, t.name)) {
            for (const QString &sql : createTableSql(t, dialect.engine()))
                exec(db, sql);
        } else if (from > 0) {
            upgradeTable(db, t, from, dialect);
        }
    }
    // Rewrites run only when upgrading from a stored version, after every table has its columns.
    if (from > 0)
        for (const RowRewrite &r : def.rewrites)
            if (r.sinceVersion > from)
                r.run(db, def);
    // Views are created in definition order, since a view only uses those before it.
    for (const View &v : def.views)
        exec(db, createViewSql(v, dialect.engine()));
    // One row holds the version (a table left empty counts as no schema).
    if (!relationExists(db, QStringLiteral("schema_version")))
        exec(db, QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
    // Deleting the row before inserting keeps exactly one row, whatever the table held.
    exec(db, QStringLiteral("DELETE FROM schema_version"));
    exec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {latest});
    // An exception thrown before this line leaves the database as it was.
    tx.commit();
}

} // namespace tas::schema
