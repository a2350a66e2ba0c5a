// The month's stored queries: their columns, their definitions and their order.
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;

// Fixture whose two helpers turn query results into plain strings, so whole results and column
// lists compare with a single equality.
class MonthlyQueries : public tas::test::DbTest
{
protected:
    // Each row becomes its cells joined by '|'. NULL shows as "<null>" so that it can't pass for
    // an empty text; for example, the row ('A', NULL, 3) gives "A|<null>|3".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : fetchAll(db(), sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // WHERE 1 = 0 returns no rows but still carries the column names. The query name is pasted
    // into the SQL unquoted, so it must be a plain identifier.
    QStringList columns(const QString &query)
    {
        return fetchAll(db(), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(query)).columns;
    }
};

TEST_P(MonthlyQueries, OfferTheColumnsTheirReadersUse)
{
    // Only the leading columns are listed, and any columns after them go unchecked. Names are
    // compared in lower case, so "DWBM" matches "dwbm".
    struct Case { const char *query; QStringList leading; };
    const Case cases[] = {
        {"bglx", {"bglx", "bgsm", "jfbz", "xzbz"}},
        {"BGLSB_QUERY", {"DWBM", "gh", "xm", "bgsm", "jfbz", "pjgz", "yl", "el", "sy"}},
        {"GRB_ADD", {"dwbm", "dwmc", "gh", "xm", "pjgz", "yl", "el", "sy"}},
        {"GRB_DEL", {"DWBM", "DWMC", "gh", "xm", "pjgz", "yl", "el", "sy"}},
        {"bgb_tota", {"dwbm", "dwmc", "gh", "xm", "bgsm", "jfbz", "pjgz", "yl", "el", "sy", "bgny"}},
        {"bglsb_bglx", {"gh", "dwbm", "bgsm"}},
        {"bglsb_bglx_xz", {"gh", "dwbm"}},
        {"grb_gjj", {"DWBM", "DWMC", "GH", "XM", "gjjPJGZ", "DWGJJ", "GRGJJ"}},
        {"grb_fz_view", {"dwbm", "dwmc", "gh", "xm", "sfzh", "pjgz", "dwyl", "tz_yb", "yl", "dwel", "tz_el", "el",
                         "dwsy", "tz_sy", "sy", "dwgjj", "grgjj", "bz", "bgny"}},
        {"dwje_v", {"单位编码", "单位名称", "上月结余", "本月新增", "本月支出", "其他支出", "联系人", "联系电话",
                    "变更年月", "其他支出备注"}},
        {"bjb_SUM_DWBM", {"dwbm", "SUM_GRYLBJ", "SUM_grelbj", "SUM_GRSYBJ", "SUM_DWYLBJ", "SUM_DWELBJ", "SUM_DWSYBJ",
                          "sum_dwgjjbj", "sum_grgjjbj"}},
    };
    for (const Case &c : cases) {
        // mid() cuts the result to the expected length. The size assertion then catches a query
        // that has fewer columns than listed.
        const QStringList got = columns(c.query).mid(0, c.leading.size());
        ASSERT_EQ(got.size(), c.leading.size()) << c.query;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].toLower(), c.leading[i].toLower()) << c.query << " column " << i;
    }
    // The archives take the columns of their sources, in the same order.
    EXPECT_EQ(columns("SBBMX_BF"), columns("SBBMXBAK").mid(0, 29));
    EXPECT_EQ(columns("grb_fz_view"), columns("grb_fz_view_bak").mid(0, 19));
    EXPECT_EQ(columns("dwje_v"), columns("dwje_bak").mid(0, 10));
    EXPECT_EQ(columns("sbb"), columns("SBBBAK"));
    EXPECT_EQ(columns("sbb").size(), 28); // 27 and the hidden key
}

TEST_P(MonthlyQueries, CodesSortByBytesAndFlagsDecideStartersAndLeavers)
{
    // The row 'a' has bz '0' and is missing from the expected list, so such codes are left out.
    // Codes compare as text by bytes: "10" comes before "9", digits before capitals, and capitals
    // before lower case.
    exec(db(), "INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES ('b1', '乙', '1', '0', '1'), ('B2', '丙', '1', '0', '1'),"
               " ('10', '丁', '0', '0', '1'), ('9', '戊', '0', '0', '1'), ('a', '不用', '0', '0', '0')");
    EXPECT_EQ(rows("SELECT bglx FROM bglx"), QStringList({"10", "9", "B2", "b1"}));

    // Six people cover sybz '1', NULL and '0' against bybz '1' and '0'. GRB_ADD yields 2 and 3
    // (bybz '1' with sybz not '1', NULL included). GRB_DEL yields only 4 (sybz '1', bybz '0').
    exec(db(), "INSERT INTO grb_d (gh, dwbm, sybz, bybz) VALUES ('1', 'A', '1', '1'), ('2', 'A', NULL, '1'),"
               " ('3', 'A', '0', '1'), ('4', 'A', '1', '0'), ('5', 'A', NULL, '0'), ('6', 'A', '0', '0')");
    EXPECT_EQ(rows("SELECT gh FROM GRB_ADD"), QStringList({"2", "3"}));
    EXPECT_EQ(rows("SELECT gh FROM GRB_DEL"), QStringList({"4"}));
}

TEST_P(MonthlyQueries, TotalsGiveOneRowAndZeroForMissingValues)
{
    // With NDQSB empty, the total is still one row holding "0", not an empty result or a NULL.
    EXPECT_EQ(rows("SELECT * FROM NDQSB_TOTA"), QStringList({"0"}));
    // The sum is 1500.5 + 0 + 20 = 1520.5: the empty text counts as zero and ' 20x' gives its
    // leading 20.
    exec(db(), "INSERT INTO NDQSB (nd, gh, pjgz) VALUES ('2003', '1', '1500.5'), ('2003', '2', ''), ('2003', '3', ' 20x')");
    EXPECT_EQ(rows("SELECT * FROM NDQSB_TOTA"), QStringList({"1520.5"}));

    // The sums are 10.5 + 0.1 = 10.6, printed without binary noise. The NULL beside 3 sums to 3,
    // and SUM_grelbj, with nothing inserted, gives 0 rather than NULL.
    exec(db(), "INSERT INTO BJB (gh, dwbm, ZHGRBJ, dwgjjbj) VALUES ('1', 'A', 10.5, NULL), ('2', 'A', 0.1, 3)");
    EXPECT_EQ(rows("SELECT dwbm, SUM_GRYLBJ, SUM_grelbj, sum_dwgjjbj FROM bjb_SUM_DWBM"), QStringList({"A|10.6|0|3"}));
}

TAS_BOTH_ENGINES(MonthlyQueries);
