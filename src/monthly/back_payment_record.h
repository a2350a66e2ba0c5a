#pragma once
// The back-payment record window's save: the employee's back-payment row of the month
// with every amount as typed (a box without a number counts 0).
#include "monthly/back_payment_row.h"
#include "monthly/month_person.h"

namespace tas::monthly {

struct BackPaymentEntry {
    QString gh, dwbm, xm, period;
    QString amounts[BjbAmountCount]; // the box texts
};

struct BackPaymentSaved {
    SaveOutcome outcome = SaveOutcome::Saved;
    BackPaymentOutcome row = BackPaymentOutcome::Added; // when saved
};

// In one transaction: checks the period and that the unit still has the employee,
// then sets the row's name, period and amounts (adding the row when there is none).
BackPaymentSaved saveBackPaymentEntry(const QSqlDatabase &db, const BackPaymentEntry &e);

} // namespace tas::monthly
