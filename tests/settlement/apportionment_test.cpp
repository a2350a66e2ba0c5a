// The apportionment of the employer contributions: shares, rebuild, adjustments,
// totals and differences.
#include "core/numbers.h"
#include "settlement/apportionment.h"
#include "settlement/money.h"
#include "reference/parameters.h"
#include "settlement_fixture.h"

#include <optional>

using namespace tas;
using namespace tas::settlement;

TEST(EmployerShares, RoundTheChargedSharesUpAndTheReferenceSharesToThreeDecimals)
{
    // The first rate is the pension percentage; in the cases the middle two add up to 12% for dwel
    // and the last gives dwsy. Worked for 234.5: 22.5% is 52.7625, stored as 52.763 to three
    // decimals and charged as 52.8, rounded up to tenths; 12% is 28.14, charged as 28.2; 2% is
    // 4.69, charged as 4.7.
    const EmployerRates rates{22.5, 2, 10, 2};
    struct Case { double base; const char *dwyl, *dwel, *dwsy, *sbDwyl, *sbDwel, *sbDwsy; };
    const Case cases[] = {
        {234.5, "52.8", "28.2", "4.7", "52.763", "28.14", "4.69"},
        {200, "45", "24", "4", "45", "24", "4"},
        {0, "0", "0", "0", "0", "0", "0"},
        // 16.3 + 81.3 is 97.6, not a single-precision 97.60001.
        {813, "183", "97.6", "16.3", "182.925", "97.56", "16.26"},
    };
    for (const Case &c : cases) {
        const EmployerShares s = employerShares(c.base, rates);
        EXPECT_EQ(s.dwyl, c.dwyl) << c.base;
        EXPECT_EQ(s.dwel, c.dwel) << c.base;
        EXPECT_EQ(s.dwsy, c.dwsy) << c.base;
        EXPECT_EQ(s.sbDwyl, c.sbDwyl) << c.base;
        EXPECT_EQ(s.sbDwel, c.sbDwel) << c.base;
        EXPECT_EQ(s.sbDwsy, c.sbDwsy) << c.base;
    }
    // Another rate in the parameters gives other shares.
    EXPECT_EQ(employerShares(200, {20, 2, 10, 2}).dwyl, QStringLiteral("40"));
}

TEST(TypedAmount, AcceptsPlainDecimalsWithAnOptionalMinusOrNothing)
{
    struct Case { const char *typed; bool ok; const char *stored; };
    // Surrounding blanks are trimmed and an all-blank input stores an empty amount; full-width
    // digits and minus read as ASCII; '.5', '12.' and '-0' are normalised. Separators, exponents,
    // a plus sign, a blank after the minus, a doubled minus and any magnitude from 10^12 up are
    // refused.
    const Case cases[] = {{"0.5", true, "0.5"},   {"-0.1", true, "-0.1"}, {" 12 ", true, "12"}, {"", true, ""},
                          {"  ", true, ""},       {".5", true, "0.5"},    {"12.", true, "12"},  {"-0", true, "0"},     {"1,000", false, ""}, {"１２", true, "12"},
                          {"12abc", false, ""},   {"-", false, ""},       {"--1", false, ""},   {"1e3", false, ""},
                          {"- 1", false, ""},     {"+1", false, ""},      {"－５", true, "-5"},
                          {"999999999999.99", true, "999999999999.99"},  {"1000000000000", false, ""},
                          {"-1000000000000", false, ""}};
    for (const Case &c : cases) {
        QString stored = QStringLiteral("untouched");
        EXPECT_EQ(typedAmount(QString::fromUtf8(c.typed), &stored), c.ok) << c.typed;
        // Only accepted inputs have their stored text checked.
        if (c.ok) {
            EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.typed;
        }
    }
}

class Apportionment : public tas::test::SettlementTest
{
};

TEST_P(Apportionment, RebuildApportionsEveryContributingPersonOnce)
{
    addUnit("001", "一分厂");
    addUnit("002", "二分厂");
    addEmployee("001", "10", "234.5");
    addEmployee("001", "9", "200");
    addEmployee("002", "1", "813");
    // The fourth argument '0' marks this employee as not contributing, so the rebuild skips him
    // and writes three rows.
    addEmployee("002", "2", "500", "0"); // not contributing this month
    const RebuildResult r = rebuildApportionment(db(), "202603");
    EXPECT_FALSE(r.busy);
    EXPECT_EQ(r.rows, 3);
    const ResultSet rows = fetchAll(db(), "SELECT dwbm, gh, dwmc, pjgzyl, pjgzel, pjgzsy, dwyl, dwel, dwsy, SB_DWYL,"
                                          " SB_DWEL, SB_DWSY, bgny, bybz, Y, TZ_YB FROM grb_fz ORDER BY dwbm, gh");
    ASSERT_EQ(rows.rows.size(), 3);
    auto row = [&](int i) {
        QStringList out;
        for (const QVariant &v : rows.rows[i])
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out.join('|');
    };
    // The base is repeated into all three base columns, the shares are those of employerShares,
    // bgny is the period passed, bybz 1, Y 0, and there is no adjustment yet.
    EXPECT_EQ(row(0), "001|10|一分厂|234.5|234.5|234.5|52.8|28.2|4.7|52.763|28.14|4.69|202603|1|0|<null>");
    EXPECT_EQ(row(1), "001|9|一分厂|200|200|200|45|24|4|45|24|4|202603|1|0|<null>");
    EXPECT_EQ(row(2), "002|1|二分厂|813|813|813|183|97.6|16.3|182.925|97.56|16.26|202603|1|0|<null>");

    // The grid orders by unit, then by the staff number's value.
    const PackedRows grid = apportionmentRows(db());
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(0, 2), "9");
    EXPECT_EQ(grid.text(1, 2), "10");

    // A second rebuild gives the same rows and clears the adjustments typed between.
    const qint64 rid = grid.row(0).last().toLongLong();
    EXPECT_EQ(saveAdjustment(db(), rid, AdjustmentKind::Pension, "0.5", "202603"), AdjustmentOutcome::Saved);
    EXPECT_EQ(typedAdjustmentRows(db()), 1);
    EXPECT_EQ(rebuildApportionment(db(), "202603").rows, 3);
    EXPECT_EQ(typedAdjustmentRows(db()), 0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM grb_fz"), "3");
    // The adjustment's row is gone after the rebuild; saving to it says so.
    EXPECT_EQ(saveAdjustment(db(), rid, AdjustmentKind::Pension, "1", "202603"), AdjustmentOutcome::RowGone);
}

TEST_P(Apportionment, RebuildWithoutContributorsLeavesTheTableEmpty)
{
    addUnit("001", "一分厂");
    addEmployee("001", "1", "300", "0");
    EXPECT_EQ(rebuildApportionment(db(), "202603").rows, 0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM grb_fz"), "0");
    const ApportionmentTotals t = apportionmentTotals(db());
    // With no rows the totals come out as zero.
    EXPECT_EQ(t.dwyl1, 0);
    EXPECT_EQ(t.pjgz, 0);
}

TEST_P(Apportionment, RebuildRefusesAMissingPeriodOrRateAndChangesNothing)
{
    addUnit("001", "一分厂");
    addEmployee("001", "1", "300");
    rebuildApportionment(db(), "202603");
    // An empty or non-numeric period, a rate that is not a number and a missing rate all raise
    // ParameterError; the 202603 rows still present show the refused rebuilds removed nothing.
    EXPECT_THROW(rebuildApportionment(db(), ""), reference::ParameterError);
    EXPECT_THROW(rebuildApportionment(db(), "变更年月"), reference::ParameterError);
    setParameter("dwel2", "十");
    EXPECT_THROW(rebuildApportionment(db(), "202604"), reference::ParameterError);
    exec(db(), "DELETE FROM CSB WHERE cs = 'dwsy'");
    EXPECT_THROW(readEmployerRates(db()), reference::ParameterError);
    EXPECT_EQ(cell("SELECT bgny FROM grb_fz"), "202603");
}

TEST_P(Apportionment, AdjustmentsReachTheirRowAndTheTotalsAfterAdjustment)
{
    addUnit("001", "一分厂");
    addEmployee("001", "1", "200");
    addEmployee("001", "2", "234.5");
    rebuildApportionment(db(), "202603");
    const PackedRows grid = apportionmentRows(db());
    const qint64 first = grid.row(0).last().toLongLong();
    EXPECT_EQ(saveAdjustment(db(), first, AdjustmentKind::Pension, "0.5", "202603"), AdjustmentOutcome::Saved);
    EXPECT_EQ(saveAdjustment(db(), first, AdjustmentKind::Unemployment, "-0.4", "202603"), AdjustmentOutcome::Saved);
    // '1,000' is refused as NotAnAmount and writes nothing.
    EXPECT_EQ(saveAdjustment(db(), first, AdjustmentKind::Medical, "1,000", "202603"), AdjustmentOutcome::NotAnAmount);
    EXPECT_EQ(cell("SELECT TZ_YB FROM grb_fz WHERE gh = '1'"), "0.5");
    EXPECT_EQ(cell("SELECT TZ_EL FROM grb_fz WHERE gh = '1'"), "<null>");
    EXPECT_EQ(cell("SELECT TZ_YB FROM grb_fz WHERE gh = '2'"), "<null>");
    const ApportionmentTotals t = apportionmentTotals(db());
    // Worked: bases 200 + 234.5; dwyl1 is the charged 45 + 52.8 = 97.8 and dwyl2 adds the 0.5
    // adjustment; dwsy1 is 4 + 4.7 = 8.7 and dwsy2 takes off the 0.4; no accepted adjustment
    // touched dwel, so its two totals match.
    EXPECT_DOUBLE_EQ(t.pjgz, 434.5);
    EXPECT_DOUBLE_EQ(t.dwyl1, 97.8);
    EXPECT_DOUBLE_EQ(t.dwyl2, 98.3);
    EXPECT_DOUBLE_EQ(t.dwsy1, 8.7);
    EXPECT_DOUBLE_EQ(t.dwsy2, 8.3);
    EXPECT_DOUBLE_EQ(t.dwel2, t.dwel1);
    EXPECT_DOUBLE_EQ(t.gryl, 20);
    // The differences: the person with base 234.5 differs, the one with 200 does not.
    const PackedRows persons = personDifferences(db());
    // Only staff 2 differs, 52.8 charged against 52.763, while staff 1 has 45 for both.
    ASSERT_EQ(persons.rowCount(), 1);
    EXPECT_EQ(persons.text(0, 2), "2");
    const ResultSet units = unitDifferences(db());
    ASSERT_EQ(units.rows.size(), 1);
    EXPECT_EQ(units.rows[0][0].toString(), "001");
    // The unit's charged 97.8 against the three-place 45 + 52.763 = 97.763.
    EXPECT_DOUBLE_EQ(val(units.rows[0][2]), 97.8);
    EXPECT_DOUBLE_EQ(val(units.rows[0][3]), 97.763);
    EXPECT_EQ(apportionmentPeriods(db()), QStringList{"202603"});
}

// A person differs when the two shares' values differ, whatever their texts: the same
// value written twice differs from nothing, a share never written counts 0.
TEST_P(Apportionment, PersonDifferencesCompareTheSharesValues)
{
    struct Case { const char *gh; std::optional<QString> charged, threePlace; bool differs; };
    // A blank-led text or trailing zero equals its value; a missing share, an empty text and 'abc'
    // all count 0; 4013.9 and 4013.91 differ, so a hundredth is enough to list a person.
    const Case cases[] = {
        {"1", "4050", "4050", false},       {"2", "4050", " 4050.0", false}, {"3", std::nullopt, "", false},
        {"4", std::nullopt, "0", false},    {"5", std::nullopt, "5", true},  {"6", "5", std::nullopt, true},
        {"7", "abc", " 0", false},          {"8", "4013.9", "4013.91", true},
    };
    addUnit("001", "一分厂");
    for (const Case &c : cases)
        addEmployee("001", c.gh, "200");
    rebuildApportionment(db(), "202603");
    // nullopt binds as a null QVariant, so the share is written as SQL NULL.
    const auto value = [](const std::optional<QString> &t) { return t ? QVariant(*t) : QVariant(); };
    for (const Case &c : cases)
        exec(db(), "UPDATE grb_fz SET dwyl = ?, SB_DWYL = ? WHERE gh = ?",
             {value(c.charged), value(c.threePlace), QString::fromLatin1(c.gh)});
    QStringList expected, listed;
    for (const Case &c : cases)
        if (c.differs)
            expected << QString::fromLatin1(c.gh);
    const PackedRows persons = personDifferences(db());
    for (qsizetype r = 0; r < persons.rowCount(); ++r)
        listed << persons.text(r, 2);
    EXPECT_EQ(listed, expected);
}

// Each test of the fixture runs once per database engine.
TAS_BOTH_ENGINES(Apportionment);
