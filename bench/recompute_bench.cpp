// The recomputation of every employee after a parameter change, measured against the
// floor of one plain UPDATE that writes the same seven columns of the same rows.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   recompute_bench [--employees N] [--rounds R] [benchmark options]
// Each side runs R timed rounds; before each round (untimed) PostgreSQL vacuums the
// employee and parameter tables, so that neither side works over the dead rows the
// previous rounds left. SQLite rewrites rows in place and leaves no dead rows: it needs
// no vacuum. The figures printed at the end are the medians of the rounds and their
// ratio, measured in the same run.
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
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

int g_employees = 100000;
int g_rounds = 15;
std::map<std::string, std::vector<double>> g_seconds; // seconds of each round, by benchmark name

struct Installation {
    QString connection;
    QString schema; // PostgreSQL: the throwaway schema
};
std::map<tas::Engine, Installation> g_installations;

QSqlDatabase connectionOf(tas::Engine e)
{
    return QSqlDatabase::database(g_installations[e].connection, false);
}

bool prepareInstallation(tas::Engine engine, const QString &folder)
{
    const QString name = engine == tas::Engine::SQLite ? QStringLiteral("bench_sqlite") : QStringLiteral("bench_pg");
    QString error;
    QSqlDatabase db;
    Installation inst{name, QString()};
    if (engine == tas::Engine::SQLite) {
        db = tas::openSqlite(name, QDir(folder).filePath(QStringLiteral("bench.sqlite")), true, &error);
    } else {
        const QString dsn = qEnvironmentVariable("TAS_TEST_DSN");
        if (dsn.isEmpty())
            return false;
        db = tas::openOdbc(name, dsn, &error);
        if (db.isValid()) {
            inst.schema = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->generate(), 0, 16);
            tas::exec(db, QStringLiteral("CREATE SCHEMA %1").arg(inst.schema));
            tas::exec(db, QStringLiteral("SET search_path TO %1").arg(inst.schema));
        }
    }
    if (!db.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
        return false;
    }
    tas::schema::createOrUpgrade(db);
    tas::reference::SyntheticOptions o;
    o.units = 200;
    o.employees = g_employees;
    o.departments = 20;
    tas::reference::generateInstallation(db, o);
    g_installations[engine] = inst;
    return true;
}

void dropInstallations()
{
    for (auto &[engine, inst] : g_installations) {
        {
            QSqlDatabase db = QSqlDatabase::database(inst.connection, false);
            if (!inst.schema.isEmpty()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SET search_path TO public"));
                q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(inst.schema));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(inst.connection);
    }
}

// Removes the dead rows earlier rounds left in the tables a round writes (PostgreSQL).
void vacuum(const QSqlDatabase &db, tas::Engine engine)
{
    if (engine == tas::Engine::PostgreSQL)
        tas::exec(db, QStringLiteral("VACUUM grb_d, csb"));
}

template <class F> void timed(benchmark::State &state, tas::Engine engine, const std::string &key, F &&run)
{
    const QSqlDatabase db = connectionOf(engine);
    std::vector<double> &rounds = g_seconds[key];
    rounds.clear();
    for (auto _ : state) {
        vacuum(db, engine);
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        rounds.push_back(d.count());
        state.SetIterationTime(d.count());
    }
    state.counters["employees"] = g_employees;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string key(const char *what, tas::Engine engine)
{
    return std::string(what) + (engine == tas::Engine::SQLite ? "/SQLite" : "/PostgreSQL");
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
    // Our own option first; the rest belongs to the benchmark library.
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--employees") == 0 && i + 1 < argc)
            g_employees = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            g_rounds = std::max(1, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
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
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(g_rounds);
        benchmark::RegisterBenchmark((std::string("PlainUpdate/") + label).c_str(), PlainUpdate, engine)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(g_rounds);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto [engine, label] : engines) {
        const double r = median(g_seconds[key("Recompute", engine)]);
        const double f = median(g_seconds[key("PlainUpdate", engine)]);
        if (r > 0 && f > 0)
            std::printf("%s, %d employees, median of %d rounds after a vacuum: parameter change with recomputation"
                        " %.1f ms, plain UPDATE %.1f ms, ratio %.2f\n",
                        label, g_employees, g_rounds, r * 1000, f * 1000, r / f);
    }
    dropInstallations();
    return 0;
}
