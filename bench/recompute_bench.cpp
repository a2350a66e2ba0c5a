// The recomputation of every employee after a parameter change, measured against the
// floor of one plain UPDATE that writes the same seven columns of the same rows.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   recompute_bench [--employees N] [benchmark options]
#include "bench_support.h"
#include "reference/parameters.h"
#include "reference/synthetic.h"
#include "db/schema.h"
#include "db/db.h"
#include "core/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

int g_employees = 100000;
using bench::connectionOf;
using bench::key;

bool prepareInstallation(tas::Engine engine, const QString &folder)
{
    QSqlDatabase db = bench::openEmptyDatabase(engine, folder);
    if (!db.isValid())
        return false;
    tas::reference::SyntheticOptions o;
    o.units = 200;
    o.employees = g_employees;
    o.departments = 20;
    tas::reference::generateInstallation(db, o);
    return true;
}

template <class F> void timed(benchmark::State &state, const std::string &name, F &&run)
{
    bench::timed(state, name, g_employees, std::forward<F>(run));
}

// A parameter change and the recomputation it starts: the pension rate alternates so
// that every run rewrites the amounts.
void Recompute(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    int round = 0;
    timed(state, key("Recompute", engine), [&] {
        tas::exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ylgr'"), {(round++ % 2) ? QStringLiteral("8") : QStringLiteral("9")});
        tas::reference::recomputeEmployees(db);
    });
}

// The floor: one statement writing the same seven columns of every employee.
void PlainUpdate(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    int round = 0;
    timed(state, key("PlainUpdate", engine), [&] {
        const QString v = (round++ % 2) ? QStringLiteral(" 1") : QStringLiteral(" 2");
        tas::exec(db, QStringLiteral("UPDATE grb_d SET pjgz = ?, yld = ?, yl2d = ?, eld = ?, SYD = ?, dwgjj = ?, grgjj = ?"),
                  {v, v, v, v, v, v, v});
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Our own option first; the rest belongs to the benchmark library.
    std::vector<char *> rest = bench::takeOptions(argc, argv, {{"--employees", &g_employees}});
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());

    QTemporaryDir folder;
    tas::setProgramFolder(folder.path());
    std::vector<std::pair<tas::Engine, const char *>> engines;
    for (auto [engine, label] : {std::pair{tas::Engine::SQLite, "SQLite"}, std::pair{tas::Engine::PostgreSQL, "PostgreSQL"}}) {
        std::fprintf(stderr, "%s: generating %d employees...\n", label, g_employees);
        try {
            if (prepareInstallation(engine, folder.path()))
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
        const double r = bench::seconds()[key("Recompute", engine)];
        const double f = bench::seconds()[key("PlainUpdate", engine)];
        if (r > 0 && f > 0)
            std::printf("%s, %d employees: recomputation %.1f ms, plain UPDATE %.1f ms, ratio %.2f\n", label, g_employees,
                        r * 1000, f * 1000, r / f);
    }
    bench::dropInstallations();
    return 0;
}
