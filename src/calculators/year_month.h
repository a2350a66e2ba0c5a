#pragma once
// Year-months of the back-payment calculator: six-character texts YYYYMM, compared
// as texts, counted as months; the months a range shares with a built-in period.
#include <QString>

namespace tas::calculators {

// The first and last year-month the calculator accepts.
inline const QString kFirstYearMonth = QStringLiteral("199301");
inline const QString kLastYearMonth = QStringLiteral("200312");

// The lenient number of a calculator box: blanks anywhere are skipped, then the
// number the text begins with, 0 when there is none.
double boxValue(const QString &text);

// Month number of a year-month: year * 12 + month, each part read leniently.
double monthNumber(const QString &yearMonth);

// The months common to the range [start, end] and the period [first, last], both
// ends included, 0 when they do not meet. An empty end meets no period; an empty
// start counts the period from its first month.
double periodMonths(const QString &start, const QString &end, const QString &first, const QString &last);

// Whether a box text (blanks around it removed) is an acceptable year-month: the
// empty text, or six digits with a month 01 to 12 between 199301 and 200312.
bool nyok(const QString &text);

// What is wrong with a kind's range, as the entry checks and the computation see it.
enum class RangeProblem { None, BadStart, BadEnd, EndBeforeStart };
RangeProblem checkRange(const QString &start, const QString &end);

} // namespace tas::calculators
