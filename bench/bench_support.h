#pragma once
// What the benchmarks share: their own whole-number options on the command line, the
// application and a throwaway program folder, offscreen windows, a throwaway main
// database on each engine (an SQLite file in a folder; a fresh schema behind
// TAS_TEST_DSN), removed at the end, and the timing of runs kept by name for the
// closing summary.
#include "core/files.h"
#include "db/db.h"
#include "db/schema.h"
#include "reference/synthetic.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

// The offscreen platform's remark about window size hints says nothing here.
inline void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// Benchmarks that open windows draw them offscreen unless told otherwise; called before
// the application is made.
inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
}

// What every benchmark program starts with: its own options taken from the command
// line, the application (App: QCoreApplication, or QApplication for windows) and the
// benchmark library given the rest, and a throwaway program folder.
template <class App> class Program
{
public:
    Program(int argc, char **argv, const std::map<std::string, int *> &options)
        : m_rest(takeOptions(argc, argv, options)), m_count(int(m_rest.size())), m_app(m_count, m_rest.data())
    {
        benchmark::Initialize(&m_count, m_rest.data());
        tas::setProgramFolder(m_folder.path());
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QString folder() const { return m_folder.path(); }

private:
    std::vector<char *> m_rest;
    int m_count;
    App m_app;
    QTemporaryDir m_folder;
};

inline const char *label(tas::Engine e)
{
    return e == tas::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::string key(const char *what, tas::Engine engine)
{
    return std::string(what) + "/" + label(engine);
}

// Registers fn(state, engine) as "what/engine", timed by hand.
template <class Fn> benchmark::internal::Benchmark *registerOn(const char *what, Fn fn, tas::Engine engine)
{
    return benchmark::RegisterBenchmark(key(what, engine).c_str(), fn, engine)->UseManualTime();
}

// The seconds of each timed round, by benchmark name.
inline std::map<std::string, std::vector<double>> &roundSeconds()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

inline double meanSeconds(const std::string &name)
{
    const std::vector<double> &v = roundSeconds()[name];
    double total = 0;
    for (double x : v)
        total += x;
    return v.empty() ? 0 : total / double(v.size());
}

inline double medianSeconds(const std::string &name)
{
    std::vector<double> v = roundSeconds()[name];
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times each round of run by the clock and keeps the rounds under the name; before,
// when given, runs untimed ahead of every round.
template <class F>
void timed(benchmark::State &state, const std::string &name, F &&run, const std::function<void()> &before = {})
{
    std::vector<double> &rounds = roundSeconds()[name];
    rounds.clear();
    for (auto _ : state) {
        if (before)
            before();
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        rounds.push_back(d.count());
        state.SetIterationTime(d.count());
    }
}

// As above, with the number of employees shown beside the times.
template <class F>
void timed(benchmark::State &state, const std::string &name, int employees, F &&run,
           const std::function<void()> &before = {})
{
    ::bench::timed(state, name, std::forward<F>(run), before);
    state.counters["employees"] = employees;
}

// A main database with the whole schema on every engine that can be reached: SQLite
// in folder, PostgreSQL in a new schema behind TAS_TEST_DSN (left out without it);
// fill adds the benchmark's data. Everything is removed when this is destroyed.
class Installations
{
public:
    using Fill = std::function<void(const QSqlDatabase &, tas::Engine)>;

    Installations(const QString &folder, const Fill &fill)
    {
        current() = this;
        for (tas::Engine engine : {tas::Engine::SQLite, tas::Engine::PostgreSQL}) {
            try {
                if (prepare(engine, folder, fill))
                    m_engines.push_back({engine, label(engine)});
            } catch (const tas::DbError &e) {
                std::fprintf(stderr, "%s: %s\n", label(engine), qPrintable(e.message()));
            }
        }
    }

    // A synthetic installation of this size; more adds what the benchmark needs besides.
    Installations(const QString &folder, const tas::reference::SyntheticOptions &options,
                  const std::function<void(const QSqlDatabase &)> &more = {})
        : Installations(folder, [&](const QSqlDatabase &db, tas::Engine engine) {
              std::fprintf(stderr, "%s: generating %d employees...\n", label(engine), options.employees);
              tas::reference::generateInstallation(db, options);
              if (more)
                  more(db);
          })
    {
    }

    ~Installations()
    {
        current() = nullptr;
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
    Installations(const Installations &) = delete;
    Installations &operator=(const Installations &) = delete;

    // The engines prepared, with their labels.
    const std::vector<std::pair<tas::Engine, const char *>> &engines() const { return m_engines; }
    // The engines prepared, alone.
    std::vector<tas::Engine> engineList() const
    {
        std::vector<tas::Engine> list;
        for (const auto &e : m_engines)
            list.push_back(e.first);
        return list;
    }
    QSqlDatabase connection(tas::Engine e) const { return QSqlDatabase::database(m_connections.at(e).first, false); }
    // The installations of the running benchmark program.
    static Installations *&current()
    {
        static Installations *c = nullptr;
        return c;
    }

private:
    bool prepare(tas::Engine engine, const QString &folder, const Fill &fill)
    {
        const QString name = QStringLiteral("bench_") + QString::fromLatin1(label(engine));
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
        if (fill)
            fill(db, engine);
        return true;
    }

    std::vector<std::pair<tas::Engine, const char *>> m_engines;
    std::map<tas::Engine, std::pair<QString, QString>> m_connections; // connection name, PostgreSQL schema
};

// The connection to the running program's installation on that engine.
inline QSqlDatabase connectionOf(tas::Engine e)
{
    return Installations::current()->connection(e);
}

} // namespace bench
