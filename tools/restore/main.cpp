// tas-restore: brings a copy of the main database back.
//   tas-restore [--folder DIR] [--network] --yes COPY
// COPY is a file written by the month-end close into data/ (db<YYYYMM>.sqlite); only a
// copy of this program's database of this or an older release is accepted (an older
// one is upgraded). Local mode keeps the database file of the program folder beside it
// and puts the copy in its place by one rename, refused while the program runs on the
// folder; --network first copies the server's tables into data/ as the month-end close
// does, then replaces every row of the database behind the ODBC data source by the
// copy's rows, in one transaction, refused while other workstations are connected.
// Without --yes nothing is changed. Every file and folder it creates is its owner's only.
// For tests, TAS_RESTORE_STOP_AT=<step> (a step of the restore, see setRestoreStepHook)
// makes it say "stopped at <step>" on standard error after that step and wait there
// until a signal ends it.
#include "core/files.h"
#include "core/instance_lock.h"
#include "db/database_restore.h"
#include "db/db.h"
#include "db/restore_work_folder.h"
#include "db/schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Stops the restore after the step named by TAS_RESTORE_STOP_AT until a signal ends it.
void stopAtStepForTests()
{
    static const QByteArray stopAt = qgetenv("TAS_RESTORE_STOP_AT");
    if (stopAt.isEmpty())
        return;
    tas::setRestoreStepHook([](const char *step) {
        if (stopAt != step)
            return;
        std::fprintf(stderr, "stopped at %s\n", step);
        std::fflush(stderr);
        for (;;)
            ::pause();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    tas::restrictNewFilesToOwner();
    tas::removeRestoreWorkOnSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tas-restore"));
    stopAtStepForTests();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brings a copy of the main database (data/db<YYYYMM>.sqlite) back."));
    parser.addHelpOption();
    QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("program folder (default: TAS_HOME, else this command's folder)"),
                                 QStringLiteral("DIR"));
    QCommandLineOption networkOpt(QStringLiteral("network"), QStringLiteral("restore into the database behind the ODBC data source " TAS_DSN));
    QCommandLineOption yesOpt(QStringLiteral("yes"), QStringLiteral("really replace the database's rows"));
    parser.addOptions({folderOpt, networkOpt, yesOpt});
    parser.addPositionalArgument(QStringLiteral("COPY"), QStringLiteral("the copy to bring back"));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Why nothing was changed, said once.
    const auto refused = [&err](const QString &why) {
        err << "tas-restore: " << why << QStringLiteral("\n没有恢复。\n");
        err.flush();
        return 1;
    };
    if (parser.positionalArguments().size() != 1) {
        err << QStringLiteral("tas-restore: 请指定一个要恢复的备份文件。\n%1\n").arg(parser.helpText());
        return 2;
    }
    if (parser.isSet(folderOpt))
        tas::setProgramFolder(parser.value(folderOpt));
    const QString copy = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    const bool network = parser.isSet(networkOpt);
    const QString file = tas::programPath(QString::fromLatin1(tas::kMainDatabaseFile));
    const QString target = network ? QStringLiteral("数据源 ") + tas::buildDsn() : QDir::toNativeSeparators(file);
    try {
        tas::checkDatabaseCopy(copy);
    } catch (const tas::DbError &e) {
        return refused(e.message());
    }
    if (!parser.isSet(yesOpt)) {
        out << QStringLiteral("将用备份 %1 替换 %2 中的全部数据。确认请加 --yes 再运行。\n").arg(QDir::toNativeSeparators(copy), target);
        return 2;
    }

    QString saved;
    tas::CopyCheck checked;
    try {
        if (network) {
            QString error;
            QSqlDatabase db = tas::openOdbc(QStringLiteral("tas_main"), tas::buildDsn(), &error);
            if (!db.isValid())
                return refused(QStringLiteral("无法打开 %1：%2").arg(target, error));
            saved = tas::restoreServerFromCopy(db, copy, tas::programPath(QString::fromLatin1(tas::kDataFolder)), &checked);
        } else {
            // Held until the end: the program cannot start on the folder meanwhile.
            QString why;
            switch (tas::acquireInstanceLock(tas::programFolder(), &why)) {
            case tas::InstanceLockOutcome::Held:
                break;
            case tas::InstanceLockOutcome::AlreadyRunning:
                return refused(tas::folderInUseMessage(tas::programFolder(), QStringLiteral("恢复")));
            case tas::InstanceLockOutcome::CannotCreate:
                return refused(why);
            }
            saved = tas::restoreDatabaseFileFromCopy(file, copy, &checked);
        }
    } catch (const tas::DbError &e) {
        return refused(e.message());
    }
    out << QStringLiteral("已用备份 %1 恢复 %2。\n").arg(QDir::toNativeSeparators(copy), target);
    const int latest = tas::schema::mainSchema().latestVersion();
    if (checked.version < latest)
        out << QStringLiteral("备份是旧版程序的数据库（版本 %1），已升级到本程序的版本（%2）。\n").arg(checked.version).arg(latest);
    if (saved.isEmpty())
        out << QStringLiteral("恢复前没有数据库文件，无需保存。\n");
    else
        out << QStringLiteral("恢复前的数据已保存为 %1；要撤销这次恢复，可用它再运行 tas-restore。\n").arg(QDir::toNativeSeparators(saved));
    return 0;
}
