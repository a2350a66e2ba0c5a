// tas-setup: prepares a program folder.
//   tas-setup [--folder DIR] [--network] [--system-password-file FILE | --system-password-stdin]
// The folder defaults to TAS_HOME, else the folder of this command.
#include "reference/seed.h"
#include "db/schema.h"
#include "core/files.h"
#include "shell/setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from the terminal without showing what is typed.
bool readHidden(FILE *tty, const char *prompt, QString *line)
{
    // The prompt goes to the terminal itself, not to standard output.
    std::fputs(prompt, tty);
    std::fflush(tty);
    const int fd = fileno(tty);
    termios old{};
    // tcgetattr fails when the stream is not a terminal. Echo is then left as it is, and nothing
    // needs restoring afterwards.
    const bool isTerminal = tcgetattr(fd, &old) == 0;
    if (isTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before the prompt.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string text;
    int c;
    // Reads up to the newline or end of input; the newline is not kept.
    while ((c = std::fgetc(tty)) != EOF && c != '\n')
        text.push_back(char(c));
    if (isTerminal)
        tcsetattr(fd, TCSAFLUSH, &old);
    // With echo off, the Enter key did not show, so a newline is written by hand.
    std::fputs("\n", tty);
    *line = QString::fromLocal8Bit(text.c_str());
    // The byte copy is overwritten once it has been converted.
    std::fill(text.begin(), text.end(), '\0');
    // Gives false only when input ended before any character was read. For example, "abc" followed
    // by end of input still counts, while an immediate end of input does not.
    return c != EOF || !line->isEmpty();
}

QString passwordFromTerminal(QString *error)
{
    // /dev/tty reaches the terminal even when standard input and output are redirected.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty) {
        *error = QStringLiteral("没有终端可以输入 SYSTEM 的口令：请用 --system-password-file 或 --system-password-stdin。");
        return {};
    }
    QString first, second;
    // The && skips the second prompt when the first read fails.
    bool ok = readHidden(tty, "系统管理员 SYSTEM 的口令: ", &first)
              && readHidden(tty, "再输入一次: ", &second);
    std::fclose(tty);
    if (!ok) {
        *error = QStringLiteral("没有读到 SYSTEM 的口令。");
        return {};
    }
    if (first != second) {
        *error = QStringLiteral("二次输入的口令不一致。");
        return {};
    }
    return first;
}

} // namespace

int main(int argc, char *argv[])
{
    tas::restrictNewFilesToOwner();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tas-setup"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prepares a program folder: folders, main database, settings file tas.conf, users database, templates."));
    parser.addHelpOption();
    QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("program folder (default: TAS_HOME, else this command's folder)"),
                                 QStringLiteral("DIR"));
    QCommandLineOption networkOpt(QStringLiteral("network"), QStringLiteral("prepare the database behind the ODBC data source " TAS_DSN));
    QCommandLineOption fileOpt(QStringLiteral("system-password-file"),
                               QStringLiteral("read the SYSTEM password from the first line of FILE"), QStringLiteral("FILE"));
    QCommandLineOption stdinOpt(QStringLiteral("system-password-stdin"), QStringLiteral("read the SYSTEM password from standard input"));
    parser.addOptions({folderOpt, networkOpt, fileOpt, stdinOpt});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Both options together end the program with status 2 before anything is prepared.
    if (parser.isSet(fileOpt) && parser.isSet(stdinOpt)) {
        err << "tas-setup: --system-password-file and --system-password-stdin exclude each other\n";
        return 2;
    }

    tas::shell::setup::Options o;
    o.folder = parser.isSet(folderOpt) ? parser.value(folderOpt) : tas::programFolder();
    o.network = parser.isSet(networkOpt);
    o.sourceFolder = QCoreApplication::applicationDirPath();
    // Handed to setup::run to create or upgrade the schema and then seed the database it opens.
    o.prepareDatabase = [](const QSqlDatabase &db) {
        tas::schema::createOrUpgrade(db);
        tas::reference::seedInstallation(db);
    };
    const QString passwordFile = parser.value(fileOpt);
    const bool fromStdin = parser.isSet(stdinOpt);
    // Sources are tried in order: standard input, then the file, then the terminal. Only the first
    // line is taken, without its line ending. The lambda holds passwordFile and fromStdin by
    // reference, and both live until main returns, after run has finished.
    o.systemPassword = [&](QString *error) -> QString {
        if (fromStdin) {
            QTextStream in(stdin);
            return in.readLine();
        }
        if (!passwordFile.isEmpty()) {
            QFile f(passwordFile);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("无法读取口令文件 %1：%2").arg(passwordFile, f.errorString());
                return {};
            }
            QTextStream in(&f);
            return in.readLine();
        }
        return passwordFromTerminal(error);
    };

    QString error;
    // run writes its progress to out. Flushing before the error message keeps that message after
    // the progress lines.
    const bool ok = tas::shell::setup::run(o, out, &error);
    out.flush();
    if (!ok) {
        err << "tas-setup: " << error << "\n";
        return 1;
    }
    out << QStringLiteral("程序目录 %1 已准备好。\n").arg(o.folder);
    return 0;
}
