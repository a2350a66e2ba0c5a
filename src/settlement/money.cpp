#include "settlement/money.h"

#include "core/numbers.h"

namespace tas::settlement {

bool typedAmount(const QString &typed, QString *stored)
{
    qsizetype begin = 0, end = typed.size();
    while (begin < end && isNumberBlank(typed[begin]))
        ++begin;
    while (end > begin && isNumberBlank(typed[end - 1]))
        --end;
    const QString text = typed.mid(begin, end - begin);
    if (!text.isEmpty()) {
        const QStringView digits = text.startsWith(QLatin1Char('-')) ? QStringView(text).mid(1) : QStringView(text);
        if (digits.isEmpty() || isNumberBlank(digits.front()) || !plainDecimal(digits))
            return false;
    }
    if (stored)
        *stored = text;
    return true;
}

double exactSum(std::initializer_list<double> terms)
{
    ExactSum sum;
    for (double x : terms)
        sum.add(x);
    return sum.value();
}

} // namespace tas::settlement
