// grid_bench: showing a list of 100,000 rows of seven columns in the query grid, against
// the floor of building the same cells in a model that no view watches.
#include "ui/data_grid.h"

#include <QApplication>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 100000;
std::map<std::string, double> g_seconds;

tas::ResultSet listOfRows()
{
    tas::ResultSet rs;
    rs.columns = {"DWBM", "DWMC", "GH", "XM", "gjjPJGZ", "DWGJJ", "GRGJJ"};
    for (int r = 0; r < kRows; ++r)
        rs.rows << QVariantList{QString::number(r % 999).rightJustified(3, QLatin1Char('0')), QStringLiteral("第一分公司"),
                                QString::number(r), QStringLiteral("张三"), QStringLiteral("5000"), QStringLiteral(" 600"),
                                QStringLiteral(" 600")};
    return rs;
}

template <typename F>
void timed(benchmark::State &state, const std::string &key, F f)
{
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    g_seconds[key] = n ? total / n : 0;
}

void GridFill(benchmark::State &state)
{
    const tas::ResultSet rs = listOfRows();
    tas::DataGrid grid;
    grid.resize(800, 600);
    grid.show();
    timed(state, "grid", [&] {
        grid.setResult(rs);
        QApplication::processEvents();
    });
}

void UnwatchedModel(benchmark::State &state)
{
    const tas::ResultSet rs = listOfRows();
    timed(state, "floor", [&] {
        QStandardItemModel model;
        model.setColumnCount(int(rs.columns.size()));
        model.setRowCount(int(rs.rows.size()));
        for (int r = 0; r < rs.rows.size(); ++r)
            for (int c = 0; c < rs.columns.size(); ++c) {
                auto *item = new QStandardItem(rs.rows[r][c].toString());
                item->setData(rs.rows[r][c].toString(), Qt::UserRole);
                model.setItem(r, c, item);
            }
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GridFill", GridFill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("UnwatchedModel", UnwatchedModel)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double g = g_seconds["grid"], f = g_seconds["floor"];
    if (g > 0 && f > 0)
        std::printf("%d rows: grid %.1f ms, unwatched model %.1f ms, ratio %.2f\n", kRows, g * 1000, f * 1000, g / f);
    return 0;
}
