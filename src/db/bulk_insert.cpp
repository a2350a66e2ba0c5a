#include "db/bulk_insert.h"

#include "db/db.h"
#include "db/dialect.h"

#include <QSqlQuery>
#include <algorithm>

namespace tas::reference {

namespace {

// Bound values per statement. Enough that the cost of a statement (over ODBC a round
// trip) vanishes; more do not pay: SQLite's cost per bound value grows with the
// number of values in the statement, and the ODBC driver loses its way with tens of
// thousands.
constexpr int kValuesPerStatement = 1000;

QString insertSql(const QString &table, const QStringList &columns, int rowCount, const QString &onConflict)
{
    QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList all(rowCount, one);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QStringLiteral(", ")), all.join(QLatin1Char(',')));
    if (!onConflict.isEmpty())
        sql += QLatin1Char(' ') + onConflict;
    return sql;
}

void run(QSqlQuery &q, const QList<QVariantList> &rows, qsizetype from, qsizetype count)
{
    QVariantList values;
    for (qsizetype r = from; r < from + count; ++r)
        values += rows[r];
    execPrepared(q, values);
}

// The texts as one array literal of PostgreSQL: every element quoted, with its
// quotes and backslashes escaped.
QString arrayLiteral(const QStringList &texts)
{
    qsizetype size = 2;
    for (const QString &t : texts)
        size += t.size() + 3;
    QString out;
    out.reserve(size);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (QChar c : texts[i]) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace

void insertTextColumns(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                       const QList<QStringList> &values)
{
    if (columns.isEmpty() || values.size() != columns.size() || values[0].isEmpty())
        return;
    if (!dialectOf(db).bindsTextArrays()) {
        QList<QVariantList> rows(values[0].size());
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (const QStringList &column : values)
                rows[r] << column[r];
        insertRows(db, table, columns, rows);
        return;
    }
    QVariantList arrays;
    QStringList unnested;
    for (const QStringList &column : values) {
        arrays << arrayLiteral(column);
        unnested << QStringLiteral("?::text[]");
    }
    exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                 .arg(table, columns.join(QStringLiteral(", ")), unnested.join(QStringLiteral(", "))),
         arrays);
}

void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, const QString &onConflict)
{
    if (rows.isEmpty() || columns.isEmpty())
        return;
    const qsizetype chunk = std::max<qsizetype>(1, kValuesPerStatement / columns.size());
    qsizetype at = 0;
    if (rows.size() >= chunk) {
        QSqlQuery full = prepare(db, insertSql(table, columns, int(chunk), onConflict));
        for (; at + chunk <= rows.size(); at += chunk)
            run(full, rows, at, chunk);
    }
    if (at < rows.size()) {
        QSqlQuery rest = prepare(db, insertSql(table, columns, int(rows.size() - at), onConflict));
        run(rest, rows, at, rows.size() - at);
    }
}

} // namespace tas::reference
