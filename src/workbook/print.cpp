/*
 * Prints workbooks by copying each one into a private temporary folder, converting the copies to
 * PDF in a single headless LibreOffice run and sending each PDF to the default printer with lp.
 * The public calls all follow the same order: show the busy indicator, resolve both programs,
 * create the temporary folder, write the copies, then call printCopies. The program settings are
 * shared state held in one static PrintTools that setPrintTools replaces and printTools returns by
 * value. Every failure ends with a warning to the user and a false return.
 */
#include "workbook/print.h"
#include "workbook/workbook.h"

#include "core/files.h"
#include "ui/busy.h"
#include "ui/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

namespace tas {

namespace {

const QString kTitle = QStringLiteral("打印");
const QString kPrinting = QStringLiteral("正在打印，请稍候……");

// A function-local static, so every print call reads the same settings and a change made by
// setPrintTools takes effect from the next call.
PrintTools &toolsSlot()
{
    static PrintTools tools;
    return tools;
}

// The program's full path, or empty when it cannot be run.
QString resolve(const QString &program)
{
    if (program.isEmpty())
        return QString();
    // A name that contains '/' is treated as a path and must be an executable file. Any other name
    // is searched for on PATH, and findExecutable returns empty when nothing is found.
    if (program.contains(QLatin1Char('/'))) {
        QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

struct Run {
    bool started = false, finished = false;
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &args, int timeoutMs)
{
    Run r;
    QProcess p;
    // Merged channels put stdout and stderr into the single text that detail() shows the user.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // LibreOffice and lp have no business with the installation password.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(kUsersPasswordVariable));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // When the program cannot be started, Qt's error string is kept as the output so that detail()
    // can name the reason.
    r.started = p.waitForStarted(timeoutMs);
    if (!r.started) {
        r.output = p.errorString();
        return r;
    }
    // Waited for in short steps, so that the busy work's progress can be repainted.
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        // Each wait lasts at most 100 ms and at least 1 ms. For example, with 250 ms left it waits
        // 100 ms, and with 30 ms left it waits 30 ms. The loop ends when the process stops or the
        // whole timeout has passed.
        p.waitForFinished(int(std::min<qint64>(100, std::max<qint64>(1, timeoutMs - clock.elapsed()))));
        BusyWork::progress();
    }
    r.finished = p.state() == QProcess::NotRunning;
    // A program still running at the timeout is killed and then given up to 5 s to be reaped, so
    // the QProcess is not destroyed while its child is alive.
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    // A crash gives -1, so callers that test exitCode != 0 treat it as a failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return r;
}

// Returns the most specific reason it has: the start error, the timeout, the program's own output,
// or the exit code when the program printed nothing.
QString detail(const Run &r)
{
    if (!r.started)
        return QStringLiteral("无法启动（%1）").arg(r.output);
    if (!r.finished)
        return QStringLiteral("超时未完成");
    return r.output.isEmpty() ? QStringLiteral("退出代码 %1").arg(r.exitCode) : r.output;
}

// Both paths are resolved again on every call, so changed settings are used. soffice is checked
// first, so the user sees at most one warning.
bool checkTools(QWidget *parent, QString &soffice, QString &lp)
{
    const PrintTools &t = toolsSlot();
    soffice = resolve(t.soffice);
    lp = resolve(t.lp);
    if (soffice.isEmpty()) {
        warning(parent,
                QStringLiteral("无法打印：找不到 LibreOffice（%1）。\n打印需要 LibreOffice 生成打印文件，请先安装 LibreOffice。").arg(t.soffice),
                kTitle);
        return false;
    }
    if (lp.isEmpty()) {
        warning(parent,
                QStringLiteral("无法打印：找不到打印命令 lp（%1）。\n请先安装打印系统 CUPS 的客户端程序（cups-client）。").arg(t.lp),
                kTitle);
        return false;
    }
    return true;
}

QString tempTemplate()
{
    QString base = toolsSlot().tempFolder.isEmpty() ? QDir::tempPath() : toolsSlot().tempFolder;
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so two print runs never
    // share a folder.
    return QDir(base).filePath(QStringLiteral("tas-print-XXXXXX"));
}

// The copies in dir are turned into PDFs in one LibreOffice run and sent to the
// printer in their order; the first failure stops with a warning naming its title.
bool printCopies(QWidget *parent, const QStringList &copies, const QStringList &titles, const QString &soffice,
                 const QString &lp, const QTemporaryDir &dir)
{
    const PrintTools &t = toolsSlot();
    const QString pdfDir = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(pdfDir);
    // -env:UserInstallation takes a URL. The profile lives inside the temporary folder, so it is
    // removed together with the folder.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    QStringList args = {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                        QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"), QStringLiteral("--outdir"), pdfDir};
    args += copies;
    // The timeout grows with the number of copies but stops growing at 10. With the default 180000
    // ms, 3 copies get 540000 ms and 25 copies get 1800000 ms.
    Run conv = run(soffice, args, t.timeoutMs * int(std::min<qsizetype>(copies.size(), 10)));
    for (int i = 0; i < copies.size(); ++i) {
        const QString &title = titles[i];
        // The expected PDF has the copy's base name, so print00002.xlsx is expected to become
        // pdf/print00002.pdf.
        const QString pdf = QDir(pdfDir).filePath(QFileInfo(copies[i]).completeBaseName() + QStringLiteral(".pdf"));
        // The single conversion result is checked again for each copy. A failed run therefore
        // stops at the first copy, while a PDF missing for a later copy stops only after the
        // earlier copies were sent.
        if (!conv.finished || conv.exitCode != 0 || !QFileInfo(pdf).isFile()) {
            warning(parent, QStringLiteral("无法打印 %1：LibreOffice 未能生成打印文件。\n%2").arg(title, detail(conv)), kTitle);
            return false;
        }
        // -t gives the print job the workbook's file name as its title.
        Run send = run(lp, {QStringLiteral("-t"), title, pdf}, t.timeoutMs);
        if (!send.finished || send.exitCode != 0) {
            warning(parent,
                    QStringLiteral("无法打印 %1：没有可用的打印机，或打印机不接受打印任务。\n请在系统中设置默认打印机。\n（lp：%2）")
                        .arg(title, detail(send)),
                    kTitle);
            return false;
        }
    }
    return true;
}

bool printCopy(QWidget *parent, const QString &copy, const QString &title, const QString &soffice, const QString &lp,
               const QTemporaryDir &dir)
{
    return printCopies(parent, {copy}, {title}, soffice, lp, dir);
}

} // namespace

PrintTools printTools() { return toolsSlot(); }

void setPrintTools(const PrintTools &tools) { toolsSlot() = tools; }

namespace {

// The tools are checked and a private folder made; writeCopy puts the workbook to
// print into it (and says what went wrong itself), then the copy is printed.
bool printThroughCopy(QWidget *parent, const QString &title, const std::function<bool(const QString &)> &writeCopy)
{
    // The busy indicator lives for the whole call, and run() repaints it while it waits.
    BusyWork busy(parent, kPrinting);
    QString soffice, lp;
    if (!checkTools(parent, soffice, lp))
        return false;
    // QTemporaryDir removes itself and its contents when it is destroyed, so the copy, the PDFs
    // and the profile are gone on every return path.
    QTemporaryDir dir(tempTemplate());
    if (!dir.isValid()) {
        warning(parent, QStringLiteral("无法打印：临时文件夹无法建立（%1）。").arg(dir.errorString()), kTitle);
        return false;
    }
    const QString copy = dir.filePath(QStringLiteral("print.xlsx"));
    // writeCopy has already warned the user when it fails.
    if (!writeCopy(copy))
        return false;
    return printCopy(parent, copy, title, soffice, lp, dir);
}

} // namespace

bool printWorkbook(QWidget *parent, const QString &xlsxPath)
{
    QFileInfo fi(xlsxPath);
    if (!fi.isFile()) {
        warning(parent, QStringLiteral("无法打印：文件不存在。\n%1").arg(xlsxPath), kTitle);
        return false;
    }
    // The lambda captures by reference, which is valid because printThroughCopy calls it before
    // returning.
    return printThroughCopy(parent, fi.fileName(), [&](const QString &copy) {
        if (QFile::copy(xlsxPath, copy))
            return true;
        warning(parent, QStringLiteral("无法打印：临时副本无法建立。\n%1").arg(xlsxPath), kTitle);
        return false;
    });
}

bool printWorkbook(QWidget *parent, Workbook &book)
{
    const QString title = QFileInfo(book.path()).fileName();
    return printThroughCopy(parent, title, [&](const QString &copy) {
        try {
            // Only WorkbookError is turned into a warning; any other exception passes through to
            // the caller.
            book.save(copy);
            return true;
        } catch (const WorkbookError &e) {
            warning(parent, QStringLiteral("无法打印 %1：临时副本无法保存（%2）。").arg(title, e.message()), kTitle);
            return false;
        }
    });
}

bool printWorkbookFiles(QWidget *parent, const QStringList &xlsxPaths)
{
    // An empty list succeeds without checking for the tools.
    if (xlsxPaths.isEmpty())
        return true;
    BusyWork busy(parent, kPrinting);
    QString soffice, lp;
    if (!checkTools(parent, soffice, lp))
        return false;
    QTemporaryDir dir(tempTemplate());
    if (!dir.isValid()) {
        warning(parent, QStringLiteral("无法打印：临时文件夹无法建立（%1）。").arg(dir.errorString()), kTitle);
        return false;
    }
    // Copies named by their position keep the order and never collide.
    QStringList copies;
    for (int i = 0; i < xlsxPaths.size(); ++i) {
        // The index is zero-padded to five digits, so the third file becomes print00003.xlsx.
        // Copies of files that share a name still get distinct copy and PDF names.
        const QString copy = dir.filePath(QStringLiteral("print%1.xlsx").arg(i + 1, 5, 10, QLatin1Char('0')));
        if (!QFile::copy(xlsxPaths[i], copy)) {
            warning(parent, QStringLiteral("无法打印：临时副本无法建立。\n%1").arg(xlsxPaths[i]), kTitle);
            return false;
        }
        copies << copy;
    }
    // The titles are kept parallel to the copies by index, because printCopies reads titles[i] for
    // copies[i].
    QStringList titles;
    for (const QString &p : xlsxPaths)
        titles << QFileInfo(p).fileName();
    return printCopies(parent, copies, titles, soffice, lp, dir);
}

} // namespace tas
