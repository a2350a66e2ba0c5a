/*
 * Holds the yearly lower and upper limits of the individual contribution base and applies them to
 * a typed base. baseLimits picks a year's row by its offset from 1993, and limitBaseText clamps
 * the text against that row.
 */
#include "calculators/base_limits.h"

#include "calculators/year_month.h"
#include "core/numbers.h"

#include <array>
#include <stdexcept>

namespace tas::calculators {

static const std::array<BaseLimits, kBaseYears> kLimits = {{
    {1993, 213.6, 712},
    {1994, 280, 934},
    {1995, 370, 1234},
    {1996, 464, 1546},
    {1997, 533, 1778},
    {1998, 571, 1904},
    {1999, 603, 3015},
    {2000, 707, 3537},
    {2001, 771, 3855},
    {2002, 888, 4440},
    {2003, 974, 4869},
}};

const BaseLimits &baseLimits(int year)
{
    if (year < kFirstBaseYear || year > kLastBaseYear)
        throw std::out_of_range("contribution year outside 1993-2003");
    return kLimits[size_t(year - kFirstBaseYear)];
}

QString limitBaseText(int year, const QString &typed)
{
    const BaseLimits &l = baseLimits(year);
    QString text = typed;
    // The upper limit is checked first, then the lower, and a text within both comes back
    // unchanged. Example for 1999: 3500 becomes numberText(3015), and 500 becomes numberText(603).
    if (boxValue(text) > l.upper)
        text = numberText(l.upper);
    if (boxValue(text) < l.lower)
        text = numberText(l.lower);
    return text;
}

} // namespace tas::calculators
