#pragma once
// What the database benchmarks share: a throwaway main database on each engine (an
// SQLite file in a folder; a fresh schema behind TAS_TEST_DSN), removed at the end,
// and the timing of runs with their mean kept by name for the closing summary.
#include "db/db.h"
#include "db/schema.h"

#include <QDir>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// Takes the benchmark's own whole-number options ("--employees N") out of the command
// line; the rest, program name first, belongs to the benchmark library.
inline std::vector<char *> takeOptions(int argc, char **argv, const std::map<std::string, int *> &options)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        auto it = options.find(argv[i]);
        if (it != options.end() && i + 1 < argc)
            *it->second = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    return rest;
}

inline std::map<std::string, double> &seconds() // mean seconds per run, by benchmark name
{
    static std::map<std::string, double> s;
    return s;
}

struct Installation {
    QString connection;
    QString schema; // PostgreSQL: the throwaway schema
};

inline std::map<tas::Engine, Installation> &installations()
{
    static std::map<tas::Engine, Installation> i;
    return i;
}

inline QSqlDatabase connectionOf(tas::Engine e)
{
    return QSqlDatabase::database(installations()[e].connection, false);
}

inline const char *label(tas::Engine e)
{
    return e == tas::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::string key(const char *what, tas::Engine engine)
{
    return std::string(what) + "/" + label(engine);
}

// Opens an empty main database with the whole schema: SQLite in folder, PostgreSQL in
// a new schema behind TAS_TEST_DSN. An invalid connection when the engine is not
// reachable (PostgreSQL without TAS_TEST_DSN).
inline QSqlDatabase openEmptyDatabase(tas::Engine engine, const QString &folder)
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
            return QSqlDatabase();
        db = tas::openOdbc(name, dsn, &error);
        if (db.isValid()) {
            inst.schema = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->generate(), 0, 16);
            tas::exec(db, QStringLiteral("CREATE SCHEMA %1").arg(inst.schema));
            tas::exec(db, QStringLiteral("SET search_path TO %1").arg(inst.schema));
        }
    }
    if (!db.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
        return QSqlDatabase();
    }
    tas::schema::createOrUpgrade(db);
    installations()[engine] = inst;
    return db;
}

inline void dropInstallations()
{
    for (auto &[engine, inst] : installations()) {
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

// Times each run by the clock, keeps the mean under the name.
template <class F> void timed(benchmark::State &state, const std::string &name, int employees, F &&run)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
    }
    seconds()[name] = total / double(state.iterations());
    state.counters["employees"] = employees;
}

} // namespace bench
