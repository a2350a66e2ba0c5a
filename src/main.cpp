// Start-up: the one connection to the main database and its check, then the login window of the
// build's connection mode. The program runs until the login says it is over: a
// second copy of the program, three wrong passwords, the login closed, or the main
// menu closed after a right password.
#include "app/registration.h"
#include "db/database_check.h"
#include "db/db.h"
#include "core/globals.h"
#include "shell/windows/login_window.h"
#include "ui/messages.h"
#include "ui/windows.h"

#include "ui/application.h"

int main(int argc, char *argv[])
{
    tas::Application app(argc, argv);
    app.setApplicationName(QStringLiteral(TAS_PROGRAM_TITLE));
    // The login closes itself before it opens the main menu: the end of the program
    // is the login's to say, not the moment no window happens to be on screen.
    app.setQuitOnLastWindowClosed(false);
    tas::applyApplicationFont();

    tas::g_menu = QStringLiteral("b");
    QString error;
    if (!tas::openMainDatabase(&error)) {
        tas::warning(nullptr, error, QStringLiteral("数据库"));
        return 1;
    }
    // An empty or foreign file, a database of another release or one that cannot be
    // written is named before the login, not at the first save.
    try {
        const tas::DatabaseCheck check = tas::checkMainDatabase(tas::g_conn(), tas::mainDatabaseName());
        if (check.state != tas::DatabaseState::Ready) {
            tas::warning(nullptr, check.message, QStringLiteral("数据库"));
            return 1;
        }
    } catch (const std::exception &e) {
        tas::reportFailure(nullptr, e);
        return 1;
    }
    tas::registerAllWindows();
    const QString form = tas::localModeBuild() ? QStringLiteral("input_sin") : QStringLiteral("input_net");
    auto *login = qobject_cast<tas::LoginWindow *>(tas::windowInstance(form));
    if (!login)
        return 1;
    QObject::connect(login, &tas::LoginWindow::programEnds, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The login's first loading runs before the event loop, outside the application's
    // own handler.
    try {
        login->load();
    } catch (const std::exception &e) {
        tas::reportFailure(nullptr, e);
        return 1;
    }
    switch (login->outcome()) {
    case tas::LoginWindow::Outcome::Open:
        break;
    case tas::LoginWindow::Outcome::AlreadyRunning:
        return 0;
    default:
        return 1;
    }
    login->show();
    int rc = app.exec();
    tas::destroyAllWindows();
    tas::releaseInstanceLock();
    return rc;
}
