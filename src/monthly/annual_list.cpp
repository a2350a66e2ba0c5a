/*
 * Reads and edits the annual list NDQSB. Rows are read ordered by the byte order of dwbm and then
 * gh, as the database dialect expresses it, and the wage total comes from NDQSB_TOTA. An edit is a
 * compare-and-set UPDATE inside a transaction that also checks the period. When no row changes,
 * the row is read again to tell a deleted row from a changed one.
 */
#include "monthly/annual_list.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "monthly/period.h"
#include "reference/units.h"

namespace tas::monthly {

ResultSet readAnnualList(const QSqlDatabase &db)
{
    const Dialect &dialect = dialectOf(db);
    // rid comes last, so rows with the same unit and staff number keep a fixed order between
    // reads.
    return fetchAll(db, QStringLiteral("SELECT rid, dwbm, gh, xm, sfzh, zryue, pjgz FROM NDQSB ORDER BY %1, %2, rid")
                            .arg(dialect.byteOrder(QStringLiteral("dwbm")), dialect.byteOrder(QStringLiteral("gh"))));
}

QString annualListTotal(const QSqlDatabase &db)
{
    return numberText(val(scalar(db, QStringLiteral("SELECT tota FROM NDQSB_TOTA"))));
}

ListEdit setAnnualListValue(const QSqlDatabase &db, const QString &period, qint64 rid, const QString &column,
                            const QString &readValue, const QString &newValue, QString *current)
{
    // Only these two names get past this check. The lowercased name is later spliced into the SQL
    // text, so no other column text reaches the statement.
    if (column.compare(QLatin1String("dwbm"), Qt::CaseInsensitive) != 0
        && column.compare(QLatin1String("pjgz"), Qt::CaseInsensitive) != 0)
        return ListEdit::NotEditable;
    const QString name = column.toLower();
    TransactionGuard tx(db);
    if (!periodStillIs(db, period))
        return ListEdit::PeriodChanged;
    if (name == QLatin1String("dwbm") && !reference::unitName(db, newValue))
        return ListEdit::NoSuchUnit;
    // COALESCE lets a NULL cell match an empty readValue. If another workstation changed the cell
    // meanwhile, no row matches and nothing is written.
    QSqlQuery q = exec(db, QStringLiteral("UPDATE NDQSB SET %1 = ? WHERE rid = ? AND COALESCE(%1, '') = ?").arg(name),
                       {newValue, rid, readValue});
    const bool saved = q.numRowsAffected() == 1;
    q.finish();
    tx.commit();
    if (saved)
        return ListEdit::Saved;
    // This read runs after the commit: an invalid result means the row no longer exists (Gone);
    // otherwise its current value is passed back with ChangedMeanwhile.
    const QVariant now = scalar(db, QStringLiteral("SELECT COALESCE(%1, '') FROM NDQSB WHERE rid = ?").arg(name), {rid});
    if (!now.isValid())
        return ListEdit::Gone;
    if (current)
        *current = now.toString();
    return ListEdit::ChangedMeanwhile;
}

} // namespace tas::monthly
