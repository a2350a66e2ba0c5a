#pragma once
// Reading a whole result packed (PackedRows) straight through the engine's own
// interface, without a value object per cell: SQLite's statement API on the
// connection's handle, and on the ODBC connection blocks of rows fetched at once into
// bound column buffers. The dialect chooses the one of its engine.
#include "db/db.h"
#include "db/packed_rows.h"

#include <QSqlError>
#include <optional>

struct sqlite3;

namespace tas {

// Every cell of the statement's rows as its text (numbers as the engine writes them
// as text, a REAL of SQLite as Qt writes a double), NULLs kept. Throws DbError.
PackedRows readSqliteTexts(sqlite3 *handle, const QString &sql, const QVariantList &values);
// The same through the ODBC connection handle (an SQLHDBC) of db, the texts handed
// over as UTF-16 (wide) or as the locale's narrow characters. The driver hands narrow
// texts over in the locale's character set: narrow only where that is UTF-8, where it
// saves the driver a conversion of every cell.
bool odbcTextsInUtf8();
PackedRows readOdbcTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                         bool wide = !odbcTextsInUtf8());
// The same for a statement whose rows are two texts, a row's texts joined and its mask
// of NULLs as the dialect's packedTexts makes them, cut into the columns named names.
// Nothing when a text holds the separator itself: such rows are to be read the plain way.
std::optional<PackedRows> readOdbcJoinedTexts(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                                              const QStringList &names, bool wide = !odbcTextsInUtf8());

// The failures of work done on the handles directly, with their causes (defined with
// the dialects, which read the engines' codes).
DbError sqliteHandleFailure(sqlite3 *h, int code, int systemError, const QString &what);
DbError odbcFailure(const QSqlError &e, const QVariant &connection, const QVariant &handle, short handleType,
                    const QString &statement);

} // namespace tas
