#pragma once
// The individual monthly contribution of one employee: pension, the part of it booked
// to the personal account, medical or unemployment insurance, from the contribution
// base and a rate in percent.
namespace tas::reference {

// base × rate / 100 raised to the next 0.1 yuan, then held between the same amounts
// at the upper and at the lower limit of the contribution base. The upper limit is
// tested first, so with crossed limits the lower limit's amount wins; a base of 0
// yields the amount at the lower limit. With the rate 100 the result is the base
// itself brought within the limits (both raised to 0.1). Computed in double
// precision throughout, so a base such as 987.65 is not disturbed by a float's
// binary error before the rounding.
double F_grjfe(double jfjs, double bl, double maxpjgz, double minpjgz);

// The same routine for many bases at one rate and one pair of limits: the two limit
// amounts are worked out once.
class Contribution
{
public:
    Contribution(double bl, double maxpjgz, double minpjgz);
    double operator()(double jfjs) const;

private:
    double m_rate;
    double m_hi;
    double m_lo;
};

} // namespace tas::reference
