// tas-screenshots OUTDIR: a picture of every registered window, drawn without a
// display, for the documentation and for checking that nothing is clipped. A throwaway
// program folder holds a users database for the login and a small synthetic
// installation for the other windows; the menu is shown as the administrator sees it,
// with the menu "变更结算" opened (login.png, menu.png). Every other window is drawn as
// it opens (<form name>.png), the query windows with the rows of their query and the
// windows with an edit panel with the panel open.
#include "app/registration.h"
#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "declaration/declaration.h"
#include "reference/synthetic.h"
#include "ui/messages.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"
#include "shell/windows/help_viewer.h"
#include "shell/windows/login_window.h"
#include "shell/users.h"
#include "ui/application.h"
#include "ui/windows.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QAbstractButton>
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
    tas::shell::users::setHashCost(tas::shell::users::HashCost::Minimum);
    tas::shell::users::createSettingsFile(folder);
    tas::shell::users::UsersDatabase::create(tas::shell::users::usersDatabasePath(folder), tas::shell::users::installationPassword(folder),
                                      {{QStringLiteral("SYSTEM"), tas::shell::users::hashPassword(QStringLiteral("1234"))},
                                       {QStringLiteral("张三"), tas::shell::users::hashPassword(QStringLiteral("1234"))}});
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

// A small installation in the program folder, opened as the program's connection.
bool prepareDatabase()
{
    tas::reference::SyntheticOptions o;
    o.units = 6;
    o.employees = 60;
    o.departments = 5;
    QString error;
    if (!tas::reference::createSyntheticMainDatabase(tas::programPath(QStringLiteral("DB.sqlite")), o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    tas::reference::archiveSyntheticMonth(tas::g_conn(), QStringLiteral("202511"));
    tas::reference::archiveSyntheticMonth(tas::g_conn(), QStringLiteral("202512"));
    // Two closed months of declarations for the history viewers: this month's sheets,
    // saved and archived under the two periods.
    QSqlDatabase db = tas::g_conn();
    tas::declaration::savePensionSheet(db, tas::declaration::computePensionSheet(db));
    tas::declaration::saveMedicalSheet(db, tas::declaration::computeMedicalSheet(db));
    const QString columns = QStringLiteral("a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, %1,"
                                           " sum_pjgz, sum_dwelbj, jbeldw, fjeldw, qtyjel, sum_gr, sum_el, eltcl1, eltcl2");
    for (const char *period : {"202511", "202512"})
        tas::exec(db, QStringLiteral("INSERT INTO SBBBAK (%1) SELECT %2 FROM sbb")
                          .arg(columns.arg(QStringLiteral("ny")), columns.arg(QStringLiteral("?"))),
                  {QString::fromLatin1(period)});
    tas::exec(db, QStringLiteral("DELETE FROM sbb"));
    // The month's apportionment and settlements, so that their windows show rows.
    tas::settlement::rebuildApportionment(tas::g_conn(), tas::settlement::currentPeriod(tas::g_conn()));
    tas::settlement::generateSettlements(tas::g_conn(), tas::settlement::readSettlementParameters(tas::g_conn()));
    return true;
}

// The buttons pressed before the picture: the query of a query window (the employee
// query with its department list shown), the edit panel of a window that opens with
// it hidden.
QStringList buttonsBeforePicture(const QString &formName)
{
    static const QHash<QString, QStringList> buttons{
        {QStringLiteral("query_gr"), {QStringLiteral("Check3"), QStringLiteral("Command1")}},
        {QStringLiteral("qy_grbfz"), {QStringLiteral("Command1")}},
        {QStringLiteral("dw_query"), {QStringLiteral("Command2")}},
        {QStringLiteral("DWJE"), {QStringLiteral("Command5")}},
        {QStringLiteral("SBBMX_CX"), {QStringLiteral("Command1")}},
        {QStringLiteral("bmh"), {QStringLiteral("Command1")}},
        {QStringLiteral("csb_bglx"), {QStringLiteral("Command1")}}};
    return buttons.value(formName);
}

bool windowShot(const QString &formName, const QString &out)
{
    tas::TasDialog *w = tas::windowInstance(formName);
    if (auto *help = qobject_cast<tas::help_viewer *>(w))
        help->setPage(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/help.html")));
    w->load();
    w->show();
    settle();
    for (const QString &name : buttonsBeforePicture(formName))
        if (auto *b = w->findChild<QAbstractButton *>(name))
            b->click();
    settle();
    const bool ok = save(withCaption(w->grab(), w->windowTitle()), QDir(out).filePath(formName + QStringLiteral(".png")));
    w->hide();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tas::Application app(argc, argv);
    const char *usage = "usage: tas-screenshots OUTDIR\n"
                        "Draws every window offscreen into OUTDIR (created when missing) as PNG pictures.\n";
    const QString out = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (out == u"--help" || out == u"-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    // An option is never taken for a folder name (a folder named "-x" is "./-x").
    if (argc != 2 || out.startsWith(QLatin1Char('-'))) {
        if (out.startsWith(QLatin1Char('-')))
            std::fprintf(stderr, "tas-screenshots: unknown option %s\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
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
    // Messages are answered at once and windows opened from a window are not shown:
    // nothing may wait for a user here.
    tas::setMessageHandler([](QWidget *, const tas::Message &) { return tas::MsgAnswer::Ok; });
    tas::setWindowHandler([](tas::TasDialog *) { return 0; });

    bool ok = true;
    try {
        ok = loginShot(out) && ok;
    } catch (const tas::shell::users::UsersError &e) {
        std::fprintf(stderr, "login: %s\n", qPrintable(e.message()));
        ok = false;
    }
    ok = menuShot(out) && ok;
    try {
        if (prepareDatabase()) {
            for (const QString &formName : tas::registeredWindows())
                if (formName != u"input_sin" && formName != u"caista")
                    ok = windowShot(formName, out) && ok;
        } else {
            ok = false;
        }
    } catch (const tas::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        ok = false;
    }
    tas::destroyAllWindows();
    tas::releaseInstanceLock();
    return ok ? 0 : 1;
}
