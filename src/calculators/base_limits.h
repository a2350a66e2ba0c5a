#pragma once
// Yearly limits of the individual contribution base of the back-payment calculator,
// contribution years 1993 to 2003, both limits included.
#include <QString>

namespace tas::calculators {

inline constexpr int kFirstBaseYear = 1993;
inline constexpr int kLastBaseYear = 2003;
inline constexpr int kBaseYears = kLastBaseYear - kFirstBaseYear + 1;

struct BaseLimits {
    int year;
    double lower;
    double upper;
};

// The limits of a contribution year 1993 to 2003.
const BaseLimits &baseLimits(int year);

// The base text after the limits: the upper limit when the value is above it, the
// lower limit when below (an empty or non-numeric text is below), else the text as
// typed.
QString limitBaseText(int year, const QString &typed);

} // namespace tas::calculators
