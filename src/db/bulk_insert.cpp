#include "db/bulk_insert.h"

#include "db/db.h"
#include "db/dialect.h"

#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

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

// Values per statement where the rows travel as one JSON text: a few megabytes.
constexpr qsizetype kJsonValuesPerStatement = 200000;

// A value as JSON, as the bound value would be stored: a text (even a null one, see
// boundValue) as a string, a number as the shortest text that reads back as the same
// double, a flag as true or false, no value as null.
void appendJson(QString &out, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        if (v.isNull()) {
            out += QLatin1String("null");
            return;
        }
        const double x = v.toDouble();
        if (std::isfinite(x))
            out += QString::number(x, 'g', QLocale::FloatingPointShortest);
        else // the server's own words for them, as a string
            out += std::isnan(x) ? QLatin1String("\"NaN\"") : x > 0 ? QLatin1String("\"Infinity\"") : QLatin1String("\"-Infinity\"");
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out += v.isNull() ? QStringLiteral("null") : v.toString();
        return;
    case QMetaType::Bool:
        out += v.isNull() ? QLatin1String("null") : v.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    default:
        if (!v.isValid() || v.isNull()) {
            out += QLatin1String("null");
            return;
        }
    }
    out += QLatin1Char('"');
    for (const QChar c : v.toString()) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// The rows from..from+count as one JSON array of objects keyed by the columns' names
// as the server folds them.
QString jsonRows(const QStringList &columns, const QList<QVariantList> &rows, qsizetype from, qsizetype count)
{
    QStringList keys;
    for (const QString &c : columns)
        keys << QLatin1Char('"') + c.toLower() + QStringLiteral("\":");
    QString out;
    out += QLatin1Char('[');
    for (qsizetype r = from; r < from + count; ++r) {
        if (r > from)
            out += QLatin1Char(',');
        out += QLatin1Char('{');
        const QVariantList &row = rows[r];
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += keys[i];
            appendJson(out, i < row.size() ? row[i] : QVariant());
        }
        out += QLatin1Char('}');
    }
    out += QLatin1Char(']');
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
    if (dialectOf(db).bindsTextArrays()) {
        // The driver's cost is per bound value: the rows go as one JSON text, which the
        // server takes apart into rows of the table's own type, each value read by its
        // column type's own input as a bound value would be.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, ?::json)%3")
                                .arg(table, columns.join(QStringLiteral(", ")),
                                     onConflict.isEmpty() ? QString() : QLatin1Char(' ') + onConflict);
        const qsizetype chunk = std::max<qsizetype>(1, kJsonValuesPerStatement / columns.size());
        QSqlQuery q = prepare(db, sql);
        for (qsizetype at = 0; at < rows.size(); at += chunk)
            execPrepared(q, {jsonRows(columns, rows, at, std::min(chunk, rows.size() - at))});
        return;
    }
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
