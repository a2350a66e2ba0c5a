// What the program's windows cost in resident memory and time at office scale (100,000
// employees in 999 units unless told otherwise), on SQLite and, when TAS_TEST_DSN names
// a reachable data source, PostgreSQL. Resident sizes are read from /proc/self/status
// and reported as counters in MB:
// - ApportionmentExport: 分摊至个人's 报表输出 pressed in the window (the workbook of
//   every person written with the window's progress display), timed; rss_start is the
//   size before the press, rss_peak_above the highest size during it above rss_start,
//   workbook_MB the size of the file written.
// - WindowsOpenedAndClosed: every window of the menu opened through the window seam
//   and closed again (分摊至个人 after writing its workbook); rss_login is the size after the login (the program's connection
//   open, the windows registered), rss_after the size once all were closed, growth the
//   difference.
//   window_memory_bench [--employees N] [benchmark options]
#include "bench_support.h"
#include "app/registration.h"
#include "db/db.h"
#include "settlement/apportionment.h"
#include "ui/messages.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using bench::connectionOf;
using bench::key;

int g_employees = 100000;
const QString kPeriod = QStringLiteral("202603");

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void giveBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Starts the peak resident size afresh from the current size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The program's own connection to the benchmark's database, as after the login.
class MainConnection
{
public:
    explicit MainConnection(tas::Engine engine)
    {
        QString error;
        if (engine == tas::Engine::SQLite) {
            m_db = tas::openSqlite(m_name, connectionOf(engine).databaseName(), false, &error);
        } else {
            const QString schema = tas::scalar(connectionOf(engine), QStringLiteral("SELECT current_schema()")).toString();
            m_db = tas::openOdbc(m_name, qEnvironmentVariable("TAS_TEST_DSN"), &error);
            if (m_db.isValid())
                tas::exec(m_db, QStringLiteral("SET search_path TO %1").arg(schema));
        }
    }
    ~MainConnection()
    {
        tas::destroyAllWindows();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    const QString m_name = QString::fromLatin1(tas::kMainConnection);
    QSqlDatabase m_db;
};

// Shows the window through the seam and closes it as soon as it is up; 分摊至个人
// writes its workbook first.
void openAndClose(const QString &form)
{
    QTimer::singleShot(0, [form] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            if (form == QLatin1String("ZH_MX"))
                w->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            w->close();
        }
    });
    tas::showWindow(form);
}

void ApportionmentExport(benchmark::State &state, tas::Engine engine)
{
    MainConnection main(engine);
    double start = 0, peakAbove = 0;
    bench::timed(
        state, key("ApportionmentExport", engine),
        [&] {
            tas::TasDialog *w = tas::windowInstance(QStringLiteral("ZH_MX"));
            w->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        },
        [&] {
            tas::TasDialog *w = tas::windowInstance(QStringLiteral("ZH_MX"));
            w->load();
            w->show();
            QApplication::processEvents();
            giveBack();
            start = statusMB("VmRSS");
            resetPeak();
        });
    peakAbove = statusMB("VmHWM") - start;
    state.counters["workbook_MB"] =
        double(QFileInfo(tas::programPath(QStringLiteral("社会保险报表打印/单位表3.xlsx"))).size()) / (1024.0 * 1024.0);
    state.counters["rss_start"] = start;
    state.counters["rss_peak_above"] = peakAbove;
    state.counters["employees"] = g_employees;
}

void WindowsOpenedAndClosed(benchmark::State &state, tas::Engine engine)
{
    MainConnection main(engine);
    const QStringList skip = {QStringLiteral("input_sin"), QStringLiteral("input_net"), QStringLiteral("caista"),
                              QStringLiteral("caidan")};
    double login = 0, after = 0;
    bench::timed(
        state, key("WindowsOpenedAndClosed", engine),
        [&] {
            for (const QString &form : tas::registeredWindows())
                if (!skip.contains(form))
                    openAndClose(form);
            after = statusMB("VmRSS");
        },
        [&] {
            // The size of a program just after its login: the heap pages the benchmark's
            // own preparation (generating the installation) freed are given back first.
            giveBack();
            login = statusMB("VmRSS");
        });
    state.counters["rss_login"] = login;
    state.counters["rss_after"] = after;
    state.counters["growth"] = after - login;
    state.counters["employees"] = g_employees;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    bench::Program<QApplication> program(argc, argv, {{"--employees", &g_employees}});
    // Messages are answered at once; a warning (a workbook that could not be written) is
    // shown on the console.
    tas::setMessageHandler([](QWidget *, const tas::Message &m) {
        if (m.icon == tas::MsgIcon::Exclamation || m.icon == tas::MsgIcon::Critical)
            std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
        return tas::MsgAnswer::Ok;
    });
    // The templates of the staged program folder.
    QDir(program.folder()).mkdir(QStringLiteral("print"));
    const QDir staged(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print")));
    for (const QString &file : staged.entryList(QDir::Files))
        QFile::copy(staged.filePath(file), QDir(program.folder()).filePath(QStringLiteral("print/") + file));

    const tas::reference::SyntheticOptions o{.units = 999, .employees = g_employees, .departments = 20};
    bench::Installations installations(program.folder(), o, [](const QSqlDatabase &db) {
        tas::exec(db, QStringLiteral("UPDATE grb_d SET bybz = '1'"));
        tas::exec(db, QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ny'"), {kPeriod});
        tas::settlement::rebuildApportionment(db, kPeriod);
    });
    tas::registerAllWindows();
    for (auto [engine, label] : installations.engines()) {
        bench::registerOn("WindowsOpenedAndClosed", WindowsOpenedAndClosed, engine)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        bench::registerOn("ApportionmentExport", ApportionmentExport, engine)->Unit(benchmark::kMillisecond)->Iterations(2);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
