// The employee query and the month-by-month contribution query listing every row of
// a generated installation, measured against the same query fetched without a grid.
// "Grid" clicks "查询" in the window (offscreen): the query, the rows into the grid,
// the count notice (answered at once), the last row selected and the grid drawn.
// "Fetch" runs the window's query alone and keeps its rows. Memory is the heap the
// rows hold: fetched alone, and held by the window once it shows them.
//   grid_bench [--employees N] [benchmark options]
#include "app/registration.h"
#include "core/files.h"
#include "db/db.h"
#include "reference/employee_query.h"
#include "reference/synthetic.h"
#include "reference/windows/query_gr.h"
#include "reference/windows/qy_grbfz.h"
#include "ui/data_grid.h"
#include "ui/messages.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

int g_employees = 100000;
std::map<std::string, double> g_seconds; // mean seconds per run, by benchmark name

enum class Query { Employees, Months };

const char *nameOf(Query q)
{
    return q == Query::Employees ? "employees" : "months";
}

// Bytes of heap in use (small blocks and mapped ones).
long long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

bool prepareInstallation(const QString &folder)
{
    tas::reference::SyntheticOptions o;
    o.units = 200;
    o.employees = g_employees;
    o.departments = 20;
    QString error;
    if (!tas::reference::createSyntheticMainDatabase(QDir(folder).filePath(QStringLiteral("DB.sqlite")), o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    tas::reference::archiveSyntheticMonth(tas::g_conn(), QStringLiteral("202512"));
    return true;
}

tas::ResultSet fetch(Query q)
{
    const tas::reference::gr_query everyone;
    return q == Query::Employees ? tas::reference::queryEmployees(tas::g_conn(), everyone)
                                 : tas::reference::queryMonthlyContributions(tas::g_conn(), everyone);
}

std::unique_ptr<tas::EmployeeQueryDialog> openWindow(Query q)
{
    std::unique_ptr<tas::EmployeeQueryDialog> w;
    if (q == Query::Employees)
        w = std::make_unique<tas::query_gr>();
    else
        w = std::make_unique<tas::qy_grbfz>();
    w->load();
    w->show();
    QApplication::processEvents();
    return w;
}

// "查询" clicked and the rows drawn.
void showAll(tas::EmployeeQueryDialog &w)
{
    w.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QApplication::processEvents();
    auto *grid = w.findChild<tas::DataGrid *>(QStringLiteral("DataGrid1"));
    benchmark::DoNotOptimize(grid->grab());
}

int rowsShown(tas::EmployeeQueryDialog &w)
{
    return w.findChild<tas::DataGrid *>(QStringLiteral("DataGrid1"))->rowCount();
}

std::string key(const char *what, Query q)
{
    return std::string(what) + "/" + nameOf(q);
}

void Fetch(benchmark::State &state, Query q)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tas::ResultSet rs = fetch(q);
        benchmark::DoNotOptimize(rs.rows.size());
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
        state.counters["rows"] = double(rs.rows.size());
    }
    g_seconds[key("Fetch", q)] = total / double(state.iterations());
}

void Grid(benchmark::State &state, Query q)
{
    auto w = openWindow(q);
    double total = 0;
    for (auto _ : state) {
        w->load(); // an empty grid again, outside the time
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        showAll(*w);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
        state.counters["rows"] = rowsShown(*w);
    }
    g_seconds[key("Grid", q)] = total / double(state.iterations());
}

struct Memory {
    long long fetched = 0; // the rows fetched alone
    long long shown = 0;   // the window showing them
};

Memory measureMemory(Query q)
{
    Memory m;
    auto w = openWindow(q);
    {
        const long long before = heapInUse();
        tas::ResultSet rs = fetch(q);
        m.fetched = heapInUse() - before;
    }
    const long long before = heapInUse();
    showAll(*w);
    m.shown = heapInUse() - before;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    bench::Program<QApplication> program(argc, argv, {{"--employees", &g_employees}});
    tas::applyApplicationFont();
    tas::setMessageHandler([](QWidget *, const tas::Message &) { return tas::MsgAnswer::Ok; });

    std::fprintf(stderr, "generating %d employees and one archived month...\n", g_employees);
    try {
        if (!prepareInstallation(program.folder()))
            return 1;
    } catch (const tas::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    for (Query q : {Query::Employees, Query::Months}) {
        benchmark::RegisterBenchmark(key("Fetch", q).c_str(), Fetch, q)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
        benchmark::RegisterBenchmark(key("Grid", q).c_str(), Grid, q)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (Query q : {Query::Employees, Query::Months}) {
        const double g = g_seconds[key("Grid", q)];
        const double f = g_seconds[key("Fetch", q)];
        const Memory m = measureMemory(q);
        if (g > 0 && f > 0)
            std::printf("%s, %d rows: grid %.1f ms, fetch alone %.1f ms, ratio %.2f (aim <= 3)\n", nameOf(q),
                        g_employees, g * 1000, f * 1000, g / f);
        if (m.fetched > 0)
            std::printf("%s, %d rows: grid holds %.1f MB, fetched rows %.1f MB, ratio %.2f (aim <= 2)\n", nameOf(q),
                        g_employees, double(m.shown) / 1e6, double(m.fetched) / 1e6, double(m.shown) / double(m.fetched));
    }
    tas::g_conn().close();
    return 0;
}
