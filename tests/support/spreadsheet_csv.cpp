/*
 * Checks a workbook with LibreOffice. It finds soffice on the PATH and runs a headless conversion
 * into workDir/csv. It then reads the CSV named after the workbook and returns its lines, or an
 * empty list with *error set.
 */
#include "spreadsheet_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tas::test {

bool spreadsheetProgramInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

QStringList spreadsheetCsvRows(const QString &xlsx, const QString &workDir, QString *error)
{
    QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed");
        return {};
    }
    // mkpath also creates workDir itself if it is missing.
    QDir(workDir).mkpath(QStringLiteral("csv"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A private profile, so that the conversion never meets a user's own office program.
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=file://") + workDir + QStringLiteral("/profile"),
                      QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                      QStringLiteral("--outdir"), workDir + QStringLiteral("/csv"), xlsx});
    // 180000 ms is three minutes. This also returns false when the process never started, which is
    // reported the same way.
    if (!p.waitForFinished(180000)) {
        p.kill();
        *error = QStringLiteral("soffice did not finish");
        return {};
    }
    // The output takes the workbook's complete base name, so "book.v2.xlsx" is read as
    // "book.v2.csv".
    QFile f(workDir + QStringLiteral("/csv/") + QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no CSV written: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    // A file ending in a newline leaves an empty last element.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

} // namespace tas::test
