#include "reference/contribution.h"

#include "shell/numbers.h"

namespace tas::reference {

double F_grjfe(double jfjs, double bl, double maxpjgz, double minpjgz)
{
    double r = F2j(jfjs * bl / 100);
    const double hi = F2j(bl * maxpjgz / 100);
    const double lo = F2j(bl * minpjgz / 100);
    if (r > hi)
        r = hi;
    if (r < lo)
        r = lo;
    return r;
}

} // namespace tas::reference
