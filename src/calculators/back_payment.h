#pragma once
// The back payment of one employee for one kind of insurance over the built-in
// periods, the enabling of the base boxes by the entered ranges, and the base entry
// with its copy into the unit average-wage boxes.
#include "calculators/back_payment_periods.h"
#include "calculators/base_limits.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>

namespace tas::calculators {

struct BackPaymentInputs {
    std::array<double, kBaseYears> bases{}; // individual base of 1993..2003
    std::array<double, kWageBoxes> wages{}; // unit average wage per wage box index
    double base(int year) const { return bases[size_t(year - kFirstBaseYear)]; }
};

struct PeriodLine {
    QString label;
    QString caption; // period text, value, months, rate and amount
    double months = 0;
    double amount = 0;
    double account = 0; // pension employee periods: credited to the individual account
};

struct KindResult {
    QList<PeriodLine> employer;
    QList<PeriodLine> employee;
    double employerTotal = 0;   // rounded half up to 0.1
    double employeeTotal = 0;   // not rounded
    double accountTotal = 0;    // pension: the account parts together
    double employeeMonths = 0;  // pension: months of the employee periods
    double settlementMonths = 0; // months inside the settlement year (when given)
};

// The start a kind computes from: the trimmed start, raised to the first month of
// that insurance (also when empty).
QString effectiveStart(Kind kind, const QString &start);

// Computes a kind over its periods. Start and end are the range boxes' texts (the
// caller has checked them); settlementYear "YYYY" counts the range's months inside
// that year.
KindResult computeKind(Kind kind, const QString &start, const QString &end, const BackPaymentInputs &in,
                       const QString &settlementYear = QString());

// The first contribution year whose base the counted months of a kind need and that
// has none (a base, or the unit average wage copied from it, of 0); 0 when every
// needed base is there. Start and end as for computeKind.
int yearWithoutBase(Kind kind, const QString &start, const QString &end, const BackPaymentInputs &in);

// The base boxes open for entry, from the six range boxes as they stand: boxes of
// the contribution years first..last among 1993..2002 (2003 is always open), and the
// year whose box takes the focus (0: none). A kind with an end starts where its
// months are counted from (an empty start at the insurance's first month); an empty
// start without an end counts as 200202.
struct BaseBoxes {
    std::array<bool, kBaseYears> enabled{};
    int focusYear = 0;
};
BaseBoxes baseBoxes(const QString &ylStart, const QString &ylEnd, const QString &elStart, const QString &elEnd,
                    const QString &syStart, const QString &syEnd);

// Enter (or leaving) a base box: the base text after the limits and the wage boxes
// written, in order, as (wage box index, text).
struct BaseEntry {
    QString limited;
    QList<QPair<int, QString>> wages;
};
BaseEntry enterBase(int year, const QString &typed);

} // namespace tas::calculators
