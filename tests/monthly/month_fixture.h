#pragma once
// A month to work in, on either engine: the installation's parameters with the period
// 200312, two units and a few employees; and a second connection to the same database,
// as a second workstation would have.
#include "db/db.h"
#include "reference/seed.h"
#include "second_connection.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QDate>
#include <QDir>
#include <QString>

namespace tas::test {

inline const QString kPeriod = QStringLiteral("200312");

// Parameters (ny 200312, bases 3600..18000, fund 2000..18000), units 001 and 002, and
//   001/7 张三  base 5000, contributing now and last month
//   001/8 李四  base 4000, contributing last month only
//   002/7 王五  same staff number in the other unit
inline void seedMonth(const QSqlDatabase &db)
{
    reference::seedInstallation(db, QDate(2003, 12, 1));
    seedUnits(db, {{.dwbm = "001", .dwmc = "第一分公司"}, {.dwbm = "002", .dwmc = "第二分公司"}});
    seedEmployees(db, {{.gh = "7", .dwbm = "001", .xm = "张三", .sfzh = "110101197001011234", .pjgz = "5000",
                        .yld = " 400", .yl2d = " 400", .eld = " 100", .SYD = " 25", .dnjfy = "11", .dnjfze = "8800",
                        .dngrjf = "4400", .sybz = "1", .bybz = "1", .bm = "00", .Y = 1, .e = 1, .s = 1,
                        .gjjpjgz = "5000", .dwgjj = " 600", .grgjj = " 600"},
                       {.gh = "8", .dwbm = "001", .xm = "李四", .sfzh = "110101197001011235", .pjgz = "4000",
                        .yld = " 320", .yl2d = " 320", .eld = " 80", .SYD = " 20", .dnjfy = "11", .dnjfze = "",
                        .dngrjf = "", .sybz = "1", .bybz = "0", .bm = "00", .Y = 1, .e = 1, .s = 1,
                        .gjjpjgz = "4000", .dwgjj = " 480", .grgjj = " 480"},
                       {.gh = "7", .dwbm = "002", .xm = "王五", .sfzh = "110101197001011236", .pjgz = "6000",
                        .yld = " 480", .yl2d = " 480", .eld = " 120", .SYD = " 30", .dnjfy = "11", .dnjfze = "",
                        .dngrjf = "", .sybz = "1", .bybz = "1", .bm = "00", .Y = 1, .e = 1, .s = 1,
                        .gjjpjgz = "6000", .dwgjj = " 720", .grgjj = " 720"}});
}

// A test on either engine in the month above.
class MonthTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        seedMonth(db());
    }
};

} // namespace tas::test
