#pragma once
// Many rows into one table in few statements: multi-row INSERT ... VALUES with bound
// values, so that a large set costs a few round trips instead of one per row.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tas::reference {

// Inserts the rows (each holding one value per column, in the columns' order) in
// statements of several hundred rows; the full-size statement is prepared once and
// reused. Runs inside the caller's transaction, if any. onConflict, when given, ends
// every statement ("ON CONFLICT (key) DO UPDATE SET ..."): a batched upsert. Throws
// DbError.
void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, const QString &onConflict = QString());

// Inserts texts given column by column (columns[i] takes every text of values[i]; all
// lists of one length). On PostgreSQL in one statement whatever the number of rows:
// each column travels as one bound array of texts, unnested by the server, so that
// the driver binds a handful of values instead of one per cell. On SQLite as
// insertRows. Runs inside the caller's transaction, if any. Throws DbError.
void insertTextColumns(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                       const QList<QStringList> &values);

} // namespace tas::reference
