// tas-restore: brings a copy of the main database back.
//   tas-restore [--folder DIR] [--network] --yes COPY
// COPY is a file written by the month-end close into data/ (db<YYYYMM>.sqlite). Local
// mode overwrites the database file of the program folder with it; --network replaces
// every row of the database behind the ODBC data source by the copy's rows, in one
// transaction, and resets the identity sequences. Without --yes nothing is changed.
#include "core/files.h"
#include "db/database_copy.h"
#include "db/db.h"
#include "db/schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tas-restore"));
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
    if (parser.positionalArguments().size() != 1) {
        err << "tas-restore: name one copy\n";
        return 2;
    }
    if (parser.isSet(folderOpt))
        tas::setProgramFolder(parser.value(folderOpt));
    const QString copy = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    const bool network = parser.isSet(networkOpt);
    const QString target = network ? QStringLiteral("数据源 ") + tas::buildDsn()
                                   : tas::programPath(QString::fromLatin1(tas::kMainDatabaseFile));
    if (!parser.isSet(yesOpt)) {
        out << QStringLiteral("将用备份 %1 替换 %2 中的全部数据。确认请加 --yes 再运行。\n").arg(copy, target);
        return 2;
    }

    QString error;
    const QString name = QStringLiteral("tas_main");
    QSqlDatabase db = network ? tas::openOdbc(name, tas::buildDsn(), &error) : tas::openSqlite(name, target, false, &error);
    if (!db.isValid()) {
        err << "tas-restore: " << QStringLiteral("无法打开 %1：%2").arg(target, error) << "\n";
        return 1;
    }
    try {
        tas::restoreDatabaseCopy(db, copy);
    } catch (const tas::DbError &e) {
        err << "tas-restore: " << e.message() << "\n";
        return 1;
    }
    out << QStringLiteral("已用备份 %1 恢复 %2。\n").arg(copy, target);
    return 0;
}
