// tas-screenshots OUTDIR: pictures of the login window and of the main menu for the
// documentation, drawn without a display. A throwaway program folder with a users
// database is built for the login; the menu is shown as the administrator sees it,
// with the menu "变更结算" opened.
#include "app/registration.h"
#include "monthly_shots.h"
#include "core/files.h"
#include "core/globals.h"
#include "shell/windows/login_window.h"
#include "shell/users.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool save(const QPixmap &picture, const QString &path)
{
    if (picture.save(path, "PNG")) {
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Without a display there is no window frame: the caption is drawn as a title strip
// above the window's picture.
QPixmap withCaption(const QPixmap &window, const QString &caption)
{
    const int strip = 30;
    QPixmap picture(window.width(), window.height() + strip);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, window.width(), strip, QColor(0x2b, 0x57, 0x9a));
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, window.width() - 20, strip), Qt::AlignVCenter | Qt::AlignLeft, caption);
    painter.drawPixmap(0, strip, window);
    return picture;
}

// Settles layouts and paints before a grab.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool loginShot(const QString &out)
{
    const QString folder = tas::programFolder();
    tas::users::setHashCost(tas::users::HashCost::Minimum);
    tas::users::createSettingsFile(folder);
    tas::users::UsersDatabase::create(tas::users::usersDatabasePath(folder), tas::users::installationPassword(folder),
                                      {{QStringLiteral("SYSTEM"), tas::users::hashPassword(QStringLiteral("1234"))},
                                       {QStringLiteral("张三"), tas::users::hashPassword(QStringLiteral("1234"))}});
    tas::TasDialog *login = tas::windowInstance(QStringLiteral("input_sin"));
    login->load();
    login->show();
    if (auto *names = login->findChild<QComboBox *>(QStringLiteral("COMBO1")))
        names->setCurrentIndex(0);
    if (auto *password = login->findChild<QLineEdit *>(QStringLiteral("Text1"))) {
        password->setText(QStringLiteral("1234"));
        password->setFocus();
    }
    settle();
    const bool ok = save(withCaption(login->grab(), login->windowTitle()), QDir(out).filePath(QStringLiteral("login.png")));
    login->hide();
    return ok;
}

bool menuShot(const QString &out)
{
    tas::g_user = QStringLiteral("SYSTEM");
    tas::TasDialog *menu = tas::windowInstance(QStringLiteral("caista"));
    menu->load();
    menu->resize(900, 560);
    menu->show();
    settle();
    QPixmap picture = menu->grab();

    // The opened menu is a window of its own: drawn onto the picture below its title.
    auto *bar = menu->findChild<QMenuBar *>(QStringLiteral("MnuBand1"));
    auto *band = menu->findChild<QMenu *>(QStringLiteral("PopupBand2"));
    if (bar && band) {
        const QRect title = bar->actionGeometry(band->menuAction());
        band->popup(bar->mapToGlobal(title.bottomLeft()));
        settle();
        QPainter painter(&picture);
        painter.setOpacity(0.25);
        painter.fillRect(QRect(bar->mapTo(menu, title.topLeft()), title.size()), bar->palette().highlight());
        painter.setOpacity(1.0);
        painter.drawPixmap(bar->mapTo(menu, title.bottomLeft()), band->grab());
        band->hide();
    }
    return save(withCaption(picture, menu->windowTitle()), QDir(out).filePath(QStringLiteral("menu.png")));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tas-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    tas::applyApplicationFont();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    tas::setProgramFolder(folder.path());
    tas::registerAllWindows();

    bool ok = true;
    try {
        ok = loginShot(out) && ok;
    } catch (const tas::users::UsersError &e) {
        std::fprintf(stderr, "login: %s\n", qPrintable(e.message()));
        ok = false;
    }
    ok = menuShot(out) && ok;
    ok = monthlyShots(out, withCaption) && ok;
    tas::destroyAllWindows();
    tas::releaseInstanceLock();
    return ok ? 0 : 1;
}
