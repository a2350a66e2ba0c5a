// The synthetic installation: valid-looking codes and identity numbers, and amounts
// that agree with the recomputation on both engines.
#include "reference/employee_query.h"
#include "reference/parameters.h"
#include "reference/synthetic.h"
#include "core/numbers.h"
#include "test_database.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::reference;

TEST(IdentityNumbers, CarryTheirCheckCharacterBirthDateAndSex)
{
    // The check character is computed over the first 17 characters by the national 18-character
    // identity number scheme; a result of ten is written 'X', as in the first case.
    EXPECT_EQ(identityCheckCharacter("11010519491231002"), QLatin1Char('X'));
    EXPECT_EQ(identityCheckCharacter("44052418800101001"), QLatin1Char('4'));
    // A fixed seed makes the generated numbers repeatable from run to run.
    QRandomGenerator rng(7);
    for (bool male : {true, false}) {
        const QString id = syntheticIdentityNumber(rng, QDate(1975, 2, 28), male);
        ASSERT_EQ(id.size(), 18);
        // Characters 7 to 14 carry the birth date as yyyyMMdd.
        EXPECT_EQ(id.mid(6, 8), "19750228");
        // The seventeenth character is odd for a man and even for a woman.
        EXPECT_EQ(id[16].digitValue() % 2 == 1, male);
        EXPECT_EQ(id[17], identityCheckCharacter(id.left(17)));
    }
}

class Synthetic : public tas::test::DbTest {};

TEST_P(Synthetic, FillsUnitsDepartmentsAndEmployeesThatRecomputeToThemselves)
{
    // The counts below show the first three fields acting as units, employees and departments: 3+2
    // units, 200+50 staff numbers, and 4+2 departments plus one more row, seven in all with the
    // highest code '06'.
    generateInstallation(db(), {3, 200, 4, 11});
    // A second run adds after the highest codes.
    generateInstallation(db(), {2, 50, 2, 12});
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM DWB").toInt(), 5);
    // Unit codes are three digits, zero-padded; the second run's two units follow 003 as 004 and
    // 005.
    EXPECT_EQ(scalar(db(), "SELECT MAX(DWBM) FROM DWB").toString(), "005");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bma").toInt(), 7);
    EXPECT_EQ(scalar(db(), "SELECT MAX(bm) FROM bma").toString(), "06");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(DISTINCT gh) FROM grb_d").toInt(), 250);
    // Every employee's dwbm and bm must match an existing unit and department, or the inner joins
    // would drop rows below 250.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM grb_d g JOIN DWB d ON d.DWBM = g.dwbm JOIN bma b ON b.bm = g.bm").toInt(), 250);

    const QRegularExpression name("^\\p{Han}{2,3}$");
    const ResultSet before = fetchAll(db(), "SELECT rid, xm, sfzh, pjgz, yld, yl2d, eld, SYD, dwgjj, grgjj FROM grb_d ORDER BY rid");
    for (const QVariantList &r : before.rows) {
        EXPECT_TRUE(name.match(r[1].toString()).hasMatch()) << r[1].toString().toStdString();
        const QString id = r[2].toString();
        ASSERT_EQ(id.size(), 18);
        EXPECT_EQ(id[17], identityCheckCharacter(id.left(17)));
    }
    // The generated amounts are those the current parameters give: recomputing
    // rewrites every row to the same texts.
    EXPECT_EQ(recomputeEmployees(db()), 250);
    EXPECT_EQ(fetchAll(db(), "SELECT rid, xm, sfzh, pjgz, yld, yl2d, eld, SYD, dwgjj, grgjj FROM grb_d ORDER BY rid").rows,
              before.rows);
}

TEST_P(Synthetic, RecomputationAgreesWithTheRoutineForEveryEmployee)
{
    generateInstallation(db(), {2, 300, 1, 5});
    // Raw bases, some shared between employees, some with tenths or blanks.
    exec(db(), "UPDATE grb_d SET pjgz = gjjpjgz || '.35', gjjpjgz = ' ' || pjgz WHERE CAST(val(gh) AS INTEGER) % 3 = 0");
    // Rates other than those the generation used make the recomputed amounts differ from the
    // stored ones, so the comparison cannot pass by leaving rows unchanged.
    exec(db(), "UPDATE CSB SET Val = '7.5' WHERE cs = 'ylgr'");
    exec(db(), "UPDATE CSB SET Val = '11' WHERE cs = 'grgjj'");
    const ResultSet in = fetchAll(db(), "SELECT rid, pjgz, gjjpjgz FROM grb_d ORDER BY rid");
    recomputeEmployees(db());
    const ResultSet out = fetchAll(db(), "SELECT rid, pjgz, yld, yl2d, eld, SYD, dwgjj, grgjj FROM grb_d ORDER BY rid");
    // Read after the updates, so the routine uses the same 7.5 and 11 the recomputation did.
    const RecomputeParameters p = readRecomputeParameters(db());
    ASSERT_EQ(in.rows.size(), out.rows.size());
    for (qsizetype i = 0; i < in.rows.size(); ++i) {
        // The expected row comes from the routine fed the raw texts through val, then written as
        // the database should store it: numberText for the base, amountText for each amount.
        const EmployeeAmounts a = employeeAmounts(p, val(in.rows[i][1]), val(in.rows[i][2]));
        const QVariantList expected{in.rows[i][0].toString(), numberText(a.pjgz), amountText(a.yld), amountText(a.yl2d),
                                    amountText(a.eld), amountText(a.syd), amountText(a.dwgjj), amountText(a.grgjj)};
        QVariantList got;
        // Every column is taken as text, so the comparison does not depend on the type an engine
        // returns.
        for (const QVariant &v : out.rows[i])
            got << v.toString();
        EXPECT_EQ(got, expected) << "base " << in.rows[i][1].toString().toStdString();
    }
}

TEST_P(Synthetic, AnArchivedMonthListsEveryEmployeeWithHisUnitAndAmounts)
{
    generateInstallation(db(), {2, 30, 1, 3});
    // Archiving reports one row per generated employee, 30 here.
    EXPECT_EQ(archiveSyntheticMonth(db(), "202512"), 30);
    const PackedRows months = queryMonthlyContributions(db(), gr_query());
    ASSERT_EQ(months.rowCount(), 30);
    const ResultSet employees =
        fetchAll(db(), "SELECT g.gh, d.dwmc, g.yld, g.yl2d FROM grb_d g JOIN DWB d ON d.DWBM = g.dwbm ORDER BY val(g.gh)");
    for (qsizetype i = 0; i < months.rowCount(); ++i) {
        const QVariantList m = months.row(i);
        const QVariantList &e = employees.rows[i];
        EXPECT_EQ(m[months.column("年月")].toString(), "202512");
        EXPECT_EQ(m[months.column("工号")].toString(), e[0].toString());
        EXPECT_EQ(m[months.column("单位名称")].toString(), e[1].toString());
        // Compared by value, so a difference only in how a number is written passes; 个人养老 comes
        // from yld and 单位养老 from yl2d.
        EXPECT_EQ(val(m[months.column("个人养老")]), val(e[2]));
        EXPECT_EQ(val(m[months.column("单位养老")]), val(e[3]));
    }
}

TAS_BOTH_ENGINES(Synthetic);
