#pragma once
// A generated installation on each engine for the database benchmarks: SQLite in a
// file of the given folder, PostgreSQL in a throwaway schema when TAS_TEST_DSN names a
// reachable data source; and the timing every benchmark of them shares.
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
#include <utility>
#include <vector>

namespace bench {

class Installations
{
public:
    // Creates the schema and a synthetic installation with these options on every
    // engine that can be reached; more() adds what the benchmark needs besides.
    Installations(const QString &folder, const tas::reference::SyntheticOptions &options,
                  const std::function<void(const QSqlDatabase &)> &more = {})
    {
        for (auto [engine, label] : {std::pair{tas::Engine::SQLite, "SQLite"}, std::pair{tas::Engine::PostgreSQL, "PostgreSQL"}}) {
            std::fprintf(stderr, "%s: generating %d employees...\n", label, options.employees);
            try {
                if (prepare(engine, label, folder, options, more))
                    m_engines.push_back({engine, label});
            } catch (const tas::DbError &e) {
                std::fprintf(stderr, "%s: %s\n", label, qPrintable(e.message()));
            }
        }
    }
    ~Installations()
    {
        for (auto &[engine, c] : m_connections) {
            {
                QSqlDatabase db = QSqlDatabase::database(c.first, false);
                if (!c.second.isEmpty()) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("SET search_path TO public"));
                    q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(c.second));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(c.first);
        }
    }
    // The engines prepared, with their labels.
    const std::vector<std::pair<tas::Engine, const char *>> &engines() const { return m_engines; }
    QSqlDatabase connection(tas::Engine e) const { return QSqlDatabase::database(m_connections.at(e).first, false); }

private:
    bool prepare(tas::Engine engine, const char *label, const QString &folder,
                 const tas::reference::SyntheticOptions &options, const std::function<void(const QSqlDatabase &)> &more)
    {
        const QString name = QStringLiteral("bench_") + QString::fromLatin1(label);
        QString error, schema;
        QSqlDatabase db;
        if (engine == tas::Engine::SQLite) {
            db = tas::openSqlite(name, QDir(folder).filePath(QStringLiteral("bench.sqlite")), true, &error);
        } else {
            const QString dsn = qEnvironmentVariable("TAS_TEST_DSN");
            if (dsn.isEmpty())
                return false;
            db = tas::openOdbc(name, dsn, &error);
            if (db.isValid()) {
                schema = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->generate(), 0, 16);
                tas::exec(db, QStringLiteral("CREATE SCHEMA %1").arg(schema));
                tas::exec(db, QStringLiteral("SET search_path TO %1").arg(schema));
            }
        }
        if (!db.isValid()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
            return false;
        }
        m_connections[engine] = {name, schema};
        tas::schema::createOrUpgrade(db);
        tas::reference::generateInstallation(db, options);
        if (more)
            more(db);
        return true;
    }

    std::vector<std::pair<tas::Engine, const char *>> m_engines;
    std::map<tas::Engine, std::pair<QString, QString>> m_connections; // connection name, PostgreSQL schema
};

// The mean seconds per run of each benchmark, by name.
inline std::map<std::string, double> &meanSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

inline std::string key(const char *what, tas::Engine engine)
{
    return std::string(what) + (engine == tas::Engine::SQLite ? "/SQLite" : "/PostgreSQL");
}

// Runs the benchmark's iterations with manual timing and keeps their mean.
template <class F> void timed(benchmark::State &state, const std::string &name, F &&run)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        total += d.count();
        state.SetIterationTime(d.count());
    }
    meanSeconds()[name] = total / double(state.iterations());
}

} // namespace bench
