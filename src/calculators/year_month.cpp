/*
 * Converts box text to numbers and checks YYYYMM year-month entries. boxValue drops every
 * whitespace character before val, so " 1 234 " reaches val as "1234". checkRange tests the start,
 * then the end, then their order.
 */
#include "calculators/year_month.h"

#include "core/numbers.h"

namespace tas::calculators {

double boxValue(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            compact += c;
    return val(QStringView(compact));
}

double monthNumber(const QString &yearMonth)
{
    return boxValue(yearMonth.left(4)) * 12 + boxValue(yearMonth.mid(4, 2));
}

// Clips the range to first..last by comparing the YYYYMM text. For example, 200103..200206 within
// 200101..200112 gives 10 months, and a range entirely outside the bounds gives 0.
double periodMonths(const QString &start, const QString &end, const QString &first, const QString &last)
{
    const QString &from = start > first ? start : first;
    const QString &to = end > last ? last : end;
    double months = monthNumber(to) - monthNumber(from) + 1;
    return months < 0 ? 0 : months;
}

bool nyok(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    if (t.size() != 6)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int month = t.mid(4, 2).toInt();
    return month >= 1 && month <= 12 && t >= kFirstYearMonth && t <= kLastYearMonth;
}

RangeProblem checkRange(const QString &start, const QString &end)
{
    if (!nyok(start))
        return RangeProblem::BadStart;
    if (!nyok(end))
        return RangeProblem::BadEnd;
    if (end.trimmed() < start.trimmed())
        return RangeProblem::EndBeforeStart;
    return RangeProblem::None;
}

} // namespace tas::calculators
