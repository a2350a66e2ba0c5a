// The apportionment rebuild and the settlement generation on a generated installation
// (100,000 employees in 999 units unless told otherwise), each against its floor of
// bare SQL measured in the same run: the rebuild against one INSERT ... SELECT of the
// same rows, the generation against the bare grouped sums written in one statement.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   settlement_bench [--employees N] [benchmark options]
#include "bench_support.h"
#include "db/db.h"
#include "settlement/apportionment.h"
#include "settlement/apportionment_workbook.h"
#include "workbook/workbook.h"
#include "settlement/unit_settlement.h"
#include "settlement/windows/ZH_MX.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

using bench::connectionOf;
using bench::key;
using bench::timed;

// Set from --employees by the Program; it sizes the generated installation and appears in every
// printed line.
int g_employees = 100000;
// The setup callback writes this period into CSB 'ny'; Rebuild passes it to the rebuild and
// RebuildFloor binds it as bgny, so both sides produce rows for the same month.
const QString kPeriod = QStringLiteral("202603");

// Times the program's apportionment rebuild for kPeriod on this engine's connection and records
// the mean under "Rebuild/<engine>".
void Rebuild(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("Rebuild", engine), [&] { tas::settlement::rebuildApportionment(db, kPeriod); });
}

// The floor: the same rows copied by one statement, the shares as constants.
void RebuildFloor(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("RebuildFloor", engine), [&] {
        // The delete and the insert run inside one guarded transaction and commit together at
        // guard.commit(), so each run replaces grb_fz whole and the commit is part of the timed
        // work.
        tas::TransactionGuard guard(db);
        tas::exec(db, QStringLiteral("DELETE FROM grb_fz"));
        // Copies each contributing row from GRB with pjgz reused as the three bases and every
        // share as the constant '1', binding kPeriod to the one placeholder; this is the floor,
        // with none of the program's arithmetic.
        tas::exec(db, QStringLiteral(
                          "INSERT INTO grb_fz (xm, gh, sfzh, dwbm, dwmc, pjgz, pjgzyl, yl, pjgzel, el, pjgzsy, sy, sybz, bybz,"
                          " bm, Y, e, s, dwgjj, grgjj, bgny, dwyl, dwel, dwsy, SB_DWYL, SB_DWEL, SB_DWSY)"
                          " SELECT g.xm, g.gh, g.sfzh, g.dwbm, g.dwmc, g.pjgz, g.pjgz, g.yl, g.pjgz, g.el, g.pjgz, g.sy,"
                          " g.sybz, g.bybz, g.bm, '1', '1', '1', g.dwgjj, g.grgjj, ?, '1', '1', '1', '1', '1', '1'"
                          " FROM GRB g WHERE g.bybz = '1'"),
                  {kPeriod});
        guard.commit();
    });
}

void Generation(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    // Read once and outside the timed work, so each run measures only the generation itself.
    const auto parameters = tas::settlement::readSettlementParameters(db);
    timed(state, key("Generation", engine), [&] { tas::settlement::generateSettlements(db, parameters); });
}

// The floor: the bare grouped sums of the three source queries written by one
// statement, and the contributor counts.
void GenerationFloor(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("GenerationFloor", engine), [&] {
        tas::TransactionGuard guard(db);
        tas::exec(db, QStringLiteral("DELETE FROM sbbmx"));
        // Starting from DWB with LEFT JOINs gives every unit a row, even a unit that is missing
        // from the three sum queries.
        tas::exec(db, QStringLiteral(
                          "INSERT INTO sbbmx (dwbm, ylpjgzze, ylDWJNZE, ylGRJFze, ylGRbjze, tz_yb, elDWJNZE, syDWJNZE, dwgjj,"
                          " grgjj, jfrs) SELECT d.DWBM, val(g.SUM_PJGZyl), val(g.SUM_DWYL), val(g.SUM_YL), val(b.SUM_GRYLBJ),"
                          " val(t.TZYL_SUM), val(g.SUM_DWEL), val(g.SUM_DWSY), val(g.sum_dwgjj), val(g.sum_grgjj), g.jfrs"
                          " FROM DWB d LEFT JOIN GRBFZ_SUM_DWBM g ON g.dwbm = d.DWBM LEFT JOIN GRB_FZ_SUMTZ t"
                          " ON t.dwbm = d.DWBM LEFT JOIN bjb_SUM_DWBM b ON b.dwbm = d.DWBM"));
        // Counts each unit's rows in grb_fz and writes the count back as text.
        tas::exec(db, QStringLiteral("UPDATE DWB SET jfrs = CAST((SELECT COUNT(*) FROM grb_fz f WHERE f.dwbm = DWB.DWBM) AS TEXT)"));
        guard.commit();
    });
}

// What the apportionment window reads when it opens.
void GridRows(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    // DoNotOptimize keeps the rows alive, so the read cannot be dropped as unused.
    timed(state, key("GridRows", engine), [&] { benchmark::DoNotOptimize(tas::settlement::apportionmentRows(db)); });
}

// The apportionment workbook of every person, filled from the template and saved.
void ApportionmentWorkbook(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    // The template comes from the print folder beside the executable. Each run loads the template
    // afresh and overwrites the same file in the temporary folder.
    const QString templatePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print/单位表3.xlsx"));
    QTemporaryDir out;
    timed(state, key("ApportionmentWorkbook", engine), [&] {
        tas::Workbook book(templatePath);
        tas::settlement::writeApportionmentWorkbook(db, *book.sheet(QStringLiteral("sheet1")), QStringLiteral("2026年03月"),
                                                    [](const QString &) {});
        book.save(out.filePath(QStringLiteral("单位表3.xlsx")));
    });
}

// The apportionment window opened on every person: the grid, the two difference grids
// and the totals (the program's own connection to the same database).
void ApportionmentWindow(benchmark::State &state, tas::Engine engine)
{
    QString error;
    // The window reads through the program's main connection, so that connection is opened on the
    // same database. On SQLite it uses the bench file without creating it. On PostgreSQL it uses
    // the same DSN with search_path set to the bench schema, read through current_schema().
    const QString name = QString::fromLatin1(tas::kMainConnection);
    QSqlDatabase main;
    if (engine == tas::Engine::SQLite) {
        main = tas::openSqlite(name, connectionOf(engine).databaseName(), false, &error);
    } else {
        const QString schema = tas::scalar(connectionOf(engine), QStringLiteral("SELECT current_schema()")).toString();
        main = tas::openOdbc(name, qEnvironmentVariable("TAS_TEST_DSN"), &error);
        if (main.isValid())
            tas::exec(main, QStringLiteral("SET search_path TO %1").arg(schema));
    }
    {
        tas::ZH_MX window;
        timed(state, key("ApportionmentWindow", engine), [&] {
            // Each run reloads the window and lets the drawing events run.
            window.load();
            QApplication::processEvents();
        });
    }
    main.close();
    main = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char **argv)
{
    // Windows are built here, so the QApplication must run offscreen.
    bench::useOffscreen();
    bench::Program<QApplication> program(argc, argv, {{"--employees", &g_employees}});
    // Every message is answered Ok at once, so no dialog blocks a timed run.
    tas::setMessageHandler([](QWidget *, const tas::Message &) { return tas::MsgAnswer::Ok; });

    const tas::reference::SyntheticOptions o{.units = 999, .employees = g_employees, .departments = 20};
    // Setting every bybz to '1' makes every generated employee a contributor. 'ny' is set to
    // kPeriod, the period that Rebuild and the floors use.
    bench::Installations installations(program.folder(), o, [](const QSqlDatabase &db) {
        tas::exec(db, QStringLiteral("UPDATE grb_d SET bybz = '1'"));
        tas::exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ny'"), {kPeriod});
    });
    const auto &engines = installations.engines();
    using Fn = void (*)(benchmark::State &, tas::Engine);
    // Each floor is registered just before its program side.
    const std::pair<const char *, Fn> benches[] = {{"RebuildFloor", RebuildFloor}, {"Rebuild", Rebuild},
                                                   {"GenerationFloor", GenerationFloor}, {"Generation", Generation},
                                                   {"GridRows", GridRows}, {"ApportionmentWorkbook", ApportionmentWorkbook}};
    for (auto [engine, label] : engines)
        for (auto [name, fn] : benches)
            bench::registerOn(name, fn, engine)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
    // The window benchmark is registered after the others for every engine.
    for (auto [engine, label] : engines)
        bench::registerOn("ApportionmentWindow", ApportionmentWindow, engine)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto [engine, label] : engines) {
        // A line prints only when both means are above zero. For example, 120 ms against 40 ms
        // prints a ratio of 3.00.
        auto ratio = [&](const char *what, const char *floor) {
            const double a = bench::meanSeconds(key(what, engine)), f = bench::meanSeconds(key(floor, engine));
            if (a > 0 && f > 0)
                std::printf("%s, %d employees: %s %.1f ms, bare SQL %.1f ms, ratio %.2f\n", label, g_employees, what,
                            a * 1000, f * 1000, a / f);
        };
        ratio("Rebuild", "RebuildFloor");
        ratio("Generation", "GenerationFloor");
        // These three waits have no floor, so their means are printed alone.
        std::printf("%s, %d employees: apportionment grid rows read in %.1f ms\n", label, g_employees,
                    bench::meanSeconds(key("GridRows", engine)) * 1000);
        std::printf("%s, %d employees: apportionment workbook written in %.1f ms\n", label, g_employees,
                    bench::meanSeconds(key("ApportionmentWorkbook", engine)) * 1000);
        std::printf("%s, %d employees: apportionment window opened in %.1f ms\n", label, g_employees,
                    bench::meanSeconds(key("ApportionmentWindow", engine)) * 1000);
    }
    return 0;
}
