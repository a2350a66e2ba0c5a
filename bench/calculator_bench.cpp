// The back-payment calculator's database work on a generated installation: the
// employee look-up by staff number and unit, and the check and save of a back-payment
// row, measured against the unit look-up by its primary key in the same run.
//   calculator_bench [--employees N] [benchmark options]
#include "calculators/back_payment_save.h"
#include "core/files.h"
#include "db/db.h"
#include "reference/synthetic.h"
#include "reference/units.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

int g_employees = 100000;
std::map<std::string, double> g_seconds;
struct Person { QString gh, dwbm; };
std::vector<Person> g_people;

template <typename F>
void timed(benchmark::State &state, const char *name, F work)
{
    std::mt19937 rng(7);
    double total = 0;
    for (auto _ : state) {
        const Person &p = g_people[rng() % g_people.size()];
        const auto start = std::chrono::steady_clock::now();
        work(p);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
    }
    g_seconds[name] = total / double(state.iterations());
}

void UnitLookUp(benchmark::State &state)
{
    timed(state, "unit", [](const Person &p) { benchmark::DoNotOptimize(tas::reference::unitName(tas::g_conn(), p.dwbm)); });
}

void EmployeeLookUp(benchmark::State &state)
{
    timed(state, "employee", [](const Person &p) {
        benchmark::DoNotOptimize(tas::calculators::findEmployeeName(tas::g_conn(), p.gh, p.dwbm).rows);
    });
}

void CheckAndSave(benchmark::State &state)
{
    timed(state, "save", [](const Person &p) {
        const auto check = tas::calculators::checkBackPaymentSave(tas::g_conn(), p.gh, p.dwbm);
        tas::calculators::BackPaymentTotals t;
        t.pensionEmployee = 256.8;
        t.pensionEmployer = 2178.7;
        if (check.refusal == tas::calculators::SaveRefusal::None)
            tas::calculators::saveBackPayment(tas::g_conn(), p.gh, p.dwbm, QStringLiteral("x"), t);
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
    std::fprintf(stderr, "generating %d employees...\n", g_employees);
    try {
        tas::reference::SyntheticOptions o;
        o.units = 200;
        o.employees = g_employees;
        QString error;
        if (!tas::reference::createSyntheticMainDatabase(QDir(folder.path()).filePath(QStringLiteral("DB.sqlite")), o, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const tas::ResultSet rs = tas::fetchAll(tas::g_conn(), QStringLiteral("SELECT gh, dwbm FROM grb_d"));
        for (const QVariantList &r : rs.rows)
            g_people.push_back({r[0].toString(), r[1].toString()});
    } catch (const tas::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    benchmark::RegisterBenchmark("UnitLookUp", UnitLookUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("EmployeeLookUp", EmployeeLookUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("CheckAndSave", CheckAndSave)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double unit = g_seconds["unit"];
    std::printf("\n%d employees; reference: unit look-up by primary key %.1f us\n", g_employees, unit * 1e6);
    std::printf("employee look-up %.1f us (%.2f x reference)\n", g_seconds["employee"] * 1e6, g_seconds["employee"] / unit);
    std::printf("check and save %.1f us (%.2f x reference)\n", g_seconds["save"] * 1e6, g_seconds["save"] / unit);
    return 0;
}
