// Opening a declaration sheet: the parameters and one aggregate query over every
// contributing employee and the month's back payments, with exact decimal sums;
// measured against the same aggregate as bare SQL with the engine's own binary sums.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   declaration_bench [--employees N] [benchmark options]
#include "bench_support.h"
#include "declaration/declaration.h"

#include <QCoreApplication>

namespace {

int g_employees = 100000;
using bench::connectionOf;

void OpenSheet(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    bench::timed(state, bench::key("OpenSheet", engine), g_employees, [&] {
        const tas::declaration::Sheet s = tas::declaration::computePensionSheet(db);
        benchmark::DoNotOptimize(s.lines);
    });
}

void BareAggregate(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    bench::timed(state, bench::key("BareAggregate", engine), g_employees, [&] {
        QSqlQuery q = tas::exec(db, QStringLiteral("SELECT sum(val(pjgz)), sum(val(yld)), sum(val(eld)), sum(val(SYD)), COUNT(*)"
                                                   " FROM grb_d WHERE bybz = '1'"));
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, {{"--employees", &g_employees}});
    const tas::reference::SyntheticOptions o{.units = 200, .employees = g_employees, .departments = 20};
    bench::Installations installations(program.folder(), o, [](const QSqlDatabase &db) {
        tas::exec(db, QStringLiteral("INSERT INTO BJB (gh, dwbm, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ)"
                                     " VALUES ('1', '001', 100.1, 20.2, 5.3, 200.4, 80.5, 10.6)"));
    });
    const std::vector<tas::Engine> engines = installations.engineList();
    for (tas::Engine engine : engines) {
        bench::registerOn("OpenSheet", OpenSheet, engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
        bench::registerOn("BareAggregate", BareAggregate, engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (tas::Engine engine : engines) {
        const double sheet = bench::meanSeconds(bench::key("OpenSheet", engine));
        const double bare = bench::meanSeconds(bench::key("BareAggregate", engine));
        if (sheet > 0 && bare > 0)
            std::printf("%s, %d employees: opening the sheet %.1f ms, bare SQL aggregate %.1f ms, ratio %.2f\n",
                        bench::label(engine), g_employees, sheet * 1000, bare * 1000, sheet / bare);
    }
    return 0;
}
