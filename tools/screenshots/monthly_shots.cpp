// Pictures of the month's entry windows, each opened on a small demonstration month
// (SQLite in the throwaway program folder) with an employee looked up where the window
// has a look-up.
#include "monthly_shots.h"

#include "core/files.h"
#include "db/db.h"
#include "db/schema.h"
#include "reference/seed.h"
#include "reference/synthetic.h"
#include "ui/messages.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cstdio>

namespace {

// Runs five rounds of queued events so that layouts and paints left pending by show(), typed text
// or clicks are done before the window is grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Finds the line edit by object name and does nothing if the window has none. Otherwise it focuses
// it, fills it and sends a Return key press, so the window reacts as if the user had typed the
// value and pressed Enter.
void press(QWidget *w, const char *name, const QString &text)
{
    auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    if (!box)
        return;
    box->setFocus();
    box->setText(text);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &down);
}

bool prepareMonth()
{
    QString error;
    // The demonstration database goes into the throwaway program folder under the main database
    // file name. It is opened under the program's main connection name, which tas::g_conn() below
    // reads from.
    const QString path = QDir(tas::programFolder()).filePath(QString::fromLatin1(tas::kMainDatabaseFile));
    QSqlDatabase db = tas::openSqlite(QString::fromLatin1(tas::kMainConnection), path, true, &error);
    if (!db.isValid()) {
        std::fprintf(stderr, "month: %s\n", qPrintable(error));
        return false;
    }
    // The schema must exist before seeding. The seed date's month, 200312, is the bgny written
    // into the rows below, and 200311 is the month before it.
    tas::schema::createOrUpgrade(db);
    tas::reference::seedInstallation(db, QDate(2003, 12, 1));
    tas::reference::SyntheticOptions o;
    o.units = 3;
    o.employees = 30;
    tas::reference::generateInstallation(db, o);
    // Gives the first three employees (rid 1 to 3) rows in BJB, so the bjb window finds one for
    // the looked-up employee.
    tas::exec(db, "INSERT INTO BJB (gh, xm, dwbm, ZHBJY, ZHGRBJ, DWYLBJ, bgny) SELECT gh, xm, dwbm, 6, 120, 300, '200312'"
                  " FROM grb_d WHERE rid <= 3");
    // Two BGLSB rows of type '3A' for rid 1 and 2. The next update sets the flags of the same two
    // employees.
    tas::exec(db, "INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm) SELECT gh, xm, '3A', '0', 5000,"
                  " 400, 100, 25, '200312', dwbm FROM grb_d WHERE rid <= 2");
    tas::exec(db, "UPDATE grb_d SET bybz = '0', sybz = '1' WHERE rid <= 2");
    // Rows of the month before (200311, type '2A') for the first twelve employees.
    tas::exec(db, "INSERT INTO bgbak (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm) SELECT gh, xm, '2A', '1', 5000,"
                  " 400, 100, 25, '200311', dwbm FROM grb_d WHERE rid <= 12");
    return true;
}

} // namespace

bool monthlyShots(const QString &out, std::function<QPixmap(const QPixmap &, const QString &)> withCaption)
{
    if (!prepareMonth())
        return false;
    // Every message is answered Ok at once so that no window waits for a user. The empty handler
    // set after the loop removes this again.
    tas::setMessageHandler([](QWidget *, const tas::Message &) { return tas::MsgAnswer::Ok; });
    // Both values are read once and typed into every look-up window. The employee with rid 1 has
    // rows in BJB and BGLSB above.
    const QString firstUnit = tas::scalar(tas::g_conn(), "SELECT MIN(dwbm) FROM grb_d").toString();
    const QString firstGh = tas::scalar(tas::g_conn(), "SELECT gh FROM grb_d WHERE rid = 1").toString();
    struct Shot {
        const char *form;
        bool lookUp;
    };
    const Shot shots[] = {{"ylgrbg", true}, {"ryadd", false}, {"jstz", true}, {"bjb", true},
                          {"bg_dele", true}, {"gjj", true},   {"bgtj", false}, {"query", false}};
    bool ok = true;
    for (const Shot &s : shots) {
        tas::TasDialog *w = tas::windowInstance(QString::fromLatin1(s.form));
        w->load();
        w->show();
        settle();
        if (s.lookUp) {
            press(w, "Textdwbm", firstUnit);
            // The bjb window's employee box has its own object name, "Text1(1)".
            press(w, qstrcmp(s.form, "bjb") == 0 ? "Text1(1)" : "Text1", firstGh);
            if (qstrcmp(s.form, "jstz") == 0)
                press(w, "newjs", QStringLiteral("6000"));
        }
        if (qstrcmp(s.form, "gjj") == 0)
            if (auto *list = w->findChild<QPushButton *>(QStringLiteral("Command3")))
                list->click();
        if (qstrcmp(s.form, "query") == 0)
            if (auto *find = w->findChild<QPushButton *>(QStringLiteral("Command2")))
                find->click();
        settle();
        const QString path = QDir(out).filePath(QString::fromLatin1(s.form) + QStringLiteral(".png"));
        // A failed save prints nothing and only clears ok. The loop goes on, so the remaining
        // windows are still drawn.
        if (withCaption(w->grab(), w->windowTitle()).save(path, "PNG"))
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        else
            ok = false;
        w->hide();
    }
    tas::setMessageHandler({});
    return ok;
}
