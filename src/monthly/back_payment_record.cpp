/*
 * Saves what the back-payment record window typed. Inside one transaction it checks the period and
 * that grb_d still holds the staff number in that unit, then writes every amount through
 * writeBackPaymentRow with Set, not Add.
 */
#include "monthly/back_payment_record.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/period.h"

namespace tas::monthly {

BackPaymentSaved saveBackPaymentEntry(const QSqlDatabase &db, const BackPaymentEntry &e)
{
    BackPaymentSaved out;
    TransactionGuard tx(db);
    if (!periodStillIs(db, e.period)) {
        out.outcome = SaveOutcome::PeriodChanged;
        return out;
    }
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d WHERE gh = ? AND dwbm = ?"), {e.gh, e.dwbm}).toLongLong() == 0) {
        out.outcome = SaveOutcome::PersonGone;
        return out;
    }
    BackPaymentWrite w;
    w.gh = e.gh;
    w.dwbm = e.dwbm;
    w.xm = e.xm.isNull() ? QStringLiteral("") : e.xm;
    w.bgny = e.period;
    for (int i = 0; i < BjbAmountCount; ++i)
        w.amounts[i] = AmountWrite::set(val(QStringView(e.amounts[i])));
    out.row = writeBackPaymentRow(db, w, e.period);
    tx.commit();
    return out;
}

} // namespace tas::monthly
