// The waits the office sees, each measured against its floor in the same run: the same
// work done the plainest fast way on the same engine and data (bare SQL through the
// engine's own client library, one transaction, plain casts or numeric sums, the
// engine's bulk paths, libxlsxwriter in constant-memory mode for the workbook), commit
// included on both sides. Program and floor rounds alternate; the figures are the
// medians of each side's rounds.
//
//   waits_bench --engine sqlite|postgresql --data DIR --prepare [--employees N] [--units U]
//       generates the installation once: DIR/main.sqlite, or the PostgreSQL database
//       that TAS_TEST_DSN and PGDATABASE name (the server from PGHOST, PGPORT, PGUSER,
//       PGPASSWORD);
//   waits_bench --engine E --data DIR --wait NAME [--rounds R]
//       measures one wait on it and prints one line
//       "ROW<TAB>wait<TAB>engine<TAB>program ms<TAB>floor ms<TAB>goal<TAB>peak MB<TAB>MB above start".
// The waits: close, workbook, generation, declaration, window, employees, recompute,
// rebuild.
// Only the close changes the data: each of its rounds runs on a fresh copy.
#include "bare.h"
#include "resident.h"

#include "app/registration.h"
#include "core/globals.h"
#include "core/files.h"
#include "core/numbers.h"
#include "db/db.h"
#include "db/schema.h"
#include "declaration/declaration.h"
#include "monthly/month_end_close.h"
#include "synthetic/synthetic_month.h"
#include "reference/parameters.h"
#include "reference/synthetic.h"
#include "reference/windows/csb.h"
#include "reference/windows/query_gr.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"
#include "settlement/windows/ZH_MX.h"
#include "shell/windows/caidan.h"
#include "shell/windows/caista.h"
#include "ui/data_grid.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <xlsxwriter.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

struct Options {
    std::string engine = "sqlite";
    std::string data;
    std::string wait;
    bool prepare = false;
    int employees = 100000;
    int units = 999;
    int rounds = 5;
} g;

// The last message the program showed (every message is answered at once).
QString g_lastMessage;

bool postgres() { return g.engine == "postgresql"; }
QString dataPath(const char *name) { return QDir(QString::fromStdString(g.data)).filePath(QString::fromLatin1(name)); }
std::string pgDatabase() { return qEnvironmentVariable("PGDATABASE", QStringLiteral("tas")).toStdString(); }

using resident::resetPeak;
using resident::statusKb;

// ---- rounds -----------------------------------------------------------------------
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The resident size of the process when the program's rounds began, and its peak
// during them (kB).
long g_residentBefore = 0, g_residentPeak = 0;

// One side of a wait: the timed work of a round, and what runs untimed before it.
struct Side {
    std::function<void()> run;
    std::function<void()> before = {};
};

// Runs the rounds of the program and of the floor alternately, one program round and
// then one floor round, so that a change of the machine's load meets both alike; each
// timed round follows its untimed before. The medians in milliseconds, program first.
// The program's peak resident size is kept: the high-water mark starts again from the
// present size (the freed heap given back) before each of its rounds.
std::pair<double, double> measure(int rounds, const Side &program, const Side &floor)
{
    std::vector<double> ms[2];
    g_residentBefore = statusKb("VmRSS:");
    g_residentPeak = 0;
    for (int i = 0; i < rounds; ++i)
        for (int side = 0; side < 2; ++side) {
            const Side &s = side == 0 ? program : floor;
            if (s.before)
                s.before();
            if (side == 0)
                resetPeak();
            const auto start = std::chrono::steady_clock::now();
            s.run();
            ms[side].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (side == 0)
                g_residentPeak = std::max(g_residentPeak, statusKb("VmHWM:"));
            std::fprintf(stderr, "  %s %s round %d: %.0f ms\n", g.wait.c_str(), side == 0 ? "program" : "floor", i + 1,
                         ms[side].back());
        }
    return {median(ms[0]), median(ms[1])};
}

// ---- the program's connection and the floor's ---------------------------------------
// The data source with another database of the same server (QODBC puts "DSN=" before it).
QString odbcTarget(const std::string &database)
{
    return QStringLiteral("%1;Database=%2").arg(qEnvironmentVariable("TAS_TEST_DSN"), QString::fromStdString(database));
}

// Opens the program's main connection on the database (an SQLite file or a PostgreSQL
// database name).
void openMain(const std::string &database)
{
    QString error;
    const QString name = QString::fromLatin1(tas::kMainConnection);
    QSqlDatabase db = postgres() ? tas::openOdbc(name, odbcTarget(database), &error)
                                 : tas::openSqlite(name, QString::fromStdString(database), false, &error);
    if (!db.isValid())
        throw std::runtime_error("cannot open " + database + ": " + error.toStdString());
}

void closeMain()
{
    {
        QSqlDatabase db = tas::g_conn();
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(tas::kMainConnection));
}

std::string mainDatabase() { return postgres() ? pgDatabase() : dataPath("main.sqlite").toStdString(); }

// The floor's connection. On SQLite the program's functions live in the program's
// connection only; on PostgreSQL they live in the database, and the floor's connection
// refuses any statement that would reach them.
std::unique_ptr<bare::Connection> openBare(const std::string &database)
{
    if (postgres()) {
        auto c = std::make_unique<bare::Postgres>("dbname=" + database);
        c->refuseProgramFunctions();
        return c;
    }
    return std::make_unique<bare::Sqlite>(database);
}

// A number read from a plain cast: the engine's own cast on each side (on PostgreSQL
// an empty text is no number; a column of numbers passes through text unchanged).
std::string num(const std::string &column)
{
    return postgres() ? "CAST(NULLIF(CAST(" + column + " AS text), '') AS double precision)" : "CAST(" + column + " AS REAL)";
}
// A sum of money: numeric on PostgreSQL, the binary sum of plain casts on SQLite.
std::string sum(const std::string &column)
{
    return postgres() ? "sum(CAST(NULLIF(CAST(" + column + " AS text), '') AS numeric))" : "sum(CAST(" + column + " AS REAL))";
}
// An amount as a term of a sum of one row: numeric on PostgreSQL (an empty text counts
// 0, as SQLite's cast reads it), the plain cast on SQLite.
std::string term(const std::string &column)
{
    return postgres() ? "COALESCE(CAST(NULLIF(CAST(" + column + " AS text), '') AS numeric), 0)"
                      : "CAST(" + column + " AS REAL)";
}
std::string byteOrder(const std::string &column) { return postgres() ? column + " COLLATE \"C\"" : column; }

// The apportioned persons whose charged shares differ from the three-place shares.
std::string personDifferencesSql(const std::string &columns)
{
    return "SELECT " + columns + " FROM grb_fz WHERE " + num("dwyl") + " <> " + num("SB_DWYL") + " OR " + num("dwel")
           + " <> " + num("SB_DWEL") + " OR " + num("dwsy") + " <> " + num("SB_DWSY") + " ORDER BY " + byteOrder("dwbm")
           + ", " + byteOrder("gh") + ", rid";
}
// The units whose summed charged shares differ from the summed three-place shares.
std::string unitDifferencesSql()
{
    const std::string s1 = sum("dwyl"), s2 = sum("SB_DWYL"), s3 = sum("dwel"), s4 = sum("SB_DWEL"), s5 = sum("dwsy"),
                      s6 = sum("SB_DWSY");
    return "SELECT dwbm, MAX(dwmc), " + s1 + ", " + s2 + ", " + s3 + ", " + s4 + ", " + s5 + ", " + s6
           + " FROM grb_fz GROUP BY dwbm HAVING " + s1 + " <> " + s2 + " OR " + s3 + " <> " + s4 + " OR " + s5 + " <> " + s6
           + " ORDER BY " + byteOrder("dwbm");
}

// ---- preparing the installation ---------------------------------------------------
void prepare()
{
    std::fprintf(stderr, "%s: generating %d employees in %d units and their month...\n", g.engine.c_str(), g.employees,
                 g.units);
    if (!postgres())
        QFile::remove(dataPath("main.sqlite"));
    QString error;
    const QString name = QString::fromLatin1(tas::kMainConnection);
    QSqlDatabase db = postgres() ? tas::openOdbc(name, odbcTarget(pgDatabase()), &error)
                                 : tas::openSqlite(name, dataPath("main.sqlite"), true, &error);
    if (!db.isValid())
        throw std::runtime_error(error.toStdString());
    tas::schema::createOrUpgrade(db);
    tas::reference::SyntheticOptions o;
    o.units = g.units;
    o.employees = g.employees;
    o.departments = 20;
    tas::reference::generateInstallation(db, o);
    tas::exec(db, QStringLiteral("UPDATE CSB SET Val = '202611' WHERE cs = 'ny'"));
    tas::synthetic::generateMonth(db);
    tas::exec(db, postgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

// ---- copies of the installation ------------------------------------------------------
const QString kPeriod = QStringLiteral("202611");

// A fresh copy of the installation, for a wait that changes the data.
std::string freshCopy()
{
    if (postgres()) {
        bare::Postgres server("dbname=postgres");
        server.exec("DROP DATABASE IF EXISTS tas_copy WITH (FORCE)");
        server.exec("CREATE DATABASE tas_copy TEMPLATE " + pgDatabase());
        return "tas_copy";
    }
    const QString copy = dataPath("copy.sqlite");
    QFile::remove(copy);
    if (!QFile::copy(dataPath("main.sqlite"), copy))
        throw std::runtime_error("cannot copy the installation");
    return copy.toStdString();
}

void dropCopy()
{
    if (postgres()) {
        bare::Postgres server("dbname=postgres");
        server.exec("DROP DATABASE IF EXISTS tas_copy WITH (FORCE)");
    } else {
        QFile::remove(dataPath("copy.sqlite"));
    }
}

// ---- the month-end close with its copy ----------------------------------------------
struct Logged {
    QString sql;
    QVariantList values;
};

// The statements of the close, as the program runs them (rolled back just before its
// commit).
QList<Logged> closeStatements()
{
    QList<Logged> log;
    tas::monthly::MonthEndClose close(tas::g_conn());
    bool last = false;
    close.setProgress([&](int line, const QString &) { last = line == 11; });
    close.setStatementHook([&](int) {
        if (last)
            throw tas::DbError(QStringLiteral("rehearsal"));
    });
    close.setStatementLog([&](const QString &sql, const QVariantList &values) { log << Logged{sql, values}; });
    const tas::monthly::CloseOutcome out = close.run(kPeriod, false);
    if (out.technical != QLatin1String("rehearsal"))
        throw std::runtime_error(("the close did not run through: " + out.message + out.technical).toStdString());
    return log;
}

struct BareStatement {
    std::string sql;
    std::vector<std::string> params;
};

// The text with every call of the function replaced by what make gives for its
// arguments (split at the commas outside parentheses and quotes).
QString replaceCalls(QString sql, const QString &function, const std::function<QString(const QStringList &)> &make)
{
    const QRegularExpression call(QStringLiteral("\\b") + function + QStringLiteral("\\("));
    for (;;) {
        const QRegularExpressionMatch m = call.match(sql);
        if (!m.hasMatch())
            return sql;
        QStringList arguments;
        qsizetype i = m.capturedEnd(), from = i;
        bool quoted = false;
        for (int depth = 1; i < sql.size() && depth > 0; ++i) {
            const QChar c = sql[i];
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0)
                arguments << sql.mid(from, i - from).trimmed();
            else if (c == QLatin1Char(',') && depth == 1) {
                arguments << sql.mid(from, i - from).trimmed();
                from = i + 1;
            }
        }
        sql.replace(m.capturedStart(), i - m.capturedStart(), make(arguments));
    }
}

// The sum of a row's amounts by plain casts, the terms given with their signs ("+" or
// "-" each).
QString plainTotal(const QString &signs, const QStringList &terms)
{
    QString total;
    for (qsizetype k = 0; k < terms.size(); ++k) {
        const bool minus = k < signs.size() && signs[k] == QLatin1Char('-');
        total += (total.isEmpty() ? (minus ? QStringLiteral("-") : QString()) : minus ? QStringLiteral(" - ") : QStringLiteral(" + "))
                 + QString::fromStdString(term(terms[k].toStdString()));
    }
    return QStringLiteral("(%1)").arg(total.isEmpty() ? QString::fromStdString(term("0")) : total);
}

// The close as bare statements: every statement the program issues, in its order,
// with plain casts where the program reads and writes its numbers (val, numtext), the
// year's totals and the balance carried forward added by plain casts (a sum of REAL on
// SQLite, of numeric on PostgreSQL, written as its text) instead of the program's exact
// totals, and the apportionment read from its table instead of the view that orders
// by val.
std::vector<BareStatement> floorOfClose(const QList<Logged> &log)
{
    std::vector<BareStatement> out;
    for (const Logged &l : log) {
        QString sql = l.sql;
        sql.replace(QStringLiteral("FROM grb_fz_view"),
                    QStringLiteral("FROM (SELECT dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, TZ_YB AS tz_yb, yl, dwel,"
                                   " TZ_EL AS tz_el, el, dwsy, TZ_SY AS tz_sy, sy, dwgjj, grgjj, '' AS bz, bgny, rid"
                                   " FROM grb_fz) v"));
        // SQLite: dtotal(name, 'signs', amount, ...), the exact total as its text.
        sql = replaceCalls(sql, QStringLiteral("dtotal"), [](const QStringList &a) {
            return QStringLiteral("CAST(%1 AS TEXT)").arg(plainTotal(a.value(1).remove(QLatin1Char('\'')), a.mid(2)));
        });
        // PostgreSQL: the exact total of valnum terms, checked against the range.
        sql = replaceCalls(sql, QStringLiteral("money_total"), [](const QStringList &a) { return QStringLiteral("(%1)").arg(a.value(0)); });
        sql = replaceCalls(sql, QStringLiteral("valnum"),
                           [](const QStringList &a) { return QString::fromStdString(term(a.value(0).toStdString())); });
        sql = replaceCalls(sql, QStringLiteral("numtext"),
                           [](const QStringList &a) { return QStringLiteral("CAST(%1 AS TEXT)").arg(a.value(0)); });
        sql = replaceCalls(sql, QStringLiteral("val"),
                           [](const QStringList &a) { return QString::fromStdString(num(a.value(0).toStdString())); });
        std::vector<std::string> params;
        for (const QVariant &v : l.values)
            params.push_back(v.toString().toStdString());
        out.push_back({sql.toStdString(), params});
    }
    if (out.empty())
        throw std::runtime_error("the close issued no statement");
    for (const BareStatement &b : out)
        std::fprintf(stderr, "  floor: %s\n", b.sql.substr(0, 100).c_str());
    return out;
}

// Writes the file's data through to the disk, as the program's copy is.
void flushFile(const std::string &file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot flush " + file);
    ::close(fd);
}

// The statements that make the program's schema in an SQLite file: its tables (by
// name in lower case), then its indexes, views and triggers. Read once, untimed, from
// an empty file the program made, so that the floor's copy holds the full schema
// (every table with its types and keys, every index and view) by bare SQL.
struct SchemaText {
    std::map<std::string, std::string> tables;
    std::vector<std::string> rest;
};

SchemaText sqliteSchema()
{
    const QString file = dataPath("schema.sqlite");
    const QString name = QStringLiteral("schema");
    QFile::remove(file);
    {
        QString error;
        QSqlDatabase db = tas::openSqlite(name, file, true, &error);
        if (!db.isValid())
            throw std::runtime_error("cannot make the schema: " + error.toStdString());
        tas::schema::createOrUpgrade(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    SchemaText text;
    {
        bare::Sqlite schema(file.toStdString(), SQLITE_OPEN_READONLY);
        for (const bare::Row &r : schema.fetch(
                 "SELECT type, lower(name), sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%'"
                 " ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 WHEN 'view' THEN 2 ELSE 3 END, rowid")) {
            if (r[0] == "table")
                text.tables[r[1]] = r[2];
            else
                text.rest.push_back(r[2]);
        }
    }
    QFile::remove(file);
    return text;
}

// The copy of a PostgreSQL database into a new SQLite file of the program's full
// schema by the engines' bulk paths: every table read by COPY and written by one
// prepared INSERT per table, the indexes made once the rows are in, one transaction,
// the file flushed to the disk at the end.
void copyPostgresToSqlite(bare::Postgres &pg, const std::string &file, const SchemaText &schema)
{
    std::remove(file.c_str());
    {
        bare::Sqlite out(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_exec(out.handle(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
        for (const auto &[name, sql] : schema.tables)
            out.exec(sql);
        const bare::Rows tables = pg.fetch("SELECT table_name FROM information_schema.tables WHERE table_schema ="
                                           " current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
        for (const bare::Row &t : tables) {
            const bare::Rows cols = pg.fetch("SELECT column_name FROM information_schema.columns WHERE table_schema ="
                                             " current_schema() AND table_name = ? ORDER BY ordinal_position",
                                             {t[0]});
            std::string names, marks;
            for (const bare::Row &c : cols) {
                names += (names.empty() ? "\"" : ", \"") + c[0] + "\"";
                marks += marks.empty() ? "?" : ", ?";
            }
            if (!schema.tables.count(t[0]))
                out.exec("CREATE TABLE \"" + t[0] + "\" (" + names + ")");
            bare::Sqlite::Statement insert(out.handle(), "INSERT INTO \"" + t[0] + "\" (" + names + ") VALUES (" + marks + ")",
                                           {});
            PQclear(pg.run("COPY \"" + t[0] + "\" TO STDOUT", {}));
            char *buffer = nullptr;
            int n;
            std::string field;
            while ((n = PQgetCopyData(pg.handle(), &buffer, 0)) > 0) {
                int column = 1;
                auto bind = [&](bool null) {
                    if (null)
                        sqlite3_bind_null(insert.h, column);
                    else
                        sqlite3_bind_text(insert.h, column, field.data(), int(field.size()), SQLITE_TRANSIENT);
                    ++column;
                    field.clear();
                };
                bool null = false;
                for (int i = 0; i < n; ++i) {
                    const char c = buffer[i];
                    if (c == '\t' || c == '\n') {
                        bind(null);
                        null = false;
                    } else if (c == '\\' && i + 1 < n) {
                        const char e = buffer[++i];
                        switch (e) {
                        case 'N': null = true; break;
                        case 't': field += '\t'; break;
                        case 'n': field += '\n'; break;
                        case 'r': field += '\r'; break;
                        case 'b': field += '\b'; break;
                        case 'f': field += '\f'; break;
                        case 'v': field += '\v'; break;
                        default: field += e;
                        }
                    } else {
                        field += c;
                    }
                }
                PQfreemem(buffer);
                insert.step();
                sqlite3_reset(insert.h);
            }
            PQclear(PQgetResult(pg.handle()));
        }
        for (const std::string &sql : schema.rest)
            out.exec(sql);
        out.exec("COMMIT");
    }
    flushFile(file);
}

// The copy of an SQLite database by the engine's online backup, flushed to the disk.
void copySqlite(const std::string &from, const std::string &file)
{
    std::remove(file.c_str());
    {
        bare::Sqlite src(from, SQLITE_OPEN_READONLY);
        bare::Sqlite dest(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_exec(dest.handle(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup *b = sqlite3_backup_init(dest.handle(), "main", src.handle(), "main");
        if (!b)
            throw std::runtime_error("sqlite backup failed");
        sqlite3_backup_step(b, -1);
        if (sqlite3_backup_finish(b) != SQLITE_OK)
            throw std::runtime_error("sqlite backup failed");
    }
    flushFile(file);
}

std::pair<double, double> waitClose()
{
    const QString backups = dataPath("copies");
    QDir(backups).removeRecursively();
    QDir().mkpath(backups);
    std::string database;
    // The statements the close runs and the schema of its copy, once.
    database = freshCopy();
    openMain(database);
    const std::vector<BareStatement> statements = floorOfClose(closeStatements());
    closeMain();
    const SchemaText schema = postgres() ? sqliteSchema() : SchemaText{};
    const std::string copyFile = QDir(backups).filePath(QStringLiteral("floor.sqlite")).toStdString();
    std::unique_ptr<bare::Connection> c;
    // Each round of either side starts on a fresh copy of the installation, with no
    // copy of the month in the folder.
    auto fresh = [&] {
        c.reset();
        if (tas::g_conn().isValid())
            closeMain();
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        database = freshCopy();
    };
    const Side program{[&] {
                           tas::monthly::MonthEndClose close(tas::g_conn());
                           close.setBackupFolder(backups);
                           const tas::monthly::CloseOutcome out = close.run(kPeriod, true);
                           if (out.status != tas::monthly::CloseOutcome::Status::Closed)
                               throw std::runtime_error(("close failed: " + out.message + out.technical).toStdString());
                       },
                       [&] {
                           fresh();
                           openMain(database);
                       }};
    const Side floor{[&] {
                         if (postgres()) {
                             auto &pg = static_cast<bare::Postgres &>(*c);
                             pg.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
                             copyPostgresToSqlite(pg, copyFile, schema);
                         } else {
                             c->exec("BEGIN IMMEDIATE");
                             // The file is checked before it is copied and closed, as the
                             // program checks it.
                             const bare::Rows check = c->fetch("PRAGMA quick_check(20)");
                             if (check.size() != 1 || check[0][0] != "ok")
                                 throw std::runtime_error("the installation is damaged");
                             copySqlite(database, copyFile);
                         }
                         for (const BareStatement &s : statements)
                             c->exec(s.sql, s.params);
                         c->exec("COMMIT");
                     },
                     [&] {
                         fresh();
                         c = openBare(database);
                     }};
    const auto result = measure(g.rounds, program, floor);
    c.reset();
    if (tas::g_conn().isValid())
        closeMain();
    dropCopy();
    QDir(backups).removeRecursively();
    return result;
}

// ---- the apportionment workbook from the window ---------------------------------------
std::pair<double, double> waitWorkbook()
{
    tas::ZH_MX window;
    window.load();
    window.show();
    QApplication::processEvents();
    auto *button = window.findChild<QPushButton *>(QStringLiteral("Command2"));
    const QString written = QDir(tas::programPath(QString::fromUtf8(tas::kReportFolder))).filePath(QStringLiteral("单位表3.xlsx"));
    const Side program{[&] {
                           button->click();
                           QApplication::processEvents();
                           if (!QFileInfo::exists(written))
                               throw std::runtime_error("no workbook written: " + g_lastMessage.toStdString());
                       },
                       [&] { QFile::remove(written); }};

    // The floor: the same three sheets' cells read by bare SQL and written by
    // libxlsxwriter in constant-memory mode.
    auto c = openBare(mainDatabase());
    const std::string out = dataPath("floor.xlsx").toStdString();
    const std::string tmp = QString::fromStdString(g.data).toStdString();
    const Side floor{[&] {
        const bare::Rows units = c->fetch("SELECT DWBM, dwmc FROM DWB WHERE DWBM IN (SELECT dwbm FROM grb_fz) ORDER BY "
                                          + byteOrder("DWBM"));
        const bare::Rows rows = c->fetch("SELECT dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, TZ_YB, yl, dwel, TZ_EL, el, dwsy,"
                                         " TZ_SY, sy, dwgjj, grgjj FROM grb_fz ORDER BY "
                                         + byteOrder("dwbm") + ", " + num("gh") + ", " + byteOrder("gh"));
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        opt.tmpdir = const_cast<char *>(tmp.c_str());
        lxw_workbook *wb = workbook_new_opt(out.c_str(), &opt);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "单位个人分解表");
        auto d = [](const std::string &s) { return std::strtod(s.c_str(), nullptr); };
        lxw_row_t r = 0;
        size_t next = 0;
        double grand[10] = {};
        const char *heads[] = {"单位编码", "单位名称", "工号", "姓名", "身份证号", "平均工资", "单位养老缴纳", "个人养老缴纳",
                               "单位医疗缴纳", "个人医疗缴纳", "单位失业缴纳", "个人失业缴纳", "单位公积金缴纳",
                               "个人公积金缴纳", "缴费小计 ", "备注 "};
        for (const bare::Row &u : units) {
            worksheet_write_string(ws, r++, 5, "单位个人分解表", nullptr);
            worksheet_write_string(ws, r, 2, "2026年11月", nullptr);
            worksheet_write_string(ws, r, 5, "编号", nullptr);
            worksheet_write_string(ws, r, 6, u[0].c_str(), nullptr);
            worksheet_write_string(ws, r, 7, "单位名称", nullptr);
            worksheet_write_string(ws, r++, 8, u[1].c_str(), nullptr);
            for (int i = 0; i < 16; ++i)
                worksheet_write_string(ws, r, lxw_col_t(i), heads[i], nullptr);
            while (next < rows.size() && rows[next][0] != u[0])
                ++next;
            double sums[10] = {};
            for (; next < rows.size() && rows[next][0] == u[0]; ++next) {
                const bare::Row &p = rows[next];
                ++r;
                const double yl = d(p[6]) + d(p[7]), el = d(p[9]) + d(p[10]), sy = d(p[12]) + d(p[13]);
                double total = 0;
                for (int i = 6; i <= 16; ++i)
                    total += d(p[size_t(i)]);
                for (int i = 0; i < 5; ++i)
                    worksheet_write_string(ws, r, lxw_col_t(i), p[size_t(i)].c_str(), nullptr);
                const double values[10] = {d(p[5]), yl, d(p[8]), el, d(p[11]), sy, d(p[14]), d(p[15]), d(p[16]), total};
                for (int i = 0; i < 10; ++i) {
                    worksheet_write_number(ws, r, lxw_col_t(5 + i), values[i], nullptr);
                    sums[i] += values[i];
                }
                worksheet_write_string(ws, r, 15, "", nullptr);
            }
            r += 2;
            worksheet_write_string(ws, r, 2, "合计", nullptr);
            for (int i = 0; i < 10; ++i) {
                worksheet_write_number(ws, r, lxw_col_t(5 + i), sums[i], nullptr);
                grand[i] += sums[i];
            }
            r += 4;
        }
        r += 2;
        worksheet_write_string(ws, r++, 2, "项目", nullptr);
        worksheet_write_string(ws, r, 2, "所有单位合计", nullptr);
        for (int i = 0; i < 10; ++i)
            worksheet_write_number(ws, r, lxw_col_t(5 + i), grand[i], nullptr);

        lxw_worksheet *persons = workbook_add_worksheet(wb, "个人分解差异表");
        worksheet_write_string(persons, 0, 1, "个人明细表（差异）", nullptr);
        r = 3;
        for (const bare::Row &p :
             c->fetch(personDifferencesSql("dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, SB_DWYL, dwel, SB_DWEL, dwsy, SB_DWSY"))) {
            for (int i = 0; i < 5; ++i)
                worksheet_write_string(persons, r, lxw_col_t(i), p[size_t(i)].c_str(), nullptr);
            for (int i = 5; i < 12; ++i)
                worksheet_write_number(persons, r, lxw_col_t(i), d(p[size_t(i)]), nullptr);
            ++r;
        }
        lxw_worksheet *unitSheet = workbook_add_worksheet(wb, "单位分解差异表");
        worksheet_write_string(unitSheet, 0, 1, "个人明细表（差异）", nullptr);
        r = 3;
        for (const bare::Row &u : c->fetch(unitDifferencesSql())) {
            worksheet_write_string(unitSheet, r, 0, u[0].c_str(), nullptr);
            worksheet_write_string(unitSheet, r, 1, u[1].c_str(), nullptr);
            for (int i = 2; i < 8; ++i)
                worksheet_write_number(unitSheet, r, lxw_col_t(i), d(u[size_t(i)]), nullptr);
            worksheet_write_number(unitSheet, r, 8, d(u[2]) + d(u[4]) + d(u[6]) - d(u[3]) - d(u[5]) - d(u[7]), nullptr);
            ++r;
        }
        if (workbook_close(wb) != LXW_NO_ERROR)
            throw std::runtime_error("libxlsxwriter could not save");
    }};
    const auto result = measure(g.rounds, program, floor);
    window.close();
    return result;
}

// ---- 全部单位报表生成 ------------------------------------------------------------------
std::pair<double, double> waitGeneration()
{
    const tas::settlement::SettlementParameters parameters = tas::settlement::readSettlementParameters(tas::g_conn());
    const Side program{[&] {
        const tas::settlement::GenerationResult r = tas::settlement::generateSettlements(tas::g_conn(), parameters);
        if (r.busy)
            throw std::runtime_error("generation busy");
    }};
    // The floor: every unit's grouped sums of the apportionment, the back payments and
    // the adjustments written by one statement, the prepaid accounts' outlay by another.
    auto c = openBare(mainDatabase());
    auto t = [](const std::string &e) { return e; }; // the settlement's amounts are numbers
    std::string g1, b1;
    for (const char *col : {"pjgzyl", "pjgzel", "pjgzsy", "yl", "el", "sy", "dwgjj", "grgjj", "dwyl", "dwel", "dwsy",
                            "TZ_YB", "TZ_EL", "TZ_SY"})
        g1 += ", " + sum(col) + " AS s_" + col;
    for (const char *col : {"ZHGRBJ", "GRELBJ", "GRSYBJ", "DWYLBJ", "DWELBJ", "DWSYBJ", "dwgjjbj", "grgjjbj"})
        b1 += ", " + sum(col) + " AS s_" + col;
    const std::string z = postgres() ? "0::numeric" : "0.0";
    auto c0 = [&](const std::string &e) { return "COALESCE(" + e + ", " + z + ")"; };
    const std::string insert =
        "INSERT INTO sbbmx (dwbm, ylpjgzze, ylDWBJ, ylDWJNZE, ylGRJFze, ylGRbjze, ylhj, elpjgzze, elDWBJ, elDWJNZE, elGRJFze,"
        " elGRbjze, elhj, sypjgzze, syDWBJ, syDWJNZE, syGRJFze, syGRbjze, syhj, dwgjj, grgjj, tz_yb, tz_el, tz_sy, jfrs, bgny)"
        " SELECT d.DWBM, "
        + t(c0("g.s_pjgzyl")) + ", " + t(c0("b.s_DWYLBJ")) + ", " + t(c0("b.s_DWYLBJ") + " + " + c0("g.s_dwyl")) + ", "
        + t(c0("g.s_yl")) + ", " + t(c0("b.s_ZHGRBJ")) + ", "
        + t(c0("b.s_DWYLBJ") + " + " + c0("g.s_dwyl") + " + " + c0("g.s_yl") + " + " + c0("b.s_ZHGRBJ") + " + " + c0("g.s_TZ_YB"))
        + ", " + t(c0("g.s_pjgzel")) + ", " + t(c0("b.s_DWELBJ")) + ", " + t(c0("b.s_DWELBJ") + " + " + c0("g.s_dwel")) + ", "
        + t(c0("g.s_el")) + ", " + t(c0("b.s_GRELBJ")) + ", "
        + t(c0("b.s_DWELBJ") + " + " + c0("g.s_dwel") + " + " + c0("g.s_el") + " + " + c0("b.s_GRELBJ") + " + " + c0("g.s_TZ_EL"))
        + ", " + t(c0("g.s_pjgzsy")) + ", " + t(c0("b.s_DWSYBJ")) + ", " + t(c0("b.s_DWSYBJ") + " + " + c0("g.s_dwsy")) + ", "
        + t(c0("g.s_sy")) + ", " + t(c0("b.s_GRSYBJ")) + ", "
        + t(c0("b.s_DWSYBJ") + " + " + c0("g.s_dwsy") + " + " + c0("g.s_sy") + " + " + c0("b.s_GRSYBJ") + " + " + c0("g.s_TZ_SY"))
        + ", " + t(c0("g.s_dwgjj") + " + " + c0("b.s_dwgjjbj")) + ", " + t(c0("g.s_grgjj") + " + " + c0("b.s_grgjjbj")) + ", "
        + t(c0("g.s_TZ_YB")) + ", " + t(c0("g.s_TZ_EL")) + ", " + t(c0("g.s_TZ_SY")) + ", " + t("COALESCE(g.n, 0)")
        + ", ? FROM DWB d LEFT JOIN (SELECT dwbm" + g1 + ", COUNT(*) AS n FROM grb_fz GROUP BY dwbm) g ON g.dwbm = d.DWBM"
        + " LEFT JOIN (SELECT dwbm" + b1 + " FROM BJB GROUP BY dwbm) b ON b.dwbm = d.DWBM";
    const std::string outlay = "UPDATE DWje SET byzc = CAST((SELECT " + c0(num("ylhj") + " + " + num("elhj") + " + "
                               + num("syhj")) + " FROM sbbmx s WHERE s.dwbm = DWje.dwbm) AS TEXT)";
    const std::string period = parameters.value(QStringLiteral("ny")).toStdString();
    const Side floor{[&] {
        c->exec("BEGIN");
        c->exec("DELETE FROM sbbmx");
        c->exec(insert, {period});
        c->exec(outlay);
        c->exec("COMMIT");
    }};
    const auto result = measure(g.rounds, program, floor);
    c.reset();
    // The program's own settlements again, as the installation had them.
    tas::settlement::generateSettlements(tas::g_conn(), parameters);
    return result;
}

// ---- the declaration sheet opening ----------------------------------------------------
std::pair<double, double> waitDeclaration()
{
    const Side program{[&] {
        const tas::declaration::Sheet s = tas::declaration::computePensionSheet(tas::g_conn());
        if (s.lines.isEmpty())
            throw std::runtime_error("empty sheet");
    }};
    auto c = openBare(mainDatabase());
    const Side floor{[&] {
        c->exec("BEGIN");
        c->fetch("SELECT Val, cs FROM CSB");
        c->fetch("SELECT " + sum("pjgz") + ", " + sum("yld") + ", " + sum("eld") + ", " + sum("SYD")
                 + ", COUNT(*) FROM grb_d WHERE bybz = '1'");
        c->fetch("SELECT " + sum("ZHGRBJ") + ", " + sum("GRELBJ") + ", " + sum("GRSYBJ") + ", " + sum("DWYLBJ") + ", "
                 + sum("DWELBJ") + ", " + sum("DWSYBJ") + " FROM BJB");
        c->exec("COMMIT");
    }};
    return measure(g.rounds, program, floor);
}

// ---- the 分摊至个人 window opening ------------------------------------------------------
// Gives back the heap freed by a window closed before a round: the next round meets
// the memory as a window opened for the first time does.
void giveBackHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Lets go of packed cells with their buffers (assigning an empty value would keep the
// text's buffer: a string's move assignment keeps its own room when the other is short).
void letGo(bare::Packed &rows)
{
    (void)std::exchange(rows, bare::Packed());
}

// What the 分摊至个人 window reads, as the floor reads it: the grid's rows, both
// difference lists and the totals, in one transaction, every cell held packed in
// held until the caller lets it go.
void readApportionmentWindow(bare::Connection &c, std::vector<bare::Packed> &held)
{
    c.exec("BEGIN");
    c.fetch("SELECT Val FROM CSB WHERE cs = 'ny'");
    held.push_back(c.fetchPacked("SELECT dwbm, dwmc, gh, xm, pjgz, dwyl, SB_DWYL, TZ_YB, dwel, SB_DWEL, TZ_EL, dwsy, SB_DWSY,"
                                 " TZ_SY, yl, el, sy, dwgjj, grgjj, rid FROM grb_fz ORDER BY "
                                 + byteOrder("dwbm") + ", " + num("gh") + ", rid"));
    held.push_back(c.fetchPacked(personDifferencesSql("dwbm, dwmc, gh, xm, pjgz, dwyl, SB_DWYL, dwel, SB_DWEL, dwsy, SB_DWSY")));
    held.push_back(c.fetchPacked(unitDifferencesSql()));
    // The three employer shares before and after their adjustments, as the window
    // totals them: an adjustment never typed counts 0, as in the program.
    const auto adjusted = [](const std::string &share, const std::string &adjustment) {
        return sum(postgres() ? "(COALESCE(NULLIF(" + share + ", '')::numeric, 0) + COALESCE(NULLIF(" + adjustment
                                    + ", '')::numeric, 0))::text"
                              : "CAST(" + share + " AS REAL) + COALESCE(CAST(" + adjustment + " AS REAL), 0)");
    };
    c.fetch("SELECT " + sum("dwyl") + ", " + adjusted("dwyl", "TZ_YB") + ", " + sum("dwel") + ", " + adjusted("dwel", "TZ_EL")
            + ", " + sum("dwsy") + ", " + adjusted("dwsy", "TZ_SY") + ", " + sum("yl") + ", " + sum("el") + ", " + sum("sy")
            + ", " + sum("pjgz") + " FROM grb_fz");
    c.exec("COMMIT");
    if (held.front().rows() == 0)
        throw std::runtime_error("no apportioned person");
}

std::pair<double, double> waitWindow()
{
    // Every round opens the window afresh as the office does (built, loaded, shown); the
    // window of the round before is closed first, unmeasured, as the program closes it:
    // destroyed with its rows and the freed heap given back. The floor's cells of its
    // round before are let go likewise: each side's peak holds only its own rows.
    std::unique_ptr<tas::ZH_MX> window;
    auto c = openBare(mainDatabase());
    std::vector<bare::Packed> held;
    const Side program{[&] {
                           window = std::make_unique<tas::ZH_MX>();
                           window->load();
                           window->show();
                           QApplication::processEvents();
                       },
                       [&] {
                           window.reset();
                           held.clear();
                           giveBackHeap();
                       }};
    const Side floor{[&] { readApportionmentWindow(*c, held); },
                     [&] {
                         window.reset();
                         held.clear();
                         giveBackHeap();
                     }};
    return measure(g.rounds, program, floor);
}

// ---- the employee query listing every employee ------------------------------------------
std::pair<double, double> waitEmployees()
{
    // Every round is the clerk's first query: the window opened afresh, the one of the
    // round before closed and its freed heap given back, all untimed; then the press
    // of the query up to the grid drawn.
    std::unique_ptr<tas::query_gr> window;
    QPushButton *button = nullptr;
    tas::DataGrid *grid = nullptr;
    // The floor's cells (held from its round before) let go before each program round.
    bare::Packed rows;
    const Side program{[&] {
                           button->click();
                           QApplication::processEvents();
                           (void)grid->grab();
                           if (grid->rowCount() < g.employees / 2)
                               throw std::runtime_error("the grid shows " + std::to_string(grid->rowCount()) + " rows");
                       },
                       [&] {
                           window.reset();
                           letGo(rows);
                           giveBackHeap();
                           window = std::make_unique<tas::query_gr>();
                           window->load();
                           window->show();
                           QApplication::processEvents();
                           button = window->findChild<QPushButton *>(QStringLiteral("Command1"));
                           grid = window->findChild<tas::DataGrid *>(QStringLiteral("DataGrid1"));
                       }};
    // The floor: the same rows fetched, every cell held packed.
    auto c = openBare(mainDatabase());
    const Side floor{[&] {
                         rows = c->fetchPacked(
                             "SELECT DWBM, dwmc, GH, XM, SFZH, CJGZNY, GL92, pjGZ, YL, YL2, EL, SY, COALESCE(bmsm1, '') ||"
                             " COALESCE(bmsm2, '') || COALESCE(bmsm3, '') || COALESCE(bmsm4, '') || COALESCE(bmsm5, '')"
                             " FROM grb_bm ORDER BY "
                             + num("GH") + ", rid");
                         if (rows.rows() == 0)
                             throw std::runtime_error("no employees");
                     },
                     [&] {
                         window.reset();
                         letGo(rows);
                         giveBackHeap();
                     }};
    return measure(g.rounds, program, floor);
}

// ---- the recomputation after a parameter change -----------------------------------------
// Sends Enter to the widget, as the clerk's key.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

std::pair<double, double> waitRecompute()
{
    // The parameters are changed when the month holds no change records nor back
    // payments (the window only shows otherwise): a copy of the installation without
    // them.
    const std::string database = freshCopy();
    {
        auto c = openBare(database);
        c->exec("DELETE FROM BGLSB");
        c->exec("DELETE FROM BJB");
        if (postgres())
            c->exec("VACUUM ANALYZE");
    }
    openMain(database);
    tas::g_user = QStringLiteral("SYSTEM");
    auto vacuum = [&] {
        if (postgres())
            tas::exec(tas::g_conn(), QStringLiteral("VACUUM grb_d, csb"));
    };
    // The clerk's whole wait: in the open 参数表, Enter on the changed rate of the
    // individual pension contribution (the information message answered at once) up to
    // the window closed by "退出".
    std::unique_ptr<tas::csb> window;
    QLineEdit *value = nullptr;
    int round = 0;
    const Side program{[&] {
                           pressEnter(value);
                           window->findChild<QPushButton *>(QStringLiteral("Command1(2)"))->click();
                           QApplication::processEvents();
                           if (window->isVisible() || g_lastMessage != QStringLiteral("参数值已作修改，现在进行个人基本信息初始化！"))
                               throw std::runtime_error("the window did not store the rate: " + g_lastMessage.toStdString());
                       },
                       [&] {
                           vacuum();
                           window = std::make_unique<tas::csb>();
                           window->load();
                           window->show();
                           QApplication::processEvents();
                           auto *bar = window->findChild<QScrollBar *>(QStringLiteral("HScroll1"));
                           auto *code = window->findChild<QLineEdit *>(QStringLiteral("Text1(0)"));
                           value = window->findChild<QLineEdit *>(QStringLiteral("Text1(2)"));
                           for (int i = 0; i <= bar->maximum() && code->text() != QLatin1String("ylgr"); ++i)
                               bar->setValue(i);
                           if (code->text() != QLatin1String("ylgr") || !value->isEnabled())
                               throw std::runtime_error("the window offers no rate to change");
                           value->setFocus();
                           value->setText((round++ % 2) ? QStringLiteral("8") : QStringLiteral("9"));
                       }};
    // The floor: the parameter and the seven amounts of every employee computed from his
    // base by plain arithmetic, written by one UPDATE.
    auto c = openBare(database);
    // An amount as the text of a two-place decimal: numeric rounding on PostgreSQL;
    // on SQLite printf, its fastest way from a number to such a text.
    auto amount = [&](const std::string &column, const char *rate) {
        return postgres() ? "round(NULLIF(" + column + ", '')::numeric * " + rate + ", 2)::text"
                          : "printf('%.2f', CAST(" + column + " AS REAL) * " + rate + ")";
    };
    int floorRound = 0;
    const Side floor{[&] {
                         const char *rate = (floorRound++ % 2) ? "0.08" : "0.09";
                         c->exec("BEGIN");
                         c->exec("UPDATE CSB SET Val = ? WHERE cs = 'ylgr'", {rate});
                         c->exec("UPDATE grb_d SET pjgz = " + amount("pjgz", "1") + ", yld = " + amount("pjgz", rate)
                                 + ", yl2d = " + amount("pjgz", "0.03") + ", eld = " + amount("pjgz", "0.02")
                                 + ", SYD = " + amount("pjgz", "0.01") + ", dwgjj = " + amount("gjjpjgz", "0.1")
                                 + ", grgjj = " + amount("gjjpjgz", "0.1"));
                         c->exec("COMMIT");
                     },
                     [&] {
                         window.reset();
                         if (postgres())
                             c->exec("VACUUM grb_d, csb");
                     }};
    const auto result = measure(g.rounds, program, floor);
    window.reset();
    c.reset();
    closeMain();
    dropCopy();
    return result;
}

// ---- 分解到个人: the apportionment rebuilt ------------------------------------------------
std::pair<double, double> waitRebuild()
{
    // The clerk's whole wait: in the open 分摊至个人 window, the press of "分解到个人" (its
    // message answered at once) up to the window's grids and totals read again and
    // drawn.
    tas::ZH_MX window;
    window.load();
    window.show();
    QApplication::processEvents();
    auto *button = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *grid = window.findChild<tas::DataGrid *>(QStringLiteral("DataGrid1"));
    const QString period = tas::settlement::currentPeriod(tas::g_conn());
    // The window's grids keep their rows between presses, and so does the floor; the
    // floor's rows are let go before each program round, whose peak holds the window's
    // own rows only.
    std::vector<bare::Packed> held;
    const Side program{[&] {
                           button->click();
                           QApplication::processEvents();
                           (void)grid->grab();
                           if (g_lastMessage != QStringLiteral("计算已完成！") || grid->rowCount() == 0)
                               throw std::runtime_error("nothing apportioned: " + g_lastMessage.toStdString());
                       },
                       [&] {
                           held.clear();
                           giveBackHeap();
                       }};
    // The floor: every contributing employee copied by one statement with his base and
    // his employer's six shares computed by plain arithmetic; then what the window reads.
    auto c = openBare(mainDatabase());
    auto share = [&](const char *rate, int places) {
        return postgres() ? "round(NULLIF(g.pjgz, '')::numeric * " + std::string(rate) + ", " + std::to_string(places) + ")::text"
                          : "printf('%." + std::to_string(places) + "f', CAST(g.pjgz AS REAL) * " + rate + ")";
    };
    const std::string base = postgres() ? "NULLIF(g.pjgz, '')::numeric::text" : "printf('%.2f', CAST(g.pjgz AS REAL))";
    const std::string insert =
        "INSERT INTO grb_fz (xm, gh, sfzh, dwbm, dwmc, pjgz, pjgzyl, yl, pjgzel, el, pjgzsy, sy, sybz, bybz, bm, Y, e, s,"
        " dwgjj, grgjj, bgny, dwyl, dwel, dwsy, SB_DWYL, SB_DWEL, SB_DWSY) SELECT g.xm, g.gh, g.sfzh, g.dwbm, d.dwmc, g.pjgz, "
        + base + ", g.yld, " + base + ", g.eld, " + base + ", g.SYD, g.sybz, g.bybz, g.bm, CAST(g.Y AS TEXT), CAST(g.e AS TEXT),"
        " CAST(g.s AS TEXT), g.dwgjj, g.grgjj, ?, " + share("0.2", 2) + ", " + share("0.08", 2) + ", " + share("0.02", 2) + ", "
        + share("0.2", 3) + ", " + share("0.08", 3) + ", " + share("0.02", 3)
        + " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm WHERE g.bybz = '1' ORDER BY g.rid";
    readApportionmentWindow(*c, held);
    const Side floor{[&] {
        c->exec("BEGIN");
        c->exec("DELETE FROM grb_fz");
        c->exec(insert, {period.toStdString()});
        c->exec("COMMIT");
        std::vector<bare::Packed> read;
        readApportionmentWindow(*c, read);
        held.swap(read);
    }};
    const auto result = measure(g.rounds, program, floor);
    window.close();
    c.reset();
    // The program's own apportionment again.
    tas::settlement::rebuildApportionment(tas::g_conn(), period);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--engine")
            g.engine = next();
        else if (a == "--data")
            g.data = next();
        else if (a == "--wait")
            g.wait = next();
        else if (a == "--prepare")
            g.prepare = true;
        else if (a == "--employees")
            g.employees = std::atoi(next().c_str());
        else if (a == "--units")
            g.units = std::atoi(next().c_str());
        else if (a == "--rounds")
            g.rounds = std::max(1, std::atoi(next().c_str()));
        else
            rest.push_back(argv[i]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int n = int(rest.size());
    QApplication app(n, rest.data());
    if (g.data.empty() || (g.engine != "sqlite" && g.engine != "postgresql")) {
        std::fprintf(stderr, "usage: waits_bench --engine sqlite|postgresql --data DIR (--prepare | --wait NAME)\n");
        return 2;
    }
    // The program folder: the report folder for the workbook and the print templates.
    const QString folder = dataPath("program");
    QDir().mkpath(folder);
    QFile::link(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print")),
                QDir(folder).filePath(QStringLiteral("print")));
    tas::setProgramFolder(folder);
    tas::applyApplicationFont();
    tas::setMessageHandler([](QWidget *, const tas::Message &m) {
        g_lastMessage = m.text;
        return m.buttons == tas::MsgButtons::YesNo ? tas::MsgAnswer::Yes : tas::MsgAnswer::Ok;
    });

    const char *goal = g.wait == "workbook" ? "2" : "3";
    try {
        if (g.prepare) {
            prepare();
            closeMain();
            return 0;
        }
        const std::map<std::string, std::function<std::pair<double, double>()>> waits = {
            {"close", waitClose},           {"workbook", waitWorkbook}, {"generation", waitGeneration},
            {"declaration", waitDeclaration}, {"window", waitWindow},   {"employees", waitEmployees},
            {"recompute", waitRecompute},     {"rebuild", waitRebuild}};
        auto it = waits.find(g.wait);
        if (it == waits.end())
            throw std::runtime_error("no wait named " + g.wait);
        if (g.wait != "close" && g.wait != "recompute")
            openMain(mainDatabase());
        // The process as after login: the main menu shown (its captions drawn, the fonts
        // and the widgets' code loaded) and left open behind the windows, so that the
        // growth measured is the wait's own, not the first drawing of Chinese text. The
        // menu of the edition: the network one on PostgreSQL.
        std::unique_ptr<QWidget> menu;
        if (postgres())
            menu = std::make_unique<tas::caidan>();
        else
            menu = std::make_unique<tas::caista>();
        menu->show();
        QApplication::processEvents();
        const auto [program, floor] = it->second();
        std::printf("ROW\t%s\t%s\t%.1f\t%.1f\t%s\t%.0f\t%.0f\n", g.wait.c_str(), g.engine.c_str(), program, floor, goal,
                    double(g_residentPeak) / 1024.0, double(g_residentPeak - g_residentBefore) / 1024.0);
        if (tas::g_conn().isValid())
            closeMain();
    } catch (const std::exception &e) {
        std::printf("ERROR\t%s\t%s\t%s\n", g.wait.c_str(), g.engine.c_str(), e.what());
        return 1;
    }
    return 0;
}
