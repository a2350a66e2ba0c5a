// The generated month: its records, apportionment and archives, and a close of it.
#include "monthly/month_end_close.h"
#include "monthly/synthetic_month.h"
#include "reference/synthetic.h"
#include "settlement/money.h"
#include "core/numbers.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;
using namespace tas::monthly;

class SyntheticMonth : public tas::test::DbTest
{
protected:
    int count(const char *sql) { return scalar(db(), QString::fromUtf8(sql)).toInt(); }
};

TEST_P(SyntheticMonth, GivesAWorkedMonthThatCloses)
{
    reference::SyntheticOptions o;
    o.units = 4;
    o.employees = 200;
    reference::generateInstallation(db(), o);
    // Sets the current month parameter to the month the close below is run for.
    exec(db(), "UPDATE CSB SET Val = '200303' WHERE cs = 'ny'");
    // Fixed bases for two employees, so that their apportionment rows can be picked out by pjgz
    // further down.
    exec(db(), "UPDATE grb_d SET pjgz = '234.5' WHERE rid = 1");
    exec(db(), "UPDATE grb_d SET pjgz = '813' WHERE rid = 2");
    SyntheticMonthOptions mo;
    // Three archived months, checked below as three distinct bgny values in both archive tables.
    mo.archiveMonths = 3;
    const SyntheticMonthCounts c = generateMonth(db(), mo);
    EXPECT_EQ(c.changes, count("SELECT COUNT(*) FROM BGLSB"));
    EXPECT_GT(c.changes, 0);
    EXPECT_EQ(c.backPayments, 8);
    EXPECT_EQ(c.apportioned, count("SELECT COUNT(*) FROM grb_d WHERE bybz = '1'"));
    EXPECT_EQ(c.units, 4);
    // The apportionment's shares as it rounds them, in single precision.
    const ResultSet fz = fetchAll(db(), "SELECT pjgz, dwyl, dwel, dwsy, SB_DWYL, SB_DWEL, SB_DWSY FROM grb_fz"
                                        " WHERE pjgz IN ('234.5', '813') ORDER BY pjgz");
    ASSERT_EQ(fz.rows.size(), 2);
    QStringList shares;
    for (const QVariantList &r : fz.rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        shares << cells.join('|');
    }
    // Each of dwyl, dwel and dwsy is its SB_ amount rounded up to the next tenth: 52.763 gives
    // 52.8, 28.14 gives 28.2, 182.925 gives 183. The single-precision 97.6 prints as 97.60001.
    EXPECT_EQ(shares.join(" / ").toStdString(), QStringList({"234.5|52.8|28.2|4.7|52.763|28.14|4.69", "813|183|97.60001|16.3|182.925|97.56|16.26"}).join(" / ").toStdString());
    EXPECT_EQ(count("SELECT COUNT(DISTINCT bgny) FROM grb_fz_view_bak"), 3);
    EXPECT_EQ(fetchAll(db(), "SELECT DISTINCT bgny FROM SBBMXBAK ORDER BY bgny").rows.size(), 3);

    // The settlements (which the archives copy) carry the parameter table's rates and
    // exact sums: every amount is the number of its own 15-digit text, a total the exact
    // sum of its parts.
    const ResultSet bak = fetchAll(db(), "SELECT ylDWJFL, elDWJFL, elDWJFLfj, syDWJFL, ylGRJFL, elGRJFL, syGRJFL,"
                                         " ylpjgzze, ylDWJNZE, ylGRJFze, ylhj, elDWJNZE, elGRJFze, elhj, syDWJNZE,"
                                         " syGRJFze, syhj, dwgjj, grgjj FROM sbbmx");
    ASSERT_FALSE(bak.rows.isEmpty());
    // Parameter codes in the order of the first seven selected columns.
    const char *rateCodes[] = {"dwyl", "dwel1", "dwel2", "dwsy", "ylgr", "elgr", "sygr"};
    for (const QVariantList &r : bak.rows) {
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(r[i].toDouble(), val(scalar(db(), "SELECT Val FROM CSB WHERE cs = ?", {rateCodes[i]}))) << rateCodes[i];
        // From column 7 on, each amount must equal the value read back from its own numberText, so
        // it carries no digits beyond that text.
        for (int i = 7; i < r.size(); ++i)
            EXPECT_EQ(r[i].toDouble(), val(QStringView(numberText(r[i].toDouble())))) << i << " " << qPrintable(numberText(r[i].toDouble()));
        // Columns 10, 13 and 16 are ylhj, elhj and syhj, each checked against the exact sum of the
        // unit and personal amounts just before it.
        for (int i : {10, 13, 16})
            EXPECT_EQ(r[i].toDouble(), settlement::exactSum({r[i - 2].toDouble(), r[i - 1].toDouble()}));
    }

    // Counted before the close so that the rows the close adds can be measured.
    const int archived = count("SELECT COUNT(*) FROM grb_fz_view_bak");
    const CloseOutcome out = MonthEndClose(db()).run("200303", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    // The close archives one row for each apportioned employee.
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_fz_view_bak"), archived + c.apportioned);
    // One balance row per unit for the closed month, four in all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM dwje_bak WHERE \"变更年月\" = '200303'"), 4);
}

TAS_BOTH_ENGINES(SyntheticMonth);
