// The back-payment calculator's database work on a generated installation: the
// employee look-up by staff number and unit, and the check and save of a back-payment
// row, measured against the unit look-up by its primary key in the same run. SQLite
// always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   calculator_bench [--employees N] [benchmark options]
#include "bench_support.h"
#include "calculators/back_payment_save.h"
#include "reference/units.h"

#include <QCoreApplication>
#include <random>

namespace {

using bench::connectionOf;
using bench::key;

int g_employees = 100000;
struct Person { QString gh, dwbm; };
std::vector<Person> g_people;

// Each round works on a person drawn at random (the same draws on every engine); the
// draw stays outside the time.
template <typename F>
void timed(benchmark::State &state, const std::string &name, F work)
{
    std::mt19937 rng(7);
    const Person *p = nullptr;
    bench::timed(state, name, [&] { work(*p); }, [&] { p = &g_people[rng() % g_people.size()]; });
}

void UnitLookUp(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("unit", engine), [&](const Person &p) { benchmark::DoNotOptimize(tas::reference::unitName(db, p.dwbm)); });
}

void EmployeeLookUp(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("employee", engine), [&](const Person &p) {
        benchmark::DoNotOptimize(tas::calculators::findEmployeeName(db, p.gh, p.dwbm).rows);
    });
}

void CheckAndSave(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    timed(state, key("save", engine), [&](const Person &p) {
        const auto check = tas::calculators::checkBackPaymentSave(db, p.gh, p.dwbm);
        tas::calculators::BackPaymentTotals t;
        t.pensionEmployee = 256.8;
        t.pensionEmployer = 2178.7;
        if (check.refusal == tas::calculators::SaveRefusal::None)
            tas::calculators::saveBackPayment(db, p.gh, p.dwbm, QStringLiteral("x"), t);
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, {{"--employees", &g_employees}});
    const tas::reference::SyntheticOptions o{.units = 200, .employees = g_employees};
    bench::Installations installations(program.folder(), o);
    if (installations.engines().empty())
        return 1;
    try {
        const tas::ResultSet rs = tas::fetchAll(installations.connection(installations.engines().front().first),
                                                QStringLiteral("SELECT gh, dwbm FROM grb_d ORDER BY rid"));
        for (const QVariantList &r : rs.rows)
            g_people.push_back({r[0].toString(), r[1].toString()});
    } catch (const tas::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    using Fn = void (*)(benchmark::State &, tas::Engine);
    const std::pair<const char *, Fn> benches[] = {{"UnitLookUp", UnitLookUp}, {"EmployeeLookUp", EmployeeLookUp},
                                                   {"CheckAndSave", CheckAndSave}};
    for (auto [engine, label] : installations.engines())
        for (auto [name, fn] : benches)
            bench::registerOn(name, fn, engine)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto [engine, label] : installations.engines()) {
        auto s = [&](const char *what) { return bench::meanSeconds(key(what, engine)); };
        const double unit = s("unit");
        std::printf("\n%s, %d employees; reference: unit look-up by primary key %.1f us\n", label, g_employees,
                    unit * 1e6);
        std::printf("%s: employee look-up %.1f us (%.2f x reference)\n", label, s("employee") * 1e6,
                    s("employee") / unit);
        std::printf("%s: check and save %.1f us (%.2f x reference)\n", label, s("save") * 1e6,
                    s("save") / unit);
    }
    return 0;
}
