// The month's computations without a database: the new person's amounts and housing
// fund, the base adjustment's amounts and back payments, the housing-fund proposals.
#include "monthly/base_adjustment.h"
#include "monthly/housing_fund.h"
#include "monthly/new_person.h"

#include <gtest/gtest.h>

using namespace tas::monthly;

namespace {

PersonRates rates()
{
    PersonRates r;
    r.ylgr = 8;
    r.elgr = 2;
    r.sygr = 0.5;
    r.ylgrjz = 8;
    r.maxpjgz = 9000;
    r.minpjgz = 1000;
    r.fund = {12, 12, 18000, 1000};
    return r;
}

} // namespace

TEST(NewPersonAmounts, BaseHeldBetweenTheLimits)
{
    struct Case {
        const char *typed, *base, *yl, *el, *sy;
    };
    const Case cases[] = {
        {"5000", "5000", "400", "100", "25"},
        {"99999", "9000", "720", "180", "45"}, // the upper limit's amounts
        {"500", "1000", "80", "20", "5"},      // raised to the lower limit
        {"", "1000", "80", "20", "5"},
        {"abc", "1000", "80", "20", "5"},
        {"3000.5", "3000.5", "240.1", "60.1", "15"}, // raised to the next 0.1 from a second decimal
    };
    for (const Case &c : cases) {
        BaseAmounts a = newPersonAmounts(rates(), QString::fromLatin1(c.typed));
        EXPECT_EQ(a.base, c.base) << c.typed;
        EXPECT_EQ(a.yl, c.yl) << c.typed;
        EXPECT_EQ(a.el, c.el) << c.typed;
        EXPECT_EQ(a.sy, c.sy) << c.typed;
        EXPECT_EQ(a.ylgrjz, c.yl) << c.typed;
    }
    // Crossed limits: the lower one is tested last and wins.
    PersonRates crossed = rates();
    crossed.minpjgz = 10000;
    EXPECT_EQ(newPersonAmounts(crossed, "5000").base, "10000");
}

TEST(NewPersonAmounts, HousingFundBase)
{
    struct Case {
        const char *typed, *base, *dw, *gr;
    };
    const Case cases[] = {
        {"0", "0", "0", "0"},          // no housing fund, not raised
        {"", "0", "0", "0"},
        {"1", "1000", "120", "120"},   // raised to the lower limit
        {"5000", "5000", "600", "600"},
        {"20000", "18000", "2160", "2160"},
    };
    for (const Case &c : cases) {
        FundAmounts f = newPersonFund(rates(), QString::fromLatin1(c.typed));
        EXPECT_EQ(f.base, c.base) << c.typed;
        EXPECT_EQ(f.dwgjj, c.dw) << c.typed;
        EXPECT_EQ(f.grgjj, c.gr) << c.typed;
    }
}

TEST(BaseAdjustment, BackPaymentsOfAnIncreaseAndADecrease)
{
    AdjustmentParameters p;
    p.person = rates();
    p.dwyl = 20;
    p.dwel1 = 10;
    p.dwel2 = 2;
    p.dwsy = 2;
    AdjustedEmployee e;
    e.pjgz = "1000";
    e.dnjfy = "6";
    e.yld = " 80";
    e.eld = " 20";
    e.SYD = " 5";
    struct Case {
        const char *newBase, *months;
        const char *newjs, *dwyl, *dwel, *dwsy, *gryl, *total, *own;
    };
    const Case cases[] = {
        {"1500", "6", "1500", " 600", " 360", " 60", " 240", " 1440", " 720"},
        {"1000", "6", "1000", " 0", " 0", " 0", " 0", " 960", " 480"},
        {"1500", "", "1500", " 0", " 0", " 0", " 0", " 0", " 0"},      // no months: nothing back-paid
        {"99999", "6", " 9000", " 9600", " 5760", " 960", " 3840", " 8640", " 4320"},
        {"500", "6", " 1000", " 0", " 0", " 0", " 0", " 960", " 480"}, // raised to the lower limit
    };
    for (const Case &c : cases) {
        e.dnjfy = QString::fromLatin1(c.months);
        AdjustmentFigures f = computeAdjustment(p, e, QString::fromLatin1(c.newBase), "0");
        EXPECT_EQ(f.newjs, c.newjs) << c.newBase;
        EXPECT_EQ(f.bjdwyl, c.dwyl) << c.newBase;
        EXPECT_EQ(f.bjdwel, c.dwel) << c.newBase;
        EXPECT_EQ(f.bjdwsy, c.dwsy) << c.newBase;
        EXPECT_EQ(f.bjgryl, c.gryl) << c.newBase;
        EXPECT_EQ(f.Text2, c.total) << c.newBase;
        EXPECT_EQ(f.Text3, c.own) << c.newBase;
        EXPECT_EQ(f.Text4, e.dnjfy);
    }
    // A decrease gives exactly the negative of the same increase; 12.34 goes up to 12.4.
    p.dwyl = 1.234;
    e.dnjfy = "1";
    e.pjgz = "2000";
    EXPECT_EQ(computeAdjustment(p, e, "3000", "0").bjdwyl, " 12.4");
    e.pjgz = "4000";
    EXPECT_EQ(computeAdjustment(p, e, "3000", "0").bjdwyl, "-12.4");
}

TEST(BaseAdjustment, IndividualBackPaymentsGoToTheCent)
{
    AdjustmentParameters p;
    p.person = rates();
    p.person.ylgr = 10;
    p.person.minpjgz = 100;
    AdjustedEmployee e;
    e.pjgz = "246";
    e.dnjfy = "6";
    e.yld = "24.6";
    // (24.7 - 24.6) x 6 in binary arithmetic is 0.599999...: the back payment is 0.6.
    AdjustmentFigures f = computeAdjustment(p, e, "247", "0");
    EXPECT_EQ(f.Text7, " 24.7");
    EXPECT_EQ(f.bjgryl, " 0.6");
}

TEST(HousingFund, Proposals)
{
    const FundRates r{12, 8, 18000, 1000};
    struct Case {
        const char *base, *dw, *gr;
    };
    const Case cases[] = {
        {"0", " 0", " 0"}, {"", " 0", " 0"}, {"5000", " 600", " 400"}, {"500", " 120", " 80"}, {"30000", " 2160", " 1440"},
        {"1e308", " 2160", " 1440"}, // beyond the range of the amounts: the upper limit's
    };
    AdjustmentParameters adjustment;
    adjustment.person.fund = r;
    for (const Case &c : cases) {
        FundProposal p = fundProposal(r, QString::fromLatin1(c.base));
        EXPECT_EQ(p.dwgjj, c.dw) << c.base;
        EXPECT_EQ(p.grgjj, c.gr) << c.base;
        // The base adjustment's housing-fund amounts are the same.
        AdjustmentFigures f;
        adjustFund(adjustment, QString::fromLatin1(c.base), &f);
        EXPECT_EQ(f.t_dwgjj, c.dw) << c.base;
        EXPECT_EQ(f.t_grgjj, c.gr) << c.base;
    }
}
