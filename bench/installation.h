#pragma once
// The benchmarks' installations: a generated main database on SQLite (a file in the
// given folder) and, when TAS_TEST_DSN names a reachable data source, on PostgreSQL
// (a throwaway schema), each on a connection of its own; and the timing of a run.
#include "core/files.h"
#include "db/db.h"
#include "db/schema.h"
#include "reference/synthetic.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace bench {

struct Installation {
    QString connection;
    QString schema; // PostgreSQL: the throwaway schema
};

inline std::map<tas::Engine, Installation> &installations()
{
    static std::map<tas::Engine, Installation> all;
    return all;
}

inline QSqlDatabase connectionOf(tas::Engine e)
{
    return QSqlDatabase::database(installations()[e].connection, false);
}

inline const char *engineLabel(tas::Engine e)
{
    return e == tas::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// Creates the schema and a synthetic installation of the given size; false when the
// engine cannot be reached.
inline bool prepareInstallation(tas::Engine engine, const QString &folder, const tas::reference::SyntheticOptions &o)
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
    tas::reference::generateInstallation(db, o);
    installations()[engine] = inst;
    return true;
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
    installations().clear();
}

// Mean seconds per run, by benchmark name.
inline std::map<std::string, double> &meanSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

inline std::string key(const char *what, tas::Engine engine)
{
    return std::string(what) + "/" + engineLabel(engine);
}

// Times each run by hand and records the mean under the key.
template <class F> void timed(benchmark::State &state, const std::string &key, int employees, F &&run)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
    }
    meanSeconds()[key] = total / double(state.iterations());
    state.counters["employees"] = employees;
}

} // namespace bench
