/*
 * Checks typed amounts and totals lists of doubles exactly. A total out of range is refused, so it
 * never becomes a value.
 */
#include "settlement/money.h"

#include "core/numbers.h"
#include "db/db.h"

namespace tas::settlement {

bool typedAmount(const QString &typed, QString *stored)
{
    const TypedAmount t = readTypedAmount(typed, stored);
    // An empty box counts as accepted. Every other outcome of readTypedAmount is refused.
    return t == TypedAmount::Number || t == TypedAmount::Empty;
}

double exactSum(std::initializer_list<double> terms, const QString &name)
{
    ExactSum sum;
    for (double x : terms)
        sum.add(x);
    return exactSum(sum, name);
}

double exactSum(const ExactSum &sum, const QString &name)
{
    // Out of range throws, so no caller can store an overflowed total.
    if (!sum.inRange())
        throw sumOutOfRangeError(name);
    return sum.value();
}

} // namespace tas::settlement
