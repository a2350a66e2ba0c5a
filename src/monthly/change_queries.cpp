/*
 * Read-only listings of the month's additions, removals, changes and back payments, plus the
 * archived change history, each with fixed columns in rid order.
 */
#include "monthly/change_queries.h"

namespace tas::monthly {

ResultSet monthAdditions(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT dwbm, dwmc, gh, xm, pjgz, yl, el, sy FROM GRB_ADD ORDER BY rid"));
}

ResultSet monthRemovals(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT DWBM, DWMC, gh, xm, pjgz, yl, el, sy FROM GRB_DEL ORDER BY rid"));
}

ResultSet monthChanges(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT DWBM, gh, xm, bgsm, jfbz, pjgz, yl, el, sy FROM BGLSB_QUERY ORDER BY rid"));
}

ResultSet monthBackPayments(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ,"
                                       " bgny, zryue, dwbm FROM BJB ORDER BY rid"));
}

ResultSet changeHistory(const QSqlDatabase &db, bool byName, const QString &unit, const QString &period)
{
    const QString select = QStringLiteral("SELECT dwbm, dwmc, gh, xm, bgsm, jfbz, pjgz, yl, el, sy, bgny FROM bgb_tota");
    // An empty unit text returns all of bgb_tota, and the period is ignored then.
    if (unit.isEmpty())
        return fetchAll(db, select + QStringLiteral(" ORDER BY rid"));
    // The unit text is bound as the first value; e.g. unit "01", byName false, period "202403"
    // gives "dwbm = ? AND bgny = ?" with values {"01", "202403"}.
    QString where = byName ? containsLiteral(db, QStringLiteral("dwmc")) : QStringLiteral("dwbm = ?");
    QVariantList values{unit};
    if (!period.isEmpty()) {
        where += QStringLiteral(" AND bgny = ?");
        values << period;
    }
    return fetchAll(db, select + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY rid"), values);
}

} // namespace tas::monthly
