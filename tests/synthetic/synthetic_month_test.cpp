// The generated month: its records, apportionment and archives, and a close of it; the
// closed months it archives are those the program's own routines make from each
// month's data.
#include "declaration/declaration.h"
#include "monthly/month_end_close.h"
#include "synthetic/synthetic_month.h"
#include "reference/synthetic.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"
#include "core/numbers.h"
#include "db/schema.h"
#include "test_database.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tas;
using namespace tas::monthly;
using namespace tas::synthetic;

class SyntheticMonth : public tas::test::DbTest
{
protected:
    int count(const char *sql) { return scalar(db(), QString::fromUtf8(sql)).toInt(); }

    // A small installation whose current period is ny, with two bases whose employer
    // shares single precision would get wrong, worked with archived months before it.
    SyntheticMonthCounts generate(const QString &ny, int archiveMonths)
    {
        reference::SyntheticOptions o;
        o.units = 4;
        o.employees = 200;
        reference::generateInstallation(db(), o);
        exec(db(), "UPDATE CSB SET Val = ? WHERE cs = 'ny'", {ny});
        exec(db(), "UPDATE grb_d SET pjgz = '234.5' WHERE rid = 1");
        exec(db(), "UPDATE grb_d SET pjgz = '813' WHERE rid = 2");
        SyntheticMonthOptions mo;
        mo.archiveMonths = archiveMonths;
        return generateMonth(db(), mo);
    }

    // Every row of the query as one text, its cells joined by "|" (NULL as "<null>").
    QStringList texts(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        for (const QVariantList &r : fetchAll(db(), sql, values).rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    static QString columnsOf(const char *archive)
    {
        QStringList names;
        for (const schema::Column &c : schema::mainSchema().table(QString::fromLatin1(archive))->columns)
            names << schema::quoted(c.name);
        return names.join(QStringLiteral(", "));
    }

    // The archive's rows of period p against the rows the month's own table or view
    // holds now, every column of the archive compared as its text.
    void expectArchived(const char *current, const char *archive, const char *periodColumn, const QString &p,
                        const char *order)
    {
        const QString columns = columnsOf(archive);
        const QStringList now = texts(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, current, order));
        const QStringList archived = texts(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                               .arg(columns, archive, QString::fromUtf8(periodColumn), order),
                                           {p});
        ASSERT_FALSE(archived.isEmpty()) << archive << " " << qPrintable(p);
        EXPECT_EQ(now.join('\n').toStdString(), archived.join('\n').toStdString()) << archive << " " << qPrintable(p);
    }

    // Month p made again from its archived data alone: its contributors (as its
    // apportionment archived them), its back payments and its prepaid accounts; then
    // the program's apportionment, settlement and both declaration sheets.
    void workAgain(const QString &p)
    {
        for (const char *table : {"grb_d", "grb_fz", "BJB", "sbbmx", "sbb", "DWje"})
            exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        exec(db(), "UPDATE CSB SET Val = ? WHERE cs = 'ny'", {p});
        exec(db(), "INSERT INTO grb_d (gh, xm, sfzh, pjgz, yld, eld, SYD, dwgjj, grgjj, dwbm, sybz, bybz)"
                   " SELECT gh, xm, sfzh, pjgz, yl, el, sy, dwgjj, grgjj, dwbm, '1', '1' FROM grb_fz_view_bak"
                   " WHERE bgny = ?",
             {p});
        exec(db(), QStringLiteral("INSERT INTO BJB (%1) SELECT %1 FROM bjbak WHERE bgny = ?").arg(columnsOf("bjbak")), {p});
        exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny)"
                   " SELECT \"单位编码\", \"上月结余\", \"本月新增\", '0', \"其他支出\", \"其他支出备注\", \"变更年月\""
                   " FROM dwje_bak WHERE \"变更年月\" = ?",
             {p});
        ASSERT_FALSE(settlement::rebuildApportionment(db(), p).busy);
        ASSERT_FALSE(settlement::generateSettlements(db(), settlement::readSettlementParameters(db())).busy);
        declaration::savePensionSheet(db(), declaration::computePensionSheet(db()));
        declaration::saveMedicalSheet(db(), declaration::computeMedicalSheet(db()));
    }
};

TEST_P(SyntheticMonth, GivesAWorkedMonthThatCloses)
{
    const SyntheticMonthCounts c = generate("200303", 3);
    EXPECT_EQ(c.changes, count("SELECT COUNT(*) FROM BGLSB"));
    EXPECT_GT(c.changes, 0);
    EXPECT_EQ(c.backPayments, count("SELECT COUNT(*) FROM BJB"));
    EXPECT_GT(c.backPayments, 0);
    EXPECT_EQ(c.apportioned, count("SELECT COUNT(*) FROM grb_d WHERE bybz = '1'"));
    EXPECT_EQ(c.units, 4);
    EXPECT_EQ(scalar(db(), "SELECT Val FROM CSB WHERE cs = 'ny'").toString().trimmed().toStdString(), "200303");
    // The apportionment's shares as it rounds them, in double precision.
    EXPECT_EQ(texts("SELECT pjgz, dwyl, dwel, dwsy, SB_DWYL, SB_DWEL, SB_DWSY FROM grb_fz"
                    " WHERE pjgz IN ('234.5', '813') ORDER BY pjgz")
                  .join(" / ")
                  .toStdString(),
              "234.5|52.8|28.2|4.7|52.763|28.14|4.69 / 813|183|97.6|16.3|182.925|97.56|16.26");
    // Every change is of a type the office offers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM bgbak WHERE bglx NOT IN (SELECT bglx FROM BGLX_T)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB WHERE bglx NOT IN (SELECT bglx FROM BGLX_T)"), 0);
    for (const char *archive : {"SELECT DISTINCT bgny FROM grb_fz_view_bak ORDER BY bgny",
                                "SELECT DISTINCT bgny FROM SBBMXBAK ORDER BY bgny", "SELECT ny FROM SBBBAK ORDER BY ny",
                                "SELECT DISTINCT bgny FROM bgbak ORDER BY bgny",
                                "SELECT DISTINCT bgny FROM bjbak ORDER BY bgny",
                                "SELECT DISTINCT \"变更年月\" FROM dwje_bak ORDER BY 1"})
        EXPECT_EQ(texts(archive).join(' ').toStdString(), "200212 200301 200302") << archive;
    // The December close started the annual list of the year.
    EXPECT_EQ(texts("SELECT DISTINCT nd FROM NDQSB").join(' ').toStdString(), "2002");

    // The settlements carry the parameter table's rates, every amount the number of
    // its own 15-digit text.
    const ResultSet bak = fetchAll(db(), "SELECT ylDWJFL, elDWJFL, elDWJFLfj, syDWJFL, ylGRJFL, elGRJFL, syGRJFL,"
                                         " ylpjgzze, ylDWJNZE, ylGRJFze, ylhj, elDWJNZE, elGRJFze, elhj, syDWJNZE,"
                                         " syGRJFze, syhj, dwgjj, grgjj FROM sbbmx");
    ASSERT_FALSE(bak.rows.isEmpty());
    const char *rateCodes[] = {"dwyl", "dwel1", "dwel2", "dwsy", "ylgr", "elgr", "sygr"};
    for (const QVariantList &r : bak.rows) {
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(r[i].toDouble(), val(scalar(db(), "SELECT Val FROM CSB WHERE cs = ?", {rateCodes[i]}))) << rateCodes[i];
        for (int i = 7; i < r.size(); ++i)
            EXPECT_EQ(r[i].toDouble(), val(QStringView(numberText(r[i].toDouble())))) << i << " " << qPrintable(numberText(r[i].toDouble()));
    }

    const int archived = count("SELECT COUNT(*) FROM grb_fz_view_bak");
    const CloseOutcome out = MonthEndClose(db()).run("200303", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_fz_view_bak"), archived + c.apportioned);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dwje_bak WHERE \"变更年月\" = '200303'"), 4);
}

// Every archived month holds what the program's apportionment, settlement and
// declaration make from that month's own data, and no figure they always write is
// missing from it.
TEST_P(SyntheticMonth, ArchivesWhatTheProgramComputes)
{
    generate("200302", 3);
    const QStringList months = {"200211", "200212", "200301"};

    const QList<QStringList> declarations = declaration::readArchive(db());
    ASSERT_EQ(declarations.size(), months.size());
    for (const QStringList &row : declarations)
        for (int i = 0; i < declaration::kStoredColumns; ++i)
            EXPECT_FALSE(row.at(i).trimmed().isEmpty()) << qPrintable(row.at(17)) << " column " << i;
    const QString settlementColumns = columnsOf("SBBMXBAK");
    for (const QString &row : texts(QStringLiteral("SELECT %1 FROM SBBMXBAK").arg(settlementColumns)))
        EXPECT_FALSE(row.contains(QLatin1String("<null>"))) << qPrintable(row);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_fz_view_bak WHERE COALESCE(dwyl, '') = '' OR COALESCE(dwel, '') = ''"
                    " OR COALESCE(dwsy, '') = ''"),
              0);
    // Back payments of the month are in its settlements.
    EXPECT_GT(count("SELECT COUNT(*) FROM SBBMXBAK WHERE ylGRbjze <> 0 AND ylDWBJ <> 0"), 0);

    for (const QString &p : months) {
        SCOPED_TRACE(p.toStdString());
        workAgain(p);
        expectArchived("grb_fz_view", "grb_fz_view_bak", "bgny", p, "dwbm, gh");
        expectArchived("SBBMX_BF", "SBBMXBAK", "bgny", p, "dwbm");
        expectArchived("sbb", "SBBBAK", "ny", p, "ny");
        expectArchived("dwje_v", "dwje_bak", "变更年月", p, "1");
    }
}

// A second worked history over months that are archived already is refused before
// anything changes: the period is not set back, no change is recorded.
TEST_P(SyntheticMonth, RefusesMonthsArchivedAlready)
{
    generate("200302", 2);
    const int changes = count("SELECT COUNT(*) FROM BGLSB");
    SyntheticMonthOptions mo;
    mo.archiveMonths = 2;
    EXPECT_THROW(generateMonth(db(), mo), std::invalid_argument);
    EXPECT_EQ(scalar(db(), "SELECT Val FROM CSB WHERE cs = 'ny'").toString().trimmed().toStdString(), "200302");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), changes);
}

TAS_BOTH_ENGINES(SyntheticMonth);
