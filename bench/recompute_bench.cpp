// The recomputation of every employee after a parameter change, measured against the
// floor of one plain UPDATE that writes the same seven columns of the same rows.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   recompute_bench [--employees N] [--rounds R] [benchmark options]
// Each side runs R timed rounds; before each round (untimed) PostgreSQL vacuums the
// employee and parameter tables, so that neither side works over the dead rows the
// previous rounds left. SQLite rewrites rows in place and leaves no dead rows: it needs
// no vacuum. The figures printed at the end are the medians of the rounds and their
// ratio, measured in the same run.
#include "bench_support.h"
#include "reference/parameters.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

int g_employees = 100000;
int g_rounds = 15;
using bench::key;
using bench::connectionOf;

// Removes the dead rows earlier rounds left in the tables a round writes (PostgreSQL)
// before each timed round.
template <class F> void timed(benchmark::State &state, tas::Engine engine, const std::string &name, F &&run)
{
    const QSqlDatabase db = connectionOf(engine);
    bench::timed(state, name, g_employees, std::forward<F>(run), [&] {
        if (engine == tas::Engine::PostgreSQL)
            tas::exec(db, QStringLiteral("VACUUM grb_d, csb"));
    });
}

// A parameter change stored together with the recomputation of every employee: the
// pension rate alternates so that every run rewrites the amounts.
void Recompute(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    qint64 rid = 0;
    for (const tas::reference::Parameter &p : tas::reference::readParameters(db))
        if (p.cs == QLatin1String("ylgr"))
            rid = p.rid;
    int round = 0;
    timed(state, engine, key("Recompute", engine), [&] {
        tas::reference::storeParameter(db, rid, QStringLiteral("个人养老保险缴费比例(%)"),
                                       (round++ % 2) ? QStringLiteral("8") : QStringLiteral("9"));
    });
}

// The floor: one statement writing the same seven columns of every employee.
void PlainUpdate(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    int round = 0;
    timed(state, engine, key("PlainUpdate", engine), [&] {
        const QString v = (round++ % 2) ? QStringLiteral(" 1") : QStringLiteral(" 2");
        tas::exec(db, QStringLiteral("UPDATE grb_d SET pjgz = ?, yld = ?, yl2d = ?, eld = ?, SYD = ?, dwgjj = ?, grgjj = ?"),
                  {v, v, v, v, v, v, v});
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, {{"--employees", &g_employees}, {"--rounds", &g_rounds}});
    g_rounds = std::max(1, g_rounds);
    const tas::reference::SyntheticOptions o{.units = 200, .employees = g_employees, .departments = 20};
    bench::Installations installations(program.folder(), o);
    const std::vector<tas::Engine> engines = installations.engineList();
    for (tas::Engine engine : engines) {
        bench::registerOn("Recompute", Recompute, engine)->Unit(benchmark::kMillisecond)->Iterations(g_rounds);
        bench::registerOn("PlainUpdate", PlainUpdate, engine)->Unit(benchmark::kMillisecond)->Iterations(g_rounds);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (tas::Engine engine : engines) {
        const double r = bench::medianSeconds(key("Recompute", engine));
        const double f = bench::medianSeconds(key("PlainUpdate", engine));
        if (r > 0 && f > 0)
            std::printf("%s, %d employees, median of %d rounds after a vacuum: parameter change with recomputation"
                        " %.1f ms, plain UPDATE %.1f ms, ratio %.2f\n",
                        bench::label(engine), g_employees, g_rounds, r * 1000, f * 1000, r / f);
    }
    return 0;
}
