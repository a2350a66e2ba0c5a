#pragma once
// Number rules of the calculators: the rise of an amount to the next 0.1 that is
// symmetric for negative amounts, the value of an amount at 15 significant digits,
// and the two number texts the windows show. A figure beyond the range of numbers has
// no value and no text: each of them throws NumberOutOfRange (core/numbers.h) for it.
#include <QString>

namespace tas::calculators {

// F2j on the amount's size: 21.31 gives 21.4 and -21.31 gives -21.4.
double raiseToTenth(double x);

// The value of x's 15-significant-digit text: every amount enters sums and the
// database as this value (21.4 * 12 is 256.8).
double at15(double x);

// A number in a caption: a blank before a value of 0 or more, "-" before a negative
// one, no 0 before the point (" .5"), no trailing zeros, 15 significant digits.
QString captionNumber(double x);
// The same without the leading blank (the totals).
QString totalNumber(double x);

} // namespace tas::calculators
