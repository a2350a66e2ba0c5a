// The individual monthly contribution: raised to the next 0.1 yuan, held between the
// amounts at the limits, the upper limit tested first.
#include "reference/contribution.h"

#include <gtest/gtest.h>

using tas::reference::F_grjfe;

TEST(Contribution, RoundsUpToTheTenthAndHoldsBetweenTheLimits)
{
    struct Case { double base, rate, upper, lower, expected; };
    const Case cases[] = {
        {3000, 8, 10000, 1000, 240.0},      // 240.04 rounds back to 240.0
        {1234, 2, 10000, 1000, 24.7},       // 24.68 goes up to 24.7
        {1234.56, 8, 10000, 1000, 98.8},    // 98.7648
        {1234, 100, 10000, 1000, 1234},     // the base itself
        {987.65, 100, 10000, 500, 987.7},   // no float artefact before the rounding
        {20000, 8, 10000, 1000, 800.0},     // above the upper amount
        {500, 8, 10000, 1000, 80.0},        // below the lower amount
        {0, 8, 10000, 1000, 80.0},          // a base of 0 pays the lower amount
        {0, 100, 10000, 1000, 1000},        // ... and its base becomes the lower limit
        {3000, 0, 10000, 1000, 0.0},        // rate 0
        {3000, 8, 1000, 10000, 800.0},      // crossed limits: always the lower limit's amount
        {20000, 8, 1000, 10000, 800.0},
        {3000, 8, 980.5, 0, 78.5},          // upper amount 78.44 raised to 78.5
        {30000, 100, 9999.99, 1000, 10000}, // the limit itself raised to 0.1
        {1e308, 8, 10000, 1000, 800.0},     // a product beyond any double: above the upper amount
        {-1e308, 8, 10000, 1000, 80.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(F_grjfe(c.base, c.rate, c.upper, c.lower), c.expected)
            << c.base << " x " << c.rate << "% within " << c.lower << ".." << c.upper;
}
