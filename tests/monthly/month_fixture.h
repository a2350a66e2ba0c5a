#pragma once
// A month to work in, on either engine: the installation's parameters with the period
// 200312, two units and a few employees; and a second connection to the same database,
// as a second workstation would have.
#include "db/db.h"
#include "reference/seed.h"
#include "second_connection.h"
#include "test_database.h"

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
    exec(db, "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '第一分公司'), ('002', '第二分公司')");
    exec(db, "INSERT INTO grb_d (gh, dwbm, xm, sfzh, pjgz, yld, yl2d, eld, SYD, dnjfy, dnjfze, dngrjf, gjjpjgz, dwgjj,"
             " grgjj, sybz, bybz, bm, Y, e, s) VALUES"
             " ('7', '001', '张三', '110101197001011234', '5000', ' 400', ' 400', ' 100', ' 25', '11', '8800', '4400',"
             "  '5000', ' 600', ' 600', '1', '1', '00', 1, 1, 1),"
             " ('8', '001', '李四', '110101197001011235', '4000', ' 320', ' 320', ' 80', ' 20', '11', '', '', '4000',"
             "  ' 480', ' 480', '1', '0', '00', 1, 1, 1),"
             " ('7', '002', '王五', '110101197001011236', '6000', ' 480', ' 480', ' 120', ' 30', '11', '', '', '6000',"
             "  ' 720', ' 720', '1', '1', '00', 1, 1, 1)");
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
