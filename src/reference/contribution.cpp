#include "reference/contribution.h"

#include "core/numbers.h"

#include <cmath>

namespace tas::reference {

Contribution::Contribution(double bl, double maxpjgz, double minpjgz)
    : m_rate(bl), m_hi(F2j(bl * maxpjgz / 100)), m_lo(F2j(bl * minpjgz / 100))
{
}

double Contribution::operator()(double jfjs) const
{
    // An amount beyond the range of a double is above the upper amount (below the
    // lower one when negative), as the base is.
    const double product = jfjs * m_rate / 100;
    double r = std::isfinite(product) ? F2j(product) : product;
    if (r > m_hi)
        r = m_hi;
    if (r < m_lo)
        r = m_lo;
    return r;
}

double F_grjfe(double jfjs, double bl, double maxpjgz, double minpjgz)
{
    return Contribution(bl, maxpjgz, minpjgz)(jfjs);
}

} // namespace tas::reference
