// The month-end close on a generated month (999 units, 100,000 employees, 12 closed
// months of archives), measured against the floor of the bare statements it is made
// of: the same statements with plain casts in place of the lenient value and the
// number text, in one transaction. December and the copy of the database are timed
// apart; the copy against a plain file copy of the same database. Every run of the
// close and of the floor is rolled back at its end, so each starts from the same month.
// SQLite always; PostgreSQL too when TAS_TEST_DSN names a reachable data source.
//   close_bench [--employees N] [--units U] [benchmark options]
#include "bench_support.h"
#include "core/files.h"
#include "db/database_copy.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "monthly/month_end_close.h"
#include "monthly/synthetic_month.h"
#include "reference/synthetic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

int g_employees = 100000;
int g_units = 999;
QString g_folder;
using bench::key;
using bench::label;
using bench::connectionOf;

void fillInstallation(const QSqlDatabase &db, tas::Engine engine)
{
    std::fprintf(stderr, "%s: generating %d employees in %d units and their month...\n", label(engine), g_employees,
                 g_units);
    tas::reference::SyntheticOptions o;
    o.units = g_units;
    o.employees = g_employees;
    o.departments = 20;
    tas::reference::generateInstallation(db, o);
    tas::exec(db, QStringLiteral("UPDATE CSB SET Val = '202611' WHERE cs = 'ny'"));
    tas::monthly::generateMonth(db);
    if (engine == tas::Engine::PostgreSQL)
        tas::exec(db, QStringLiteral("ANALYZE"));
}

template <class F> void timed(benchmark::State &state, const std::string &name, F &&run)
{
    bench::timed(state, name, g_employees, std::forward<F>(run));
}

struct Statement {
    QString sql;
    QVariantList values;
};

// The whole close, rolled back just before its commit: the commit is the only work
// left out. With log, the statements it ran are recorded.
void rehearseClose(const QSqlDatabase &db, const QString &ny, QList<Statement> *log = nullptr)
{
    tas::monthly::MonthEndClose close(db);
    bool last = false;
    close.setProgress([&](int line, const QString &) { last = line == 11; });
    close.setStatementHook([&](int) {
        if (last)
            throw tas::DbError(QStringLiteral("rehearsal"));
    });
    if (log)
        close.setStatementLog([&](const QString &sql, const QVariantList &values) { *log << Statement{sql, values}; });
    const tas::monthly::CloseOutcome out = close.run(ny, false);
    if (out.technical != QLatin1String("rehearsal"))
        throw tas::DbError(QStringLiteral("the close did not run through: ") + out.message + out.technical);
}

// The statement with plain casts: val(column) becomes a cast to a number and
// numtext(expression) a cast to text.
QString plainCasts(QString sql, tas::Engine engine)
{
    static const QRegularExpression valCall(QStringLiteral("val\\((\\w+(?:\\.\\w+)?)\\)"));
    sql.replace(valCall, engine == tas::Engine::SQLite ? QStringLiteral("CAST(\\1 AS REAL)")
                                                       : QStringLiteral("CAST(NULLIF(\\1, '') AS double precision)"));
    for (qsizetype at; (at = sql.indexOf(QLatin1String("numtext("))) >= 0;) {
        qsizetype i = at + 8;
        int depth = 1;
        for (; i < sql.size() && depth > 0; ++i)
            depth += sql[i] == QLatin1Char('(') ? 1 : sql[i] == QLatin1Char(')') ? -1 : 0;
        const QString inner = sql.mid(at + 8, i - 1 - (at + 8));
        sql.replace(at, i - at, QStringLiteral("CAST((%1) AS TEXT)").arg(inner));
    }
    return sql;
}

void bareStatements(const QSqlDatabase &db, const QList<Statement> &statements)
{
    tas::TransactionGuard tx(db); // rolled back at the end
    for (const Statement &s : statements)
        tas::exec(db, s.sql, s.values);
}

void setPeriod(const QSqlDatabase &db, const QString &ny)
{
    tas::exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ny'"), {ny});
    tas::exec(db, QStringLiteral("UPDATE grb_fz SET bgny = ?"), {ny});
}

void Close(benchmark::State &state, tas::Engine engine, const char *name, const char *ny)
{
    QSqlDatabase db = connectionOf(engine);
    setPeriod(db, QString::fromLatin1(ny));
    timed(state, key(name, engine), [&] { rehearseClose(db, QString::fromLatin1(ny)); });
}

void Bare(benchmark::State &state, tas::Engine engine, const char *name, const char *ny)
{
    QSqlDatabase db = connectionOf(engine);
    setPeriod(db, QString::fromLatin1(ny));
    QList<Statement> statements;
    rehearseClose(db, QString::fromLatin1(ny), &statements);
    for (Statement &s : statements)
        s.sql = plainCasts(s.sql, engine);
    timed(state, key(name, engine), [&] { bareStatements(db, statements); });
}

void Backup(benchmark::State &state, tas::Engine engine)
{
    QSqlDatabase db = connectionOf(engine);
    const QString folder = QDir(g_folder).filePath(QStringLiteral("data"));
    QString last;
    timed(state, key("Backup", engine), [&] {
        if (!last.isEmpty())
            QFile::remove(last);
        tas::TransactionGuard tx(db); // one snapshot, as under the close
        tas::dialectOf(db).readOneSnapshot(db);
        last = tas::writeDatabaseCopy(db, folder, QStringLiteral("db202611"));
    });
    // The reference: a plain copy of a file of the same size.
    const QString source = engine == tas::Engine::SQLite ? QDir(g_folder).filePath(QStringLiteral("bench.sqlite")) : last;
    std::vector<double> &copies = bench::roundSeconds()[key("FileCopy", engine)];
    copies.clear();
    for (int i = 0; i < 3; ++i) {
        const QString target = QDir(folder).filePath(QStringLiteral("plain.copy"));
        QFile::remove(target);
        const auto start = std::chrono::steady_clock::now();
        QFile::copy(source, target);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        copies.push_back(d.count());
        QFile::remove(target);
    }
    state.counters["MB"] = double(QFileInfo(last).size()) / 1e6;
    QFile::remove(last);
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, {{"--employees", &g_employees}, {"--units", &g_units}});
    g_folder = program.folder();
    bench::Installations installations(program.folder(), fillInstallation);
    const std::vector<tas::Engine> engines = installations.engineList();
    for (tas::Engine engine : engines) {
        const std::string l = label(engine);
        auto reg = [&](const std::string &name, auto fn) {
            benchmark::RegisterBenchmark(name.c_str(), fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
        };
        reg("Close/" + l, [engine](benchmark::State &s) { Close(s, engine, "Close", "202611"); });
        reg("BareStatements/" + l, [engine](benchmark::State &s) { Bare(s, engine, "BareStatements", "202611"); });
        reg("CloseDecember/" + l, [engine](benchmark::State &s) { Close(s, engine, "CloseDecember", "202612"); });
        reg("BareDecember/" + l, [engine](benchmark::State &s) { Bare(s, engine, "BareDecember", "202612"); });
        reg("Backup/" + l, [engine](benchmark::State &s) { Backup(s, engine); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (tas::Engine engine : engines) {
        auto ms = [&](const char *what) { return bench::meanSeconds(key(what, engine)) * 1000; };
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%s, %d employees in %d units: close %.0f ms, bare statements %.0f ms, ratio %.2f;"
                    " December close %.0f ms, bare %.0f ms, ratio %.2f; copy of the database %.0f ms,"
                    " plain file copy %.0f ms, ratio %.2f\n",
                    label(engine), g_employees, g_units, ms("Close"), ms("BareStatements"),
                    ratio(ms("Close"), ms("BareStatements")), ms("CloseDecember"), ms("BareDecember"),
                    ratio(ms("CloseDecember"), ms("BareDecember")), ms("Backup"), ms("FileCopy"),
                    ratio(ms("Backup"), ms("FileCopy")));
    }
    return 0;
}
