/*
 * Test base and helpers for the settlement tests, which write a small installation straight into
 * the tables. SettlementTest seeds the reference installation once the database fixture is up.
 * Tests then add units, employees and back payments for period 202603, and read single values back
 * with cell. expectSumRefused checks the refusal a writer raises when a money total leaves the
 * number range.
 */
#pragma once
// A small installation for the settlement tests: parameters, units, employees,
// back payments, written directly into the tables.
#include "db/db.h"
#include "reference/seed.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QDate>
#include <functional>

namespace tas::test {

// Runs work and expects it refused for a money sum beyond the largest number, the
// message naming the sum.
inline void expectSumRefused(const std::function<void()> &work, const QString &named)
{
    // Only a DbError is caught: if work returns normally the test fails, and any other exception
    // escapes to the framework.
    try {
        work();
        ADD_FAILURE() << "no refusal of " << named.toStdString();
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbCause::SumOutOfRange) << e.technical().toStdString();
        // The name is placed twice in the expected text, once as the sum's owner and once as where
        // to look.
        EXPECT_EQ(e.message(), QStringLiteral("%1 的金额合计超出了数值范围，操作未完成。请检查 %1 中是否有过大的金额。").arg(named));
    }
}

class SettlementTest : public DbTest
{
protected:
    void SetUp() override
    {
        // Seeding runs only when the database fixture neither failed nor skipped, so a skipped
        // engine touches no tables.
        DbTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped())
            reference::seedInstallation(db(), QDate(2026, 3, 15));
    }
    void setParameter(const char *code, const QString &value)
    {
        // Value and code are bound as parameters, so a value such as '202604' is stored as text
        // exactly as given.
        exec(db(), QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = ?"), {value, QString::fromLatin1(code)});
    }
    void addUnit(const QString &code, const QString &name)
    {
        seedUnit(db(), {.dwbm = code, .dwmc = name, .lxr = "联系人", .lxdh = "5551234"});
    }
    // An employee contributing this month (bybz "1") unless told otherwise.
    void addEmployee(const QString &unit, const QString &gh, const QString &base, const QString &bybz = "1",
                     const QString &yl = " 10", const QString &el = " 2", const QString &sy = " 1",
                     const QString &dwgjj = "50", const QString &grgjj = "50")
    {
        // Every employee gets the same identity number and department "00"; the pension rate yl
        // fills both yld and yl2d.
        seedEmployee(db(), {.gh = gh, .dwbm = unit, .xm = QStringLiteral("职工") + gh, .sfzh = "110101199001010011",
                            .pjgz = base, .yld = yl, .yl2d = yl, .eld = el, .SYD = sy, .sybz = "1", .bybz = bybz,
                            .bm = "00", .dwgjj = dwgjj, .grgjj = grgjj});
    }
    void addBackPayment(const QString &unit, const QString &gh, double dwyl, double gryl, double dwgjj, double grgjj)
    {
        // Each back payment is dated 202603 with zero medical and unemployment amounts, so only
        // pension and housing fund figures vary.
        exec(db(),
             QStringLiteral("INSERT INTO BJB (gh, dwbm, bgny, DWYLBJ, ZHGRBJ, dwgjjbj, grgjjbj, GRELBJ, GRSYBJ, DWELBJ, DWSYBJ)"
                            " VALUES (?, ?, '202603', ?, ?, ?, ?, 0, 0, 0, 0)"),
             {gh, unit, dwyl, gryl, dwgjj, grgjj});
    }
    QString cell(const QString &sql, const QVariantList &values = {})
    {
        const QVariant v = scalar(db(), sql, values);
        // SQL NULL comes back as "<null>", which tells it apart from an empty text column in the
        // expected strings.
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
};

} // namespace tas::test
