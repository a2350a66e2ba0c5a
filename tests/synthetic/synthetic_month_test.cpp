// The generated month: its records, apportionment and archives, and a close of it; the
// closed months it archives are those the program's own routines make from each
// month's data, and hold the changes, back payments and deposits the generator
// promises; a generation completes or leaves the database as it was.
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
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

using namespace tas;
using namespace tas::monthly;
using namespace tas::synthetic;

class SyntheticMonth : public tas::test::DbTest
{
protected:
    int count(const char *sql) { return scalar(db(), QString::fromUtf8(sql)).toInt(); }

    QList<int> staff; // the staff numbers of the installation generate made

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
        for (const QString &gh : texts("SELECT gh FROM grb_d"))
            staff << gh.toInt();
        std::sort(staff.begin(), staff.end());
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

// The history worked out from the generator's promises alone, month n before the
// current one: every 50th employee by staff number leaves ((7 + n) % 50), last month's
// leavers come back transferred in (1B), in the first month every 40th starts (1A);
// every 25th has a back payment; the others contribute. Each unit's account opens with
// a thousand times its code, takes a deposit of its outlay raised to whole thousands
// every month, and carries its balance from month to month.
TEST_P(SyntheticMonth, MakesTheHistoryItPromises)
{
    const int archiveMonths = 3;
    generate("200302", archiveMonths);
    const QStringList months = {"200211", "200212", "200301", "200302"};
    auto leaves = [](int gh, int n) { return gh % 50 == (7 + n) % 50; };

    for (int k = 0; k < months.size(); ++k) {
        const QString &p = months[k];
        const int n = archiveMonths - k;
        SCOPED_TRACE(p.toStdString());
        const bool current = n == 0;
        QStringList changes, backPayments;
        int leavers = 0;
        for (int gh : staff) {
            if (leaves(gh, n)) {
                changes << QStringLiteral("%1|3A").arg(gh);
                ++leavers;
            } else if (n == archiveMonths && gh % 40 == 11) {
                changes << QStringLiteral("%1|1A").arg(gh);
            } else if (n < archiveMonths && leaves(gh, n + 1)) {
                changes << QStringLiteral("%1|1B").arg(gh);
            }
            if ((gh + n % 25) % 25 == 3)
                backPayments << QString::number(gh);
        }
        ASSERT_GT(leavers, 0);
        const QString changesOf = current ? QStringLiteral("SELECT gh, bglx FROM BGLSB ORDER BY val(gh)")
                                          : QStringLiteral("SELECT gh, bglx FROM bgbak WHERE bgny = ? ORDER BY val(gh)");
        EXPECT_EQ(texts(changesOf, current ? QVariantList{} : QVariantList{p}).join(' ').toStdString(),
                  changes.join(' ').toStdString());
        const QString backPaymentsOf = current ? QStringLiteral("SELECT gh FROM BJB ORDER BY val(gh)")
                                               : QStringLiteral("SELECT gh FROM bjbak WHERE bgny = ? ORDER BY val(gh)");
        EXPECT_EQ(texts(backPaymentsOf, current ? QVariantList{} : QVariantList{p}).join(' ').toStdString(),
                  backPayments.join(' ').toStdString());
        // Everyone contributes but the month's leavers: last month's are back.
        const QString contributors = current
                                         ? QStringLiteral("SELECT COUNT(*) FROM grb_fz_view")
                                         : QStringLiteral("SELECT COUNT(*) FROM grb_fz_view_bak WHERE bgny = ?");
        EXPECT_EQ(scalar(db(), contributors, current ? QVariantList{} : QVariantList{p}).toInt(), staff.size() - leavers);
    }

    // Every unit's account, month by month: its balance brought forward, deposit and outlay.
    std::map<QString, double> balance;
    const QString accounts = QStringLiteral(
        "SELECT \"单位编码\", \"上月结余\", \"本月新增\", \"本月支出\", \"其他支出\", \"变更年月\" FROM dwje_bak"
        " UNION ALL SELECT \"单位编码\", \"上月结余\", \"本月新增\", \"本月支出\", \"其他支出\", \"变更年月\" FROM dwje_v");
    const ResultSet rows = fetchAll(db(), QStringLiteral("SELECT * FROM (%1) a ORDER BY 6, 1").arg(accounts));
    ASSERT_EQ(rows.rows.size(), 4 * months.size());
    for (const QVariantList &r : rows.rows) {
        const QString unit = r[0].toString();
        SCOPED_TRACE((unit + QLatin1Char(' ') + r[5].toString()).toStdString());
        const double brought = val(r[1]), deposit = val(r[2]), outlay = val(r[3]), other = val(r[4]);
        const double expected = balance.count(unit) ? balance[unit] : unit.toInt() * 1000.0;
        EXPECT_NEAR(brought, expected, 1e-6);
        EXPECT_GT(outlay, 0);
        EXPECT_EQ(deposit, std::ceil(outlay / 1000) * 1000);
        balance[unit] = brought + deposit - outlay - other;
    }
}

// A second worked history over months that are archived already is refused before
// anything changes: the period is not set back, no change is recorded, and the
// installation that would have come with it is not added.
TEST_P(SyntheticMonth, RefusesMonthsArchivedAlready)
{
    generate("200302", 2);
    const int changes = count("SELECT COUNT(*) FROM BGLSB");
    const int employees = count("SELECT COUNT(*) FROM grb_d");
    const int units = count("SELECT COUNT(*) FROM DWB");
    SyntheticMonthOptions mo;
    mo.archiveMonths = 2;
    EXPECT_THROW(generateMonth(db(), mo), std::invalid_argument);
    reference::SyntheticOptions o;
    o.units = 3;
    o.employees = 30;
    mo.afterStep = [](const QString &step) { ADD_FAILURE() << "refused only after " << qPrintable(step); };
    EXPECT_THROW(synthetic::generate(db(), o, true, mo), std::invalid_argument);
    EXPECT_EQ(scalar(db(), "SELECT Val FROM CSB WHERE cs = 'ny'").toString().trimmed().toStdString(), "200302");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BGLSB"), changes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d"), employees);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DWB"), units);
}

// The rows of every table of the database, by table.
static QStringList tableCounts(const QSqlDatabase &db)
{
    QStringList out;
    for (const schema::Table &t : schema::mainSchema().tables)
        out << QStringLiteral("%1 %2").arg(t.name).arg(
            scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::quoted(t.name))).toLongLong());
    out << scalar(db, "SELECT Val FROM CSB WHERE cs = 'ny'").toString();
    return out;
}

// A generation that fails part way, wherever it fails, leaves every table as it was,
// and the next one makes the whole installation and history once, not on top of half
// of them.
TEST_P(SyntheticMonth, FailingPartWayLeavesTheDatabaseAsItWas)
{
    reference::SyntheticOptions first;
    first.units = 2;
    first.employees = 40;
    reference::generateInstallation(db(), first);
    exec(db(), "UPDATE CSB SET Val = '200302' WHERE cs = 'ny'");
    const QStringList before = tableCounts(db());
    const int employees = count("SELECT COUNT(*) FROM grb_d");

    reference::SyntheticOptions o;
    o.units = 4;
    o.employees = 200;
    SyntheticMonthOptions mo;
    mo.archiveMonths = 2;
    for (const char *failing : {"installation", "200212 worked", "200212 closed", "200301 closed", "200302 worked"}) {
        SCOPED_TRACE(failing);
        mo.afterStep = [failing](const QString &step) {
            if (step == QLatin1String(failing))
                throw std::runtime_error("stopped");
        };
        EXPECT_THROW(synthetic::generate(db(), o, true, mo), std::runtime_error);
        EXPECT_EQ(tableCounts(db()).join('\n').toStdString(), before.join('\n').toStdString());
    }

    mo.afterStep = nullptr;
    synthetic::generate(db(), o, true, mo);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DWB"), 6);
    // Every employee once, in the table or (having left last month, before coming
    // back) in its archive.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT gh FROM grb_d UNION SELECT gh FROM grb_d_bak) g"), employees + 200);
    EXPECT_EQ(texts("SELECT ny FROM SBBBAK ORDER BY ny").join(' ').toStdString(), "200212 200301");
}

// On a new database the schema comes within the same transaction: a failed generation
// leaves no table behind.
class SyntheticFromNothing : public SyntheticMonth
{
protected:
    bool withMainSchema() const override { return false; }
};

TEST_P(SyntheticFromNothing, FailingLeavesNoTable)
{
    reference::SyntheticOptions small;
    small.units = 2;
    small.employees = 20;
    SyntheticMonthOptions mo;
    mo.afterStep = [](const QString &) { throw std::runtime_error("stopped"); };
    EXPECT_THROW(synthetic::generate(db(), small, false, mo), std::runtime_error);
    EXPECT_FALSE(schema::relationExists(db(), QStringLiteral("CSB")));
    EXPECT_FALSE(schema::relationExists(db(), QStringLiteral("grb_d")));
}

TAS_BOTH_ENGINES(SyntheticMonth);
TAS_BOTH_ENGINES(SyntheticFromNothing);
