// tas-generate: fills a main database with a synthetic installation.
//   tas-generate --units N --employees M [--departments K] [--seed S] [--month [--archive-months A]]
//                [--folder DIR | --dsn [NAME]]
// --folder writes the SQLite database of that program folder (created when missing);
// --dsn writes the PostgreSQL database behind the ODBC data source (the build's one
// when no name is given). Without either, the program folder is used. --month adds a
// worked current month and A closed months before it (default 12), worked month by month
// with the program's own routines: changes, back payments and deposits, then the
// apportionment, unit settlements and declaration, and for each closed month the
// month-end close, whose archives are thus those the office would have. All of it is one
// transaction: a run that fails or is killed leaves the database as it was.
// Like the program and tas-restore it holds the program folder's lock (tas.lock) while it
// works, and is refused while another holds it; with --dsn it is refused while other
// sessions (other workstations' programs) are connected to the database.
#include "synthetic/synthetic_month.h"
#include "reference/synthetic.h"
#include "db/db.h"
#include "core/files.h"
#include "core/instance_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <stdexcept>

namespace {

const char *const kUsage = "usage: tas-generate --units N --employees M [--departments K] [--seed S]\n"
                           "                    [--month [--archive-months A]] [--folder DIR | --dsn [NAME]]\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int unknownOption(const QString &option)
{
    std::fprintf(stderr, "tas-generate: unknown option %s\n", qPrintable(option));
    return usage();
}

// Why nothing was generated, said once.
int refused(const QString &why)
{
    std::fprintf(stderr, "tas-generate: %s\n没有生成任何数据。\n", qPrintable(why));
    return 1;
}

bool number(const QString &text, int *out)
{
    bool ok = false;
    *out = text.toInt(&ok);
    return ok && *out >= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The database and a folder it creates are the owner's only, as the program's own.
    tas::restrictNewFilesToOwner();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    tas::reference::SyntheticOptions options;
    QString folder;
    QString dsn;
    bool network = false;
    bool haveUnits = false, haveEmployees = false;
    bool month = false;
    tas::synthetic::SyntheticMonthOptions monthOptions;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"));
        int n = 0;
        if (a == QLatin1String("--dsn")) {
            network = true;
            if (hasValue)
                dsn = args[++i];
        } else if (a == QLatin1String("--month")) {
            month = true;
        } else if (!QStringList{"--folder", "--units", "--employees", "--departments", "--seed", "--archive-months"}.contains(a)) {
            return unknownOption(a);
        } else if (!hasValue) {
            return usage();
        } else if (a == QLatin1String("--folder")) {
            folder = args[++i];
        } else if (!number(args[++i], &n)) {
            return usage();
        } else if (a == QLatin1String("--units")) {
            options.units = n;
            haveUnits = true;
        } else if (a == QLatin1String("--employees")) {
            options.employees = n;
            haveEmployees = true;
        } else if (a == QLatin1String("--departments")) {
            options.departments = n;
        } else if (a == QLatin1String("--seed")) {
            options.seed = quint32(n);
        } else if (a == QLatin1String("--archive-months")) {
            monthOptions.archiveMonths = n;
        }
    }
    if (!haveUnits || !haveEmployees || (network && !folder.isEmpty()))
        return usage();

    QString error;
    QSqlDatabase db;
    if (network) {
        db = tas::openOdbc(QString::fromLatin1(tas::kMainConnection), dsn.isEmpty() ? tas::buildDsn() : dsn, &error);
    } else {
        if (folder.isEmpty())
            folder = tas::programFolder();
        QDir().mkpath(folder);
        // Held until the end: neither the program nor tas-restore starts on the folder
        // meanwhile, and the database is nobody else's while it is filled.
        switch (tas::acquireInstanceLock(folder, &error)) {
        case tas::InstanceLockOutcome::Held:
            break;
        case tas::InstanceLockOutcome::AlreadyRunning:
            return refused(tas::folderInUseMessage(folder, QStringLiteral("生成")));
        case tas::InstanceLockOutcome::CannotCreate:
            return refused(error);
        }
        db = tas::openSqlite(QString::fromLatin1(tas::kMainConnection),
                             QDir(folder).filePath(QString::fromLatin1(tas::kMainDatabaseFile)), true, &error);
    }
    if (!db.isValid()) {
        std::fprintf(stderr, "tas-generate: %s\n", qPrintable(error));
        return 1;
    }
    try {
        tas::refuseWhileOthersConnected(db, QStringLiteral("生成"));
    } catch (const tas::DbError &e) {
        return refused(e.message());
    }
    try {
        QElapsedTimer clock;
        clock.start();
        qint64 installed = 0;
        monthOptions.afterStep = [&](const QString &step) {
            if (step == QLatin1String("installation"))
                installed = clock.elapsed();
        };
        // Reported once committed: before that nothing is added.
        const tas::synthetic::GenerationCounts g = tas::synthetic::generate(db, options, month, monthOptions);
        const tas::reference::SyntheticCounts &c = g.installation;
        std::printf("%d units, %d departments, %d employees added in %.1f s\n", c.units, c.departments, c.employees,
                    installed / 1000.0);
        if (month) {
            const tas::synthetic::SyntheticMonthCounts &m = g.month;
            std::printf("month: %d changes, %d back payments, %d apportioned, %d units settled, %d archived months,"
                        " worked and closed by the program in %.1f s\n", m.changes, m.backPayments, m.apportioned, m.units,
                        monthOptions.archiveMonths, (clock.elapsed() - installed) / 1000.0);
        }
    } catch (const tas::DbError &e) {
        std::fprintf(stderr, "tas-generate: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tas-generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
