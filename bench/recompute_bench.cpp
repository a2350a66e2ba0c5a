// The recomputation of every employee after a parameter change, measured against the
// floor of one plain UPDATE that writes the same seven columns of the same rows.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   recompute_bench [--employees N] [benchmark options]
#include "bench_options.h"
#include "installation.h"
#include "reference/parameters.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

int g_employees = 100000;

// A parameter change and the recomputation it starts: the pension rate alternates so
// that every run rewrites the amounts.
void Recompute(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = bench::connectionOf(engine);
    int round = 0;
    bench::timed(state, bench::key("Recompute", engine), g_employees, [&] {
        tas::exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ylgr'"), {(round++ % 2) ? QStringLiteral("8") : QStringLiteral("9")});
        tas::reference::recomputeEmployees(db);
    });
}

// The floor: one statement writing the same seven columns of every employee.
void PlainUpdate(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = bench::connectionOf(engine);
    int round = 0;
    bench::timed(state, bench::key("PlainUpdate", engine), g_employees, [&] {
        const QString v = (round++ % 2) ? QStringLiteral(" 1") : QStringLiteral(" 2");
        tas::exec(db, QStringLiteral("UPDATE grb_d SET pjgz = ?, yld = ?, yl2d = ?, eld = ?, SYD = ?, dwgjj = ?, grgjj = ?"),
                  {v, v, v, v, v, v, v});
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Our own option first; the rest belongs to the benchmark library.
    std::vector<char *> rest = bench::takeEmployeesOption(argc, argv, g_employees);
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());

    QTemporaryDir folder;
    tas::setProgramFolder(folder.path());
    std::vector<std::pair<tas::Engine, const char *>> engines;
    for (auto [engine, label] : {std::pair{tas::Engine::SQLite, "SQLite"}, std::pair{tas::Engine::PostgreSQL, "PostgreSQL"}}) {
        std::fprintf(stderr, "%s: generating %d employees...\n", label, g_employees);
        try {
            tas::reference::SyntheticOptions o;
            o.units = 200;
            o.employees = g_employees;
            o.departments = 20;
            if (bench::prepareInstallation(engine, folder.path(), o))
                engines.push_back({engine, label});
        } catch (const tas::DbError &e) {
            std::fprintf(stderr, "%s: %s\n", label, qPrintable(e.message()));
        }
    }
    for (auto [engine, label] : engines) {
        benchmark::RegisterBenchmark((std::string("Recompute/") + label).c_str(), Recompute, engine)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("PlainUpdate/") + label).c_str(), PlainUpdate, engine)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto [engine, label] : engines) {
        const double r = bench::meanSeconds()[bench::key("Recompute", engine)];
        const double f = bench::meanSeconds()[bench::key("PlainUpdate", engine)];
        if (r > 0 && f > 0)
            std::printf("%s, %d employees: recomputation %.1f ms, plain UPDATE %.1f ms, ratio %.2f\n", label, g_employees,
                        r * 1000, f * 1000, r / f);
    }
    bench::dropInstallations();
    return 0;
}
