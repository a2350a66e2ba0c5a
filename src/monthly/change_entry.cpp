/*
 * Lists the change types and records one employee's change for the month; recordChange confirms
 * the period and the employee row before writing the change record and the month flag in one
 * transaction.
 */
#include "monthly/change_entry.h"

#include "db/dialect.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/period.h"

namespace tas::monthly {

QList<OfferedChangeType> offeredChangeTypes(const QSqlDatabase &db)
{
    QList<OfferedChangeType> out;
    // Types come by code in byte order, rid breaking ties between equal codes.
    QSqlQuery q = exec(db, QStringLiteral("SELECT bglx, bgsm, jfbz, xzbz FROM bglx ORDER BY %1, rid")
                                     .arg(dialectOf(db).byteOrder(QStringLiteral("bglx"))));
    while (q.next())
        out << OfferedChangeType{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()};
    return out;
}

SaveOutcome recordChange(const QSqlDatabase &db, const ChangeRecord &c)
{
    TransactionGuard tx(db);
    // Each early return skips the commit, so neither the record nor the flag is written.
    if (!periodStillIs(db, c.period))
        return SaveOutcome::PeriodChanged;
    if (!employeeStillThere(db, c.rid, c.gh, c.dwbm))
        return SaveOutcome::PersonGone;
    exec(db,
         QStringLiteral("INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {c.gh, c.xm, c.bglx, c.jfbz, val(QStringView(c.pjgz)), val(QStringView(c.yl)), val(QStringView(c.el)),
          val(QStringView(c.sy)), c.period, c.dwbm});
    exec(db,
         QStringLiteral("UPDATE grb_d SET bybz = ? WHERE rid = ? AND (bybz IS NULL OR bybz <> ?)"),
         {c.jfbz, c.rid, c.jfbz});
    tx.commit();
    return SaveOutcome::Saved;
}

} // namespace tas::monthly
