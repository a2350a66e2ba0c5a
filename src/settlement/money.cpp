#include "settlement/money.h"

#include "core/numbers.h"

namespace tas::settlement {

bool typedAmount(const QString &typed, QString *stored)
{
    const TypedAmount t = readTypedAmount(typed, stored);
    return t == TypedAmount::Number || t == TypedAmount::Empty;
}

double exactSum(std::initializer_list<double> terms)
{
    ExactSum sum;
    for (double x : terms)
        sum.add(x);
    return sum.value();
}

} // namespace tas::settlement
