// The recomputation of every employee after a parameter change, measured against the
// floor of one plain UPDATE that writes the same seven columns of the same rows.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   recompute_bench [--employees N] [benchmark options]
#include "bench_installation.h"
#include "bench_options.h"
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

using bench::key;
using bench::timed;

int g_employees = 100000;
bench::Installations *g_installations = nullptr;

QSqlDatabase connectionOf(tas::Engine e)
{
    return g_installations->connection(e);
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
    std::vector<char *> rest = bench::takeEmployeesOption(argc, argv, g_employees);
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());

    QTemporaryDir folder;
    tas::setProgramFolder(folder.path());
    tas::reference::SyntheticOptions o;
    o.units = 200;
    o.employees = g_employees;
    o.departments = 20;
    bench::Installations installations(folder.path(), o);
    g_installations = &installations;
    const auto &engines = installations.engines();
    for (auto [engine, label] : engines) {
        benchmark::RegisterBenchmark((std::string("Recompute/") + label).c_str(), Recompute, engine)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("PlainUpdate/") + label).c_str(), PlainUpdate, engine)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto [engine, label] : engines) {
        const double r = bench::meanSeconds()[key("Recompute", engine)];
        const double f = bench::meanSeconds()[key("PlainUpdate", engine)];
        if (r > 0 && f > 0)
            std::printf("%s, %d employees: recomputation %.1f ms, plain UPDATE %.1f ms, ratio %.2f\n", label, g_employees,
                        r * 1000, f * 1000, r / f);
    }
    return 0;
}
