// A failure escaping any handler of a window (a button's slot, a key or focus handler,
// an event no handler guards) is shown once in Chinese, without SQL, its details are
// logged owner-only in the program folder, and the program goes on. A refusal in the
// user's words is shown as it stands.
#include "core/files.h"
#include "db/db.h"
#include "recorders.h"
#include "ui/application.h"
#include "ui/windows.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tas;

namespace {

// The place a case's failure is raised; the box's handlers and the button's slot each compare it
// with their own place, and LastResort goes instead through FailingReceiver.
enum class Where { Button, EnterOnButton, EnterHandler, CharacterHandler, FocusLeft, FocusArrived, LastResort };

// A window whose handlers of its box (Enter, a typed character, the focus leaving or
// coming to it) run the given action when asked to fail there.
class HandlerDialog : public TasDialog
{
public:
    // The handlers keep a reference to the caller's variable, so that variable must outlive the
    // window; after each case the test sets it to Button, which matches none of the box's
    // handlers.
    HandlerDialog(const Where &where, std::function<void()> fail) : TasDialog(QStringLiteral("t_guard"))
    {
        box = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("保存"), this);
        box->move(0, 0);
        button->move(0, 40);
        // Builds one handler per place: it runs fail only while the caller's place equals its own,
        // so a single action serves every case.
        auto at = [&where, fail](Where w) {
            return [&where, fail, w] {
                if (where == w)
                    fail();
            };
        };
        onEnter(box, at(Where::EnterHandler));
        // The typed-character handler runs the CharacterHandler check; when that check throws, the
        // key must not reach the box, which the test confirms by finding the box still empty.
        onCharacter(box, [at](const QString &) {
            at(Where::CharacterHandler)();
            return false;
        });
        // Reached in the FocusLeft case when the focus moves from the box to the button.
        onFocusLeft(box, at(Where::FocusLeft));
        onFocusArrived(box, at(Where::FocusArrived));
    }
    QLineEdit *box;
    QPushButton *button;
};

// An object whose handler of an event of its own fails: the failure comes straight
// from the event's delivery to the program's last resort, through no other handler.
class FailingReceiver : public QObject
{
public:
    // Run for a QEvent::User delivered to this object; while it is empty, such an event goes on to
    // QObject's own handling.
    std::function<void()> onEvent;

protected:
    // Only QEvent::User is taken, and it is reported as handled; every other type goes to the base
    // class, so Qt's own events still work.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User && onEvent) {
            onEvent();
            return true;
        }
        return QObject::event(e);
    }
};

// One row of the table: the action to throw, where to throw it, and the texts expected on screen
// and in the log.
struct FailureCase {
    const char *name;
    Where where;
    std::function<void()> fail;
    // The message must start with this text.
    QString cause;    // the user's words expected in the message
    QString detail;   // expected in the log
};

// Passed as the statement of every DbError; the log may hold it, as the duplicate case checks, but
// the shown message must not contain "INSERT".
const QString kStatement = QStringLiteral("INSERT INTO bma (bm) VALUES (?)");

} // namespace

// Each handler's failure is answered where it happens, by the guard: one that went on
// through Qt's key or mouse handling to the last resort would leave Qt's objects of
// that event behind, which the sanitizer run reports as leaks.
TEST(ErrorPolicy, EveryHandlersFailureIsShownInChineseAndLogged)
{
    QTemporaryDir dir;
    // The error log is written into the program folder, so each test points that folder at a fresh
    // temporary directory and resets it at the end.
    setProgramFolder(dir.path());
    const FailureCase cases[] = {
        {"duplicate key from a button", Where::Button,
         [] { throw DbError(DbCause::Duplicate, QStringLiteral("UNIQUE constraint failed: bma.bm"), kStatement); },
         causeText(DbCause::Duplicate), kStatement},
        {"disk full from a key handler", Where::EnterHandler,
         [] { throw DbError(DbCause::DiskFull, QStringLiteral("database or disk is full"), kStatement); },
         causeText(DbCause::DiskFull), QStringLiteral("database or disk is full")},
        {"workbook from an event no handler guards", Where::LastResort,
         [] { throw WorkbookError(QStringLiteral("工作表部件 xl/worksheets/sheet1.xml 没有单元格数据（sheetData）")); },
         QStringLiteral("报表工作簿文件出错"), QStringLiteral("sheetData")},
        {"not a database from Enter on the focused button", Where::EnterOnButton,
         [] { throw DbError(DbCause::NotADatabase, QStringLiteral("file is not a database"), kStatement); },
         causeText(DbCause::NotADatabase), QStringLiteral("file is not a database")},
        {"connection lost when the focus comes to a box", Where::FocusArrived,
         [] { throw DbError(DbCause::ConnectionLost, QStringLiteral("server closed the connection"), kStatement); },
         causeText(DbCause::ConnectionLost), QStringLiteral("server closed the connection")},
        {"busy from a typed character", Where::CharacterHandler,
         [] { throw DbError(DbCause::Busy, QStringLiteral("database is locked"), kStatement); },
         causeText(DbCause::Busy), QStringLiteral("database is locked")},
        {"read-only when the focus leaves a box", Where::FocusLeft,
         [] { throw DbError(DbCause::ReadOnly, QStringLiteral("attempt to write a readonly database"), kStatement); },
         causeText(DbCause::ReadOnly), QStringLiteral("readonly database")},
        {"a money sum beyond the largest number from a button", Where::Button,
         [] {
             // The expected message names the bracketed DWYLBJ twice and leaves out the second
             // line, "Error while executing".
             throw DbError(DbCause::Other, QStringLiteral("ERROR: money sum out of range [DWYLBJ];\nError while executing"),
                           kStatement);
         },
         QStringLiteral("DWYLBJ 的金额合计超出了数值范围，操作未完成。请检查 DWYLBJ 中是否有过大的金额。"),
         QStringLiteral("money sum out of range [DWYLBJ]")},
        {"anything else from a button", Where::Button, [] { throw std::logic_error("index out of range"); },
         QStringLiteral("程序内部错误"), QStringLiteral("index out of range")},
        {"not even an exception class", Where::Button, [] { throw 42; }, QStringLiteral("程序内部错误"),
         QStringLiteral("unknown exception")},
        {"not even an exception class, at the last resort", Where::LastResort, [] { throw 42; },
         QStringLiteral("程序内部错误"), QStringLiteral("unknown exception")},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageRecorder messages;
        // Once the failure has been checked, it is cleared so the same actions can run again
        // harmlessly for the closing click.
        bool armed = true;
        Where where = c.where;
        HandlerDialog window(where, [&] {
            if (armed)
                c.fail();
        });
        int clicks = 0;
        // The button's slot is wrapped by guardedSlot; it fails in the EnterOnButton case too,
        // because Enter on the focused button emits clicked.
        QObject::connect(window.button, &QPushButton::clicked, &window, guardedSlot(&window, [&] {
                             ++clicks;
                             if (armed && (where == Where::Button || where == Where::EnterOnButton))
                                 c.fail();
                         }));
        FailingReceiver receiver;
        // Not gated by armed: the receiver only gets an event in the LastResort case.
        receiver.onEvent = c.fail;
        window.show();
        window.activateWindow();
        // The key clicks and focus moves below only take effect once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        switch (c.where) {
        case Where::Button:
            QTest::mouseClick(window.button, Qt::LeftButton);
            break;
        case Where::EnterOnButton:
            window.button->setFocus(Qt::TabFocusReason);
            // No handler of the box runs here, so any failure must come through the button's
            // clicked slot.
            QTest::keyClick(window.button, Qt::Key_Return);
            break;
        case Where::EnterHandler:
            QTest::keyClick(window.box, Qt::Key_Return);
            break;
        case Where::CharacterHandler:
            QTest::keyClick(window.box, Qt::Key_7);
            // The failing character handler must have kept the 7 out of the box.
            EXPECT_EQ(window.box->text(), QString()) << "the failed handler had the key";
            break;
        case Where::FocusLeft:
            // The box is given the focus first, so that moving the focus to the button makes the
            // box's focus-left handler run.
            window.box->setFocus(Qt::OtherFocusReason);
            window.button->setFocus(Qt::TabFocusReason);
            break;
        case Where::FocusArrived:
            // The reverse of the case above: the focus starts on the button, so giving it to the
            // box runs its focus-arrived handler.
            window.button->setFocus(Qt::OtherFocusReason);
            window.box->setFocus(Qt::TabFocusReason);
            break;
        // Braces are needed because a variable is declared inside this case label.
        case Where::LastResort: {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
            break;
        }
        }
        // Exactly one message for one failure; a second would mean the failure was shown both by
        // the guard and at the last resort.
        ASSERT_EQ(messages.messages().size(), 1);
        const Message &m = messages.last();
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_TRUE(m.text.startsWith(c.cause)) << m.text.toStdString();
        // The message tells the user the name of the log file that holds the details.
        EXPECT_TRUE(m.text.contains(QString::fromLatin1(kErrorLogFile))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QLatin1String("INSERT"))) << m.text.toStdString();

        QFile log(QDir(dir.path()).filePath(QString::fromLatin1(kErrorLogFile)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(c.detail));
        // No group or other read or write bit may be set on the log.
        EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                  QFileDevice::Permissions());

        // The program goes on: the same button works afterwards.
        armed = false;
        where = Where::Button;
        // Disarmed and reset to Button, a click must reach the slot once more and show nothing,
        // proving the window still works after the failure.
        const int before = clicks;
        QTest::mouseClick(window.button, Qt::LeftButton);
        EXPECT_EQ(clicks, before + 1);
        EXPECT_EQ(messages.messages().size(), 1);
    }
    // Resets the program folder so later tests do not write into the removed temporary directory.
    setProgramFolder(QString());
}

TEST(ErrorPolicy, AFailureWhileTheMessageIsUpIsLoggedNotShownAgain)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    test::MessageRecorder messages;
    QPushButton button(QStringLiteral("保存"));
    int failures = 0;
    // Each call counts itself and throws a numbered text, so the log shows which failures were
    // written.
    QObject::connect(&button, &QPushButton::clicked, &button, guardedSlot(&button, [&] {
                         ++failures;
                         throw DbError(DbCause::Busy, QStringLiteral("database is locked #%1").arg(failures), kStatement);
                     }));
    // While the first message is up, the failing handler runs again (as a repaint would).
    messages.onMessage([&](const Message &) {
        // The first failure (failures = 1) clicks once more while its message is up; that second
        // failure (2) is only logged and fires no message, so the click is not repeated. The limit
        // of 3 bounds the recursion if it were.
        if (failures < 3)
            QTest::mouseClick(&button, Qt::LeftButton);
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Trace: click, failure #1, message, click from within the message, failure #2 logged; that
    // makes two failures and one message.
    EXPECT_EQ(failures, 2);
    ASSERT_EQ(messages.messages().size(), 1);
    QFile log(QDir(dir.path()).filePath(QString::fromLatin1(kErrorLogFile)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("#1")) && logged.contains(QStringLiteral("#2"))) << logged.toStdString();
    setProgramFolder(QString());
}

TEST(ErrorPolicy, ARefusalIsShownInItsOwnWordsAndNotLogged)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    test::MessageRecorder messages;
    QPushButton button(QStringLiteral("生成"));
    QString passed;
    // The signal's argument reaches the handler; the handler's refusal stops there.
    QObject::connect(&button, &QPushButton::clicked, &button, guardedSlot(&button, [&](bool checked) {
                         // guardedSlot hands the clicked(bool) argument to the handler; the button
                         // cannot be checked, so it passes false.
                         passed = checked ? QStringLiteral("checked") : QStringLiteral("unchecked");
                         throw DbRefusal(QStringLiteral("参数表中没有参数“dwyl”，不能分解到个人！"));
                     }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(passed, QStringLiteral("unchecked"));
    ASSERT_EQ(messages.messages().size(), 1);
    // The refusal's text is shown exactly as thrown, with nothing prefixed or appended.
    EXPECT_EQ(messages.last().text, QStringLiteral("参数表中没有参数“dwyl”，不能分解到个人！"));
    EXPECT_EQ(messages.last().icon, MsgIcon::Exclamation);
    // A refusal writes no log, so the log file was never created.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QString::fromLatin1(kErrorLogFile))));
    setProgramFolder(QString());
}

TEST(OwnerOnlyFiles, WhatTheProgramCreatesOnlyItsOwnerReads)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    const QDir d(dir.path());
    // Creates both the outer folder and the nested one, so both folder modes are checked below.
    ASSERT_TRUE(QDir().mkpath(d.filePath(QStringLiteral("社会保险报表打印/月报"))));
    {
        QFile f(d.filePath(QStringLiteral("社会保险报表打印/个人信息.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Creates the error log through the program's own writer.
    ASSERT_TRUE(appendToErrorLog(QStringLiteral("测试"), QStringLiteral("details")));
    {
        QString error;
        QSqlDatabase db = openSqlite(QStringLiteral("t_owner"), d.filePath(QStringLiteral("DB.sqlite")), true, &error);
        ASSERT_TRUE(db.isValid()) << error.toStdString();
        exec(db, QStringLiteral("CREATE TABLE t (k TEXT)"));
        db.close();
    }
    // Removed only after the block has released its QSqlDatabase, since Qt's removeDatabase
    // expects no handle to the connection to remain.
    QSqlDatabase::removeDatabase(QStringLiteral("t_owner"));
    // A report filled from a template of the staged program folder.
    {
        // The template is read from the folder named by TAS_STAGE_DIR; the filled copy is saved
        // into the program folder.
        Workbook book(QDir(qEnvironmentVariable("TAS_STAGE_DIR")).filePath(QStringLiteral("print/grbxx.xlsx")));
        book.save(d.filePath(QStringLiteral("社会保险报表打印/个人信息报表.xlsx")));
    }
    for (const char *made : {"社会保险报表打印", "社会保险报表打印/月报", "社会保险报表打印/个人信息.xlsx",
                             "社会保险报表打印/个人信息报表.xlsx", "tas-errors.log", "DB.sqlite"}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(d.filePath(QString::fromUtf8(made))).constData(), &st), 0) << made;
        // 077 covers the group and other bits: for a mode of 0700 it leaves 0, while 0644 would
        // leave 044 and fail.
        EXPECT_EQ(st.st_mode & 077, 0u) << made;
    }
    setProgramFolder(QString());
}
