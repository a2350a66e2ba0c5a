// The settlement's writers after the month was closed on another workstation: the
// prepaid account, the apportionment and its adjustments, and the generation write
// nothing unless the current period is still the one their window read.
#include "db/write_lock.h"
#include "monthly/period.h"
#include "second_connection.h"
#include "settlement/apportionment.h"
#include "settlement/prepaid.h"
#include "settlement/unit_settlement.h"
#include "settlement_fixture.h"

#include <QThread>
#include <optional>
#include <thread>

using namespace tas;
using namespace tas::settlement;

class ClosedPeriod : public tas::test::SettlementTest
{
protected:
    void SetUp() override
    {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addUnit("001", "一分厂");
        addEmployee("001", "1", "200");
        addEmployee("001", "2", "234.5");
        ASSERT_FALSE(rebuildApportionment(db(), "202603").busy);
        ASSERT_EQ(savePrepaidAccount(db(), "001", "100", "", "", "202603"), PrepaidSave::Saved);
    }
    // The parameters as the settlement window read them when it opened in 202603.
    SettlementParameters openedIn202603()
    {
        SettlementParameters p = readSettlementParameters(db());
        p[QStringLiteral("ny")] = QStringLiteral("202603");
        return p;
    }
    // Everything the writers could touch.
    QString state()
    {
        QStringList out;
        for (const char *sql :
             {"SELECT COUNT(*) || '/' || MIN(bgny) || '/' || MAX(bgny) || '/' || COALESCE(MAX(TZ_YB), '-') FROM grb_fz",
              "SELECT syjy || '/' || byxz || '/' || COALESCE(byzc, '-') || '/' || bgny FROM DWje",
              "SELECT COUNT(*) FROM sbbmx", "SELECT COALESCE(jfrs, '-') FROM DWB"})
            out << cell(QString::fromLatin1(sql));
        return out.join(QLatin1Char('|'));
    }
    qint64 firstRow() { return scalar(db(), "SELECT MIN(rid) FROM grb_fz").toLongLong(); }
};

TEST_P(ClosedPeriod, EveryWriterRefusesAPeriodThatHasEnded)
{
    // The close moved the period on (and, in the real close, rolled the accounts
    // forward) after the windows were opened in 202603.
    setParameter("ny", "202604");
    const QString before = state();

    EXPECT_EQ(savePrepaidAccount(db(), "001", "500", "20", "备注", "202603"), PrepaidSave::PeriodChanged);
    const RebuildResult r = rebuildApportionment(db(), "202603");
    EXPECT_TRUE(r.periodChanged);
    EXPECT_FALSE(r.busy);
    EXPECT_EQ(saveAdjustment(db(), firstRow(), AdjustmentKind::Pension, "0.5", "202603"), AdjustmentOutcome::PeriodChanged);
    const GenerationResult g = generateSettlements(db(), openedIn202603());
    EXPECT_TRUE(g.periodChanged);
    EXPECT_FALSE(g.busy);
    EXPECT_EQ(g.units, 0);
    EXPECT_EQ(state(), before);

    // Windows opened in the new period write as before.
    EXPECT_EQ(savePrepaidAccount(db(), "001", "500", "", "", "202604"), PrepaidSave::Saved);
    EXPECT_EQ(rebuildApportionment(db(), "202604").rows, 2);
    EXPECT_EQ(saveAdjustment(db(), firstRow(), AdjustmentKind::Pension, "0.5", "202604"), AdjustmentOutcome::Saved);
    EXPECT_EQ(generateSettlements(db(), readSettlementParameters(db())).units, 1);
    EXPECT_EQ(state().toStdString(), "2/202604/202604/0.5|0/500/385.2/202604|1|2");
}

// A generation started while another workstation's close is under way waits for the
// close, then finds the period moved on and writes nothing: neither the close nor
// the archive of the next close is spoiled.
TEST_P(ClosedPeriod, AGenerationDuringACloseWaitsForItAndWritesNothing)
{
    const test::DatabasePlace place = test::databasePlace(db());
    const SettlementParameters parameters = openedIn202603();
    auto closing = std::make_unique<WriteLockTransaction>(db(), 5);
    exec(db(), "DELETE FROM sbbmx");
    exec(db(), "UPDATE DWje SET syjy = '100', byxz = '0', bgny = '202604'");
    exec(db(), "UPDATE CSB SET Val = '202604' WHERE cs = 'ny'");

    std::optional<GenerationResult> generated;
    std::string failure;
    std::thread other = test::onSecondWorkstation(
        place, [&](const QSqlDatabase &db2) { generated = generateSettlements(db2, parameters, 30); }, &failure);
    QThread::msleep(300);
    closing->commit();
    closing.reset();
    other.join();

    ASSERT_EQ(failure, "");
    ASSERT_TRUE(generated.has_value());
    EXPECT_TRUE(generated->periodChanged);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM sbbmx"), "0");
    EXPECT_EQ(cell("SELECT syjy || '/' || COALESCE(byzc, '-') || '/' || bgny FROM DWje").toStdString(), "100/-/202604");
}

TAS_BOTH_ENGINES(ClosedPeriod);
