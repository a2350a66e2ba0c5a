// The installation data: the parameters in their stored order, the default
// department, the change types and the exportable columns; seeding twice changes
// nothing and keeps what an installation already holds.
#include "reference/parameters.h"
#include "reference/seed.h"
#include "test_database.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::reference;

class Seed : public tas::test::DbTest {};

namespace {

// Counts a table's rows; the name is pasted into the SQL text, so only the fixed table names below
// are passed to it.
int count(const QSqlDatabase &db, const char *table)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

} // namespace

TEST_P(Seed, ParametersInStoredOrderWithAcceptableValues)
{
    // The date sets the period parameters: 15 March 2026 gives ny '202603' and nd '2026', as
    // checked below.
    seedInstallation(db(), QDate(2026, 3, 15));
    const QList<Parameter> rows = readParameters(db());
    const QStringList codes = {"ny",       "nd",       "ylgr",  "elgr",  "sygr", "ylgrjz", "maxpjgz",
                               "minpjgz",  "pjgz",     "pjgz2", "maxpjgz2", "minpjgz2", "dwgjj", "grgjj",
                               "dwyl",     "dwel1",    "dwel2", "dwsy"};
    // Nineteen rows are required while the list names eighteen codes, so the loop pins the stored
    // order of the first eighteen rows only; every row still meets the per-row rules below.
    ASSERT_EQ(rows.size(), 19);
    for (qsizetype i = 0; i < codes.size(); ++i)
        EXPECT_EQ(rows[i].cs, codes[i]);
    EXPECT_EQ(csb_val(db(), "ny"), "202603");
    EXPECT_EQ(csb_val(db(), "nd"), "2026");
    for (const Parameter &p : rows) {
        EXPECT_FALSE(p.sm.isEmpty()) << p.cs.toStdString();
        // checkParameterValue answers an empty text for an acceptable value; on failure the
        // message carries the code and the value.
        EXPECT_TRUE(checkParameterValue(p.cs, p.val).isEmpty()) << p.cs.toStdString() << " " << p.val.toStdString();
    }
    // The recomputation finds everything it needs.
    EXPECT_NO_THROW(readRecomputeParameters(db()));
}

TEST_P(Seed, SeedingTwiceChangesNothingAndKeepsExistingRows)
{
    // Rows put in before seeding stand for an installation's own data: a pension rate of 7 and
    // department '00'.
    exec(db(), "INSERT INTO CSB (cs, sm, Val) VALUES ('ylgr', '养老', '7')");
    exec(db(), "INSERT INTO bma (bm, BMsm1) VALUES ('00', '总部')");
    seedInstallation(db(), QDate(2026, 3, 15));
    const int csb = count(db(), "CSB"), bma = count(db(), "bma"), bglx = count(db(), "BGLX_T"),
              fields = count(db(), "FIELD_LIST");
    // The later date on the second run must not move ny to 202701, since parameters already
    // present are kept.
    seedInstallation(db(), QDate(2027, 1, 1));
    EXPECT_EQ(count(db(), "CSB"), csb);
    EXPECT_EQ(count(db(), "bma"), bma);
    EXPECT_EQ(count(db(), "BGLX_T"), bglx);
    EXPECT_EQ(count(db(), "FIELD_LIST"), fields);
    EXPECT_EQ(csb_val(db(), "ylgr"), "7");
    EXPECT_EQ(csb_val(db(), "ny"), "202603");
    EXPECT_EQ(scalar(db(), "SELECT BMsm1 FROM bma WHERE bm = '00'").toString(), "总部");
    // One department in all: seeding over the existing '00' added none beside it.
    EXPECT_EQ(bma, 1);
}

TEST_P(Seed, ChangeTypesAndExportColumnsAreUsable)
{
    seedInstallation(db(), QDate(2026, 3, 15));
    const ResultSet types = fetchAll(db(), "SELECT bglx, bgsm, jfbz, xzbz, bz FROM BGLX_T");
    ASSERT_FALSE(types.rows.isEmpty());
    // A change-type code is a digit followed by one character of the A-z range.
    const QRegularExpression code("^[0-9][A-z]$");
    for (const QVariantList &t : types.rows) {
        EXPECT_TRUE(code.match(t[0].toString()).hasMatch()) << t[0].toString().toStdString();
        EXPECT_LE(t[1].toString().size(), 5);
        // Columns 2 to 4 (jfbz, xzbz, bz) are flags stored as the texts '0' or '1'.
        for (int flag : {2, 3, 4})
            EXPECT_TRUE(t[flag].toString() == "0" || t[flag].toString() == "1");
    }
    // Every exported column is a column of GRB and fits the export's ten characters.
    const ResultSet grb = fetchAll(db(), "SELECT * FROM GRB WHERE 1 = 0");
    // The WHERE 1 = 0 query above returns no rows but still the column names that column()
    // searches; a negative index means a field not in GRB.
    const ResultSet fields = fetchAll(db(), "SELECT field_name, sm FROM FIELD_LIST ORDER BY rid");
    ASSERT_FALSE(fields.rows.isEmpty());
    for (const QVariantList &f : fields.rows) {
        const QString name = f[0].toString();
        EXPECT_LE(name.size(), 10);
        EXPECT_GE(grb.column(name), 0) << name.toStdString();
        EXPECT_LE(f[1].toString().size(), 20);
    }
}

TAS_BOTH_ENGINES(Seed);
