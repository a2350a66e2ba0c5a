// numtext() inside SQL gives the program's own number text on both engines.
#include "core/numbers.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;

class NumberTextSql : public tas::test::DbTest
{
};

TEST_P(NumberTextSql, MatchesTheProgramsNumberText)
{
    const double cases[] = {0,      9000,  11,      200312, 0.1 + 0.2, 880.6000000000001, -0.5, 1e20,
                            1e-7,   -1234.5678, 123456789012345678.0, 24.7 * 6 - 24.6 * 6, 99999999999999.9};
    for (double x : cases) {
        const QString sql = scalar(db(), "SELECT numtext(?)", {x}).toString();
        EXPECT_EQ(sql.toStdString(), numberText(x).toStdString()) << x;
    }
    // Through the lenient value of a text column, as the close uses it.
    exec(db(), "INSERT INTO grb_d (gh, zryue, dngrjf, yld) VALUES ('1', ' 10', '', '9000')");
    EXPECT_EQ(scalar(db(), "SELECT numtext(val(zryue) + 1) || '|' || numtext(val(dngrjf) + val(yld)) FROM grb_d").toString(),
              "11|9000");
}

TAS_BOTH_ENGINES(NumberTextSql);
