#pragma once
// Preparing a program folder (the command tas-setup): its folders, the main database
// created or brought up to this release, the settings file with the installation's
// password, the users database with the administrator, and the workbook templates
// and help pages. Running it again loses nothing: existing rows, users, settings and
// templates stay as they are.
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QTextStream;

namespace tas::shell::setup {

struct Options {
    // The program folder to prepare.
    QString folder;
    // Network mode: the main database is the build's data source, not a file.
    bool network = false;
    // Where the templates (print/*.xlsx) and help pages (help/*) to install are found:
    // the folder of the setup command.
    QString sourceFolder;
    // Asked only when the users database is created: the administrator's password;
    // an empty result with *error set stops the setup.
    std::function<QString(QString *error)> systemPassword;
    // Creates or upgrades the main database's tables and fills the installation's
    // data; throws DbError.
    std::function<void(const QSqlDatabase &)> prepareDatabase;
    // Opens the main database; when empty, the SQLite file of the folder (created
    // when missing) or the build's data source.
    std::function<QSqlDatabase(QString *error)> openDatabase;
};

// Runs every step, telling what it did on out. On failure returns false with a
// message in *error; the steps already done stay done and a new run picks up.
bool run(const Options &options, QTextStream &out, QString *error);

} // namespace tas::shell::setup
