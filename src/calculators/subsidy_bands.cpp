/*
 * Looks up the monthly subsidy pension for an account balance in a static table of ascending
 * bands. It returns the subsidy of the first band whose bound covers the balance.
 */
#include "calculators/subsidy_bands.h"

namespace tas::calculators {

const QList<SubsidyBand> &subsidyBands()
{
    static const QList<SubsidyBand> bands = {
        {2438, 120},  {2678, 130},  {3158, 140},  {3637, 150},  {4119, 160},  {4601, 170},  {5077, 180},
        {5564, 186},  {6043, 192},  {6527, 198},  {7008, 204},  {7489, 210},  {7972, 216},  {8450, 222},
        {8931, 228},  {9414, 234},  {9581, 240},  {9749, 246},  {9918, 252},  {10082, 258}, {10250, 264},
    };
    return bands;
}

double subsidyPension(double balance)
{
    if (balance <= 0)
        return 0;
    // Example: 2500 passes 2438 and stops at 2678, giving 130; a balance above 10250 falls through
    // to 264.
    for (const SubsidyBand &b : subsidyBands())
        if (balance <= b.upTo)
            return b.subsidy;
    return subsidyBands().back().subsidy;
}

} // namespace tas::calculators
