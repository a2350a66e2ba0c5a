/*
 * Reads and undoes one employee's records for the open month, keyed by staff number and unit code.
 * monthRecordsOf only reads, while cancelMonthRecords deletes and resets inside one transaction,
 * working on the rows present at that moment, so it may remove more or less than an earlier
 * look-up counted.
 */
#include "monthly/cancellation.h"

#include "db/db.h"
#include "monthly/period.h"

namespace tas::monthly {

MonthRecordsOfPerson monthRecordsOf(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    MonthRecordsOfPerson m;
    const QVariantList key{gh, dwbm};
    m.changes = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB WHERE gh = ? AND dwbm = ?"), key).toInt();
    m.backPayments = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BJB WHERE gh = ? AND dwbm = ?"), key).toInt();
    ResultSet e = fetchAll(db, QStringLiteral("SELECT xm, sfzh, pjgz FROM grb_d WHERE gh = ? AND dwbm = ? ORDER BY rid"), key);
    // With several grb_d rows for the key, the lowest rid supplies the texts; with none,
    // hasEmployee stays false and the texts stay empty.
    if (!e.rows.isEmpty()) {
        m.hasEmployee = true;
        m.xm = cellText(e.rows.first()[0]);
        m.sfzh = cellText(e.rows.first()[1]);
        m.pjgz = cellText(e.rows.first()[2]);
    }
    QSqlQuery q = exec(db, QStringLiteral("SELECT bgsm FROM bglsb_bglx WHERE gh = ? AND dwbm = ? ORDER BY rid"), key);
    while (q.next())
        m.descriptions << cellText(q.value(0));
    return m;
}

Cancelled cancelMonthRecords(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &period)
{
    Cancelled c;
    TransactionGuard tx(db);
    // Returns before any write and without commit, so a changed period leaves every table as it
    // was.
    if (!periodStillIs(db, period)) {
        c.outcome = SaveOutcome::PeriodChanged;
        return c;
    }
    const QVariantList key{gh, dwbm};
    c.backPaymentDeleted = exec(db, QStringLiteral("DELETE FROM BJB WHERE gh = ? AND dwbm = ?"), key).numRowsAffected() > 0;
    const int changes = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB WHERE gh = ? AND dwbm = ?"), key).toInt();
    if (changes > 0) {
        const QVariant first = scalar(db, QStringLiteral("SELECT MIN(rid) FROM grb_d WHERE gh = ? AND dwbm = ?"), key);
        // MIN over no rows gives NULL, so without an employee row nothing is reset or removed, yet
        // the change records are still deleted below.
        if (first.isValid() && !first.isNull()) {
            exec(db, QStringLiteral("UPDATE grb_d SET bybz = sybz WHERE rid = ?"), {first});
            // Asked while the change records still exist, before their delete below.
            if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM bglsb_bglx_xz WHERE gh = ? AND dwbm = ?"), key).toInt() > 0) {
                exec(db, QStringLiteral("DELETE FROM grb_d WHERE rid = ?"), {first});
                c.employeeRemoved = true;
            }
        }
        c.changesDeleted = exec(db, QStringLiteral("DELETE FROM BGLSB WHERE gh = ? AND dwbm = ?"), key).numRowsAffected();
    }
    tx.commit();
    return c;
}

} // namespace tas::monthly
