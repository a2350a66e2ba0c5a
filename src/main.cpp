// Start-up: the one connection to the main database, then the login window of the
// build's connection mode. The program runs as long as one of its windows is open.
#include "app/registration.h"
#include "shell/db.h"
#include "shell/globals.h"
#include "shell/messages.h"
#include "shell/windows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral(TAS_PROGRAM_TITLE));
    tas::applyApplicationFont();

    tas::g_menu = QStringLiteral("b");
    QString error;
    if (!tas::openMainDatabase(&error)) {
        tas::warning(nullptr, error, QStringLiteral("数据库"));
        return 1;
    }
    tas::registerAllWindows();
    const QString login = tas::localModeBuild() ? QStringLiteral("input_sin") : QStringLiteral("input_net");
    tas::TasDialog *w = tas::windowInstance(login, QStringLiteral(TAS_PROGRAM_TITLE "登录"));
    w->load();
    w->show();
    int rc = app.exec();
    tas::destroyAllWindows();
    return rc;
}
