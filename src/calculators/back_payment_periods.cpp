/*
 * Builds the three fixed period tables that computeKind, yearWithoutBase and baseBoxes read. The
 * two builders fill a Period for an employer line (priced on a wage box) or an employee line
 * (priced on a contribution year's base). kindTable builds each table once and hands out
 * references that later calls share.
 */
#include "calculators/back_payment_periods.h"

namespace tas::calculators {

namespace {

Period employer(const char *label, const char *first, const char *last, int wageBox, double rate)
{
    Period p;
    p.label = QString::fromUtf8(label);
    p.first = QString::fromUtf8(first);
    p.last = QString::fromUtf8(last);
    // Employer captions show the period as first-last; employee periods carry their own caption
    // text.
    p.text = p.first + QLatin1Char('-') + p.last;
    p.box = wageBox;
    p.rate = rate;
    return p;
}

Period employee(const char *label, const char *first, const char *last, const char *text, int year, double rate,
                double accountRate = 0, double accountCap = 0, double socialPart = 0)
{
    Period p;
    p.label = QString::fromUtf8(label);
    p.first = QString::fromUtf8(first);
    p.last = QString::fromUtf8(last);
    p.text = QString::fromUtf8(text);
    p.box = year;
    p.rate = rate;
    p.accountRate = accountRate;
    p.accountCap = accountCap;
    p.socialPart = socialPart;
    return p;
}

KindTable pension()
{
    // Pension counts from 199301. Employer periods follow calendar years through 1999 and are
    // split from 2000 on. The employer rate falls from 25.5 to 22.5 in 200012.
    KindTable t{Kind::Pension, QStringLiteral("199301"), {}, {}};
    t.employer = {
        employer("L93", "199301", "199312", 0, 25.5),
        employer("l94", "199401", "199412", 1, 25.5),
        employer("l95", "199501", "199512", 2, 25.5),
        employer("l96", "199601", "199612", 3, 25.5),
        employer("l97", "199701", "199712", 4, 25.5),
        employer("l98", "199801", "199812", 5, 25.5),
        employer("l99", "199901", "199912", 6, 25.5),
        employer("l0001_0003", "200001", "200003", 7, 25.5),
        employer("l0004_0011", "200004", "200011", kWage2000AprDec, 25.5),
        employer("l0012_0103", "200012", "200103", kWage2000AprDec, 22.5),
        employer("l0104_0203", "200104", "200203", 8, 22.5),
        employer("L0204_0303", "200204", "200303", 9, 22.5),
        employer("l0304_0403", "200304", "200403", 10, 22.5),
    };
    // Employee periods run April to March, except the first, which covers 199301 to 199403. The
    // 2002 year splits at 200206 and the 2003 year at 200308, where the employee rate rises. In
    // every row the employee rate and the account rate add up to 11. The cap is absent from s01
    // on, and the social part is 0 from s98 on.
    t.employee = {
        employee("s93", "199301", "199403", "199301-199403年度", 1993, 3, 8, 42.8, 17.8),
        employee("s94", "199404", "199503", "199404-199503年度", 1994, 3, 8, 56, 23.4),
        employee("s95", "199504", "199603", "199504-199603年度", 1995, 4, 7, 64.9, 30.9),
        employee("s96", "199604", "199703", "199604-199703年度", 1996, 4, 7, 81.2, 38.7),
        employee("s97", "199704", "199803", "199704-199803年度", 1997, 5, 6, 80.1, 44.5),
        employee("s98", "199804", "199903", "199804-199903年度", 1998, 5, 6, 171.4, 0),
        employee("s99", "199904", "200003", "199904-200003年度", 1999, 6, 5, 150.8, 0),
        employee("s00", "200004", "200103", "200004-200103年度", 2000, 6, 5, 176.9, 0),
        employee("s01", "200104", "200203", "200104-200203年度", 2001, 6, 5),
        employee("s02", "200204", "200205", "200204-200205年度", 2002, 6, 5),
        employee("s03", "200206", "200303", "200206-200303年度", 2002, 7, 4),
        employee("s04", "200304", "200307", "200304-200307年度", 2003, 7, 4),
        employee("s032", "200308", "200403", "200308-200403年度", 2003, 8, 3),
    };
    return t;
}

KindTable medical()
{
    // Medical counts from 200012, and effectiveStart raises every start to that month. The periods
    // that end earlier therefore lie wholly before any counted start. The 2000 base serves two
    // periods, first at 1 percent and then at 2.
    KindTable t{Kind::Medical, QStringLiteral("200012"), {}, {}};
    t.employer = {
        employer("el9810_9812", "199810", "199812", 5, 5.5),
        employer("el9901_9912", "199901", "199912", 6, 5.5),
        employer("el0001_0003", "200001", "200003", 7, 5.5),
        employer("el0004_0011", "200004", "200011", kWage2000AprDec, 5.5),
        employer("el0012_0103", "200012", "200103", kWage2000AprDec, 12),
        employer("el0104_0203", "200104", "200203", 8, 12),
        employer("el0204_0303", "200204", "200303", 9, 12),
        employer("el0304_0403", "200304", "200403", 10, 12),
    };
    t.employee = {
        employee("y98", "199810", "199903", "1998年度(199810-199903)", 1998, 1),
        employee("y99", "199904", "200003", "1999年度(199904-200003)", 1999, 1),
        employee("y00", "200004", "200011", "2000年度1(200004-200011)", 2000, 1),
        employee("y01", "200012", "200103", "2000年度2(200012-200103)", 2000, 2),
        employee("y02", "200104", "200203", "2001年度(200104-200203)", 2001, 2),
        employee("y03", "200204", "200303", "2002年度(200204-200303)", 2002, 2),
        employee("y04", "200304", "200403", "2003年度(200304-200403)", 2003, 2),
    };
    return t;
}

KindTable unemployment()
{
    // Unemployment counts from 199810. The employer rate doubles from 200012, while the employee
    // rate stays at 1 throughout.
    KindTable t{Kind::Unemployment, QStringLiteral("199810"), {}, {}};
    t.employer = {
        employer("sd9810_9812", "199810", "199812", 5, 1),
        employer("sd9901_9912", "199901", "199912", 6, 1),
        employer("sd0001_0003", "200001", "200003", 7, 1),
        employer("sd0004_0011", "200004", "200011", kWage2000AprDec, 1),
        employer("sd0012_0103", "200012", "200103", kWage2000AprDec, 2),
        employer("sd0104_0203", "200104", "200203", 8, 2),
        employer("sd0204_0303", "200204", "200303", 9, 2),
        employer("sd0304_0403", "200304", "200403", 10, 2),
    };
    t.employee = {
        employee("sg9810_9903", "199810", "199903", "1998年度(199810-199903)", 1998, 1),
        employee("sg9904_0003", "199904", "200003", "1999年度(199904-200003)", 1999, 1),
        employee("sg0004_0011", "200004", "200011", "2000年度1(200004-200011)", 2000, 1),
        employee("sg0012_0103", "200012", "200103", "2000年度2(200012-200103)", 2000, 1),
        employee("sg0104_0203", "200104", "200203", "2001年度(200104-200203)", 2001, 1),
        employee("sg0204_0303", "200204", "200303", "2002年度(200204-200303)", 2002, 1),
        employee("sg0304_0403", "200304", "200403", "2003年度(200304-200403)", 2003, 1),
    };
    return t;
}

} // namespace

const KindTable &kindTable(Kind kind)
{
    // Each table is built once, on the first call, and every later call returns the same object.
    static const KindTable p = pension(), m = medical(), u = unemployment();
    switch (kind) {
    case Kind::Pension: return p;
    case Kind::Medical: return m;
    case Kind::Unemployment: return u;
    }
    // This line is reached only by a value outside the three kinds, and it falls back to pension.
    return p;
}

} // namespace tas::calculators
