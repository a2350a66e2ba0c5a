#pragma once
// The subsidy pension of an enterprise retiree by the individual account balance
// accumulated from 1993 to the end of 1997: bands with an exclusive lower and an
// inclusive upper bound.
#include <QList>

namespace tas::calculators {

struct SubsidyBand {
    double upTo;    // upper bound, included
    double subsidy; // yuan a month
};

// The bands in ascending order; a balance above the last bound gets its subsidy.
const QList<SubsidyBand> &subsidyBands();

// 0 for a balance of 0 or less.
double subsidyPension(double balance);

} // namespace tas::calculators
