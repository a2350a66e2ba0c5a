/*
 * Registers numtext on the connection. On SQLite it is a C callback attached through the driver's
 * native handle. On any other engine it is a SQL function created in the database.
 */
#include "monthly/number_text_sql.h"

#include "core/numbers.h"
#include "db/db.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace tas::monthly {

static void sqliteNumberText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // A NULL argument gives a NULL result rather than the text of 0.
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray s = numberText(sqlite3_value_double(v)).toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before s is destroyed at the end of the call.
    sqlite3_result_text(ctx, s.constData(), int(s.size()), SQLITE_TRANSIENT);
}

void installNumberText(const QSqlDatabase &db)
{
    if (engineOf(db) == Engine::SQLite) {
        QVariant handle = db.driver()->handle();
        // The driver's handle is read as a sqlite3 pointer. An invalid handle, or a failed
        // registration, throws below.
        sqlite3 *h = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
        if (!h || sqlite3_create_function(h, "numtext", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                          &sqliteNumberText, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("无法在数据库连接上安装 numtext 函数"));
        return;
    }
    // A double keeps 15 significant digits when cast to numeric; trim_scale drops the
    // trailing zeros, and numeric text has no exponent.
    exec(db, QStringLiteral("CREATE OR REPLACE FUNCTION numtext(x double precision) RETURNS text LANGUAGE sql "
                            "IMMUTABLE PARALLEL SAFE AS $$ SELECT trim_scale(x::numeric)::text $$"));
}

} // namespace tas::monthly
