/*
 * Reads the month's declaration totals and the summed unit settlement totals as texts so they can
 * be set side by side, and lists the archived settlements. declarationTotals gives nothing when no
 * declaration row exists, while settlementTotals always returns a value whose fields stay empty
 * when nothing is read. settlementHistory filters by unit code or by name, or returns every row
 * for an empty text.
 */
#include "settlement/comparison.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "settlement/money.h"

#include <QSqlQuery>

namespace tas::settlement {

std::optional<DeclarationTotals> declarationTotals(const QSqlDatabase &db)
{
    // Only the first row in rid order is read, so a second declaration row is ignored.
    QSqlQuery q = exec(db, QStringLiteral("SELECT a8, a6, a16, jbeldw, fjeldw, qtyjel, sum_gr FROM sbb ORDER BY rid"));
    if (!q.next())
        return std::nullopt;
    DeclarationTotals t;
    t.pension = q.value(0).toString();
    t.individual = q.value(1).toString();
    t.unemployment = q.value(2).toString();
    // Added as the declaration adds its medical total: exactly, and named when beyond
    // the largest number.
    t.medical = numberText(exactSum({val(q.value(3)), val(q.value(4)), val(q.value(5)), val(q.value(6))},
                                    QStringLiteral("jbeldw、fjeldw、qtyjel、sum_gr")));
    return t;
}

SettlementTotals settlementTotals(const QSqlDatabase &db)
{
    SettlementTotals t;
    QSqlQuery q = exec(db, QStringLiteral("SELECT ylhj_sum, elhj_sum, syhj_sum FROM SBBmx_sum"));
    if (q.next()) {
        // A NULL sum stays empty text instead of turning into the text of 0.
        auto text = [](const QVariant &v) { return v.isNull() ? QString() : numberText(val(v)); };
        t.pension = text(q.value(0));
        t.medical = text(q.value(1));
        t.unemployment = text(q.value(2));
    }
    return t;
}

ResultSet settlementHistory(const QSqlDatabase &db, const QString &text, bool byName)
{
    const Dialect &d = dialectOf(db);
    QString where;
    QVariantList values;
    // An empty text adds neither a WHERE clause nor a bound value, so every archived row comes
    // back. Either condition takes the text as its one bound value.
    if (!text.isEmpty()) {
        where = byName ? QStringLiteral(" WHERE ") + d.containsLiteral(QStringLiteral("\"单位名称\""))
                       : QStringLiteral(" WHERE \"单位编码\" = ?");
        values << text;
    }
    // The filter begins with a blank, so it lands after the view name. Rows of equal code and
    // month keep a fixed order by rid.
    return fetchAll(db, QStringLiteral("SELECT * FROM sbbmx_V%1 ORDER BY %2, %3, rid")
                            .arg(where, d.byteOrder(QStringLiteral("\"单位编码\"")),
                                 d.byteOrder(QStringLiteral("\"变更年月\""))),
                    values);
}

} // namespace tas::settlement
