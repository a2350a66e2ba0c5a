#pragma once
// The adjustment of one employee's contribution base and housing-fund base during the
// year: new monthly amounts, the back payments for the months already contributed this
// year, and the save of the adjustment record, the employee's amounts and the
// back-payment row together.
#include "monthly/month_person.h"

namespace tas::monthly {

struct AdjustmentParameters {
    PersonRates person;
    double dwyl = 0, dwel1 = 0, dwel2 = 0, dwsy = 0; // employer rates, percent
};
// Throws reference::ParameterError (missing code, limit not a number).
AdjustmentParameters readAdjustmentParameters(const QSqlDatabase &db);

// The employee's row of grb_d as the adjustment shows it; texts, empty value "".
struct AdjustedEmployee {
    qint64 rid = 0;
    QString xm, pjgz, dnjfy, dnjfze, dngrjf, yld, eld, SYD, gjjpjgz;
};
struct AdjustedFound {
    int rows = 0;
    AdjustedEmployee employee; // the first row
};
AdjustedFound findAdjustedEmployee(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

// Every box the adjustment computes, as the texts shown.
struct AdjustmentFigures {
    QString newjs;                           // the new base, held between the limits
    QString Text7, Text8, Text9, Text10;     // pension, account credit, medical, unemployment
    QString t_dwgjj, t_grgjj;                // housing-fund amounts
    QString bjdwyl, bjdwel, bjdwsy;          // employer back payments
    QString bjgryl, bjgrel, bjgrsy;          // individual back payments
    QString Text4, Text2, Text3;             // months, this-year account total, individual total
};

// The housing-fund amounts of a housing-fund base (not itself limited).
void adjustFund(const AdjustmentParameters &p, const QString &fundBase, AdjustmentFigures *f);

// All figures from the new bases, against the employee's current base (js), months
// (ys) and monthly amounts. Back payments go to the cent: employer ones raised to the
// next 0.1 by their magnitude, individual ones and the totals rounded to 2 places.
AdjustmentFigures computeAdjustment(const AdjustmentParameters &p, const AdjustedEmployee &e,
                                    const QString &newBase, const QString &newFundBase);

struct AdjustmentSave {
    qint64 rid = 0;
    QString gh, dwbm, xm, period;
    QString newjsgjj;
    AdjustmentFigures figures; // the back payments as the user left them
};

// In one transaction: checks the period and the employee, appends the adjustment
// record, rewrites the employee's amounts and this-year totals, and adds the back
// payments (each to the cent) and the months to his back-payment row.
SaveOutcome saveAdjustment(const QSqlDatabase &db, const AdjustmentSave &s);

} // namespace tas::monthly
