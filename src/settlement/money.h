#pragma once
// Amounts typed by the user into settlement windows: what every amount box takes
// (readTypedAmount), a plain decimal number with an optional minus sign below 10^12,
// or nothing at all. Anything else ("1,000", "12abc") is refused instead of being
// read as some other number.
#include <QString>

#include <initializer_list>

namespace tas {
class ExactSum;
}

namespace tas::settlement {

// True when the text is an acceptable amount; *stored then receives what is kept:
// the ASCII text without the blanks around it ("" for an empty box).
bool typedAmount(const QString &typed, QString *stored = nullptr);

// The exact sum of amounts (each with its 15-digit decimal value), as the nearest
// double: 100 + 20 + 5 - 99.5 - 20 - 5 is 0.5, never 0.4999999999999. A total beyond
// the largest number has no value and is no 0 either: the work is refused naming the
// sum (a DbError of the cause SumOutOfRange, "<name> 的金额合计超出了数值范围，……").
double exactSum(std::initializer_list<double> terms, const QString &name);
// The same for a sum added up term by term.
double exactSum(const ExactSum &sum, const QString &name);

} // namespace tas::settlement
