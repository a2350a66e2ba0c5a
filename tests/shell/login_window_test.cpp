// The login windows, driven offscreen: the user list, the password check, three
// tries, the single-instance test and which main menu a right password opens.
#include "recorders.h"
#include "users_fixture.h"

#include "shell/windows/input_net.h"
#include "shell/windows/input_sin.h"
#include "shell/windows/login_window.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

namespace tas::test {
namespace {

// Each test starts with no windows, records the main menu that a login asks for instead of opening
// it, and ends with the instance lock released.
class LoginTest : public UsersFolder
{
protected:
    void SetUp() override
    {
        UsersFolder::SetUp();
        // Destroying the windows here means windowInstance in login() starts from a fresh window,
        // not one left by an earlier test.
        destroyAllWindows();
        // The main menu is only recorded here, not loaded.
        setWindowHandler([this](TasDialog *w) {
            m_menus << w->formName();
            return 0;
        });
    }
    void TearDown() override
    {
        setWindowHandler({});
        destroyAllWindows();
        releaseInstanceLock();
        UsersFolder::TearDown();
    }

    // The spy is attached before load(), so a programEnds emitted during load (second copy, lock
    // failure, unusable users database) is counted. Only a window whose outcome is still Open is
    // shown.
    LoginWindow *login(const char *form)
    {
        auto *w = qobject_cast<LoginWindow *>(windowInstance(QLatin1String(form)));
        // A new spy for each call, so m_ends counts only the most recent login.
        m_ends = std::make_unique<QSignalSpy>(w, &LoginWindow::programEnds);
        w->load();
        if (w->outcome() == LoginWindow::Outcome::Open)
            w->show();
        return w;
    }
    static QComboBox *list(QWidget *w) { return w->findChild<QComboBox *>(QStringLiteral("COMBO1")); }
    static QLineEdit *password(QWidget *w) { return w->findChild<QLineEdit *>(QStringLiteral("Text1")); }
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act like
    // a user's choice.
    static void pick(QWidget *w, int index)
    {
        list(w)->setCurrentIndex(index);
        emit list(w)->activated(index);
    }
    // Return in the password field submits the password.
    static void typePassword(QWidget *w, const QString &text)
    {
        password(w)->setText(text);
        QTest::keyClick(password(w), Qt::Key_Return);
    }

    MessageRecorder m_messages;
    QStringList m_menus;
    std::unique_ptr<QSignalSpy> m_ends;
};

TEST_F(LoginTest, ListsEveryNameInStoredOrderWithNothingPicked)
{
    // The two "bob" entries with different passwords check that the list keeps duplicates and the
    // stored order.
    makeUsers({{"SYSTEM", "a"}, {"bob", "b1"}, {"bob", "b2"}, {"张三", ""}});
    for (const char *form : {"input_sin", "input_net"}) {
        LoginWindow *w = login(form);
        ASSERT_EQ(w->outcome(), LoginWindow::Outcome::Open) << form;
        EXPECT_EQ(w->windowTitle(), QStringLiteral(TAS_PROGRAM_TITLE "登录"));
        QStringList names;
        for (int i = 0; i < list(w)->count(); ++i)
            names << list(w)->itemText(i);
        EXPECT_EQ(names, QStringList({"SYSTEM", "bob", "bob", "张三"})) << form;
        EXPECT_EQ(list(w)->currentIndex(), -1);
        EXPECT_EQ(w->focusWidget(), list(w)) << form;
        EXPECT_FALSE(list(w)->isEditable());
        EXPECT_EQ(password(w)->echoMode(), QLineEdit::Password);
        // Hiding the window and releasing the lock lets the second form load as a first copy.
        w->hide();
        releaseInstanceLock();
    }
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(LoginTest, PasswordIsCheckedTrimmedWithCaseAgainstThePickedEntry)
{
    makeUsers({{"SYSTEM", "Adm"}, {"bob", "b1"}, {"bob", "b2"}, {"carol", ""}});
    struct Case { int pick; const char *typed; bool right; };
    // Each case is a list index, the typed text and whether it is right. Surrounding spaces are
    // trimmed ("  Adm  " is right), letter case counts ("adm" is wrong), and each "bob" entry has
    // its own password. carol's empty password accepts blank or spaces-only input.
    const Case cases[] = {
        {0, "Adm", true}, {0, "  Adm  ", true}, {0, "adm", false}, {0, "ADM", false},
        {1, "b1", true}, {1, "b2", false}, {2, "b2", true}, {2, "b1", false},
        {3, "", true}, {3, "    ", true}, {3, "x", false},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh window and cleared recorders, so failed tries never add up across
        // cases toward the three-try limit.
        destroyAllWindows();
        releaseInstanceLock();
        m_messages.clear();
        m_menus.clear();
        LoginWindow *w = login("input_sin");
        pick(w, c.pick);
        typePassword(w, QString::fromUtf8(c.typed));
        const std::string label = std::to_string(c.pick) + " '" + c.typed + "'";
        if (c.right) {
            EXPECT_TRUE(m_messages.messages().isEmpty()) << label;
            EXPECT_EQ(w->outcome(), LoginWindow::Outcome::LoggedIn) << label;
            EXPECT_FALSE(w->isVisible()) << label;
            EXPECT_EQ(m_menus, QStringList({"caista"})) << label;
            EXPECT_EQ(m_ends->count(), 1) << label;
        } else {
            ASSERT_EQ(m_messages.messages().size(), 1) << label;
            EXPECT_EQ(m_messages.last().text, QStringLiteral("密码不正确，请重新输入！"));
            EXPECT_EQ(m_messages.last().title, QStringLiteral("密码提示"));
            EXPECT_EQ(m_messages.last().icon, MsgIcon::Question);
            EXPECT_EQ(w->outcome(), LoginWindow::Outcome::Open) << label;
            EXPECT_TRUE(w->isVisible()) << label;
            // A wrong password stays in the field rather than being cleared.
            EXPECT_EQ(password(w)->text(), QString::fromUtf8(c.typed)) << label;
            EXPECT_TRUE(m_menus.isEmpty()) << label;
            EXPECT_EQ(m_ends->count(), 0) << label;
        }
    }
}

TEST_F(LoginTest, ThirdWrongPasswordOverAnyNamesEndsTheLogin)
{
    makeUsers({{"SYSTEM", "a"}, {"bob", "b"}});
    LoginWindow *w = login("input_sin");
    // Try 1 fails with no name picked. Try 2 is SYSTEM with bob's password. Picking bob does not
    // reset the count, and try 3 uses SYSTEM's password, which ends the login.
    typePassword(w, "");          // nothing picked yet: no password is right
    pick(w, 0);
    typePassword(w, "b");
    pick(w, 1);
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::Open);
    typePassword(w, "a");
    EXPECT_EQ(m_messages.texts(), QStringList(3, QStringLiteral("密码不正确，请重新输入！")));
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::TooManyFailures);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m_ends->count(), 1);
    EXPECT_TRUE(m_menus.isEmpty());

    // Two wrong ones leave the third try.
    destroyAllWindows();
    m_messages.clear();
    w = login("input_net");
    // After two wrong tries the third try can still succeed, so the limit is three failures, not
    // three attempts.
    pick(w, 1);
    typePassword(w, "x");
    typePassword(w, "y");
    typePassword(w, "b");
    EXPECT_EQ(m_messages.messages().size(), 2);
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::LoggedIn);
}

TEST_F(LoginTest, LocalLoginNamesTheUserAtPickNetworkLoginAfterTheRightPassword)
{
    // The stored name has surrounding spaces; g_user gets it trimmed.
    makeUsers({{"SYSTEM", "a"}, {" dora ", "d"}});
    LoginWindow *w = login("input_sin");
    // In the local login, picking a name sets g_user before any password is typed.
    pick(w, 1);
    EXPECT_EQ(g_user, QStringLiteral("dora"));
    pick(w, 0);
    EXPECT_EQ(g_user, QStringLiteral("SYSTEM"));
    typePassword(w, "a");
    EXPECT_TRUE(isAdministrator());
    EXPECT_EQ(m_menus, QStringList({"caista"}));

    // Any menu selector other than "b" opens the other main menu.
    destroyAllWindows();
    releaseInstanceLock();
    // The local login opens caidan when g_menu is "a".
    g_menu = QStringLiteral("a");
    m_menus.clear();
    w = login("input_sin");
    pick(w, 1);
    typePassword(w, "d");
    EXPECT_EQ(m_menus, QStringList({"caidan"}));

    destroyAllWindows();
    releaseInstanceLock();
    // g_user is cleared first so the checks below can show that the network login sets it only
    // after a right password.
    g_user.clear();
    g_menu = QStringLiteral("b");
    m_menus.clear();
    w = login("input_net");
    pick(w, 0);
    EXPECT_TRUE(g_user.isEmpty());
    typePassword(w, "wrong");
    EXPECT_TRUE(g_user.isEmpty());
    // The leading space is trimmed, so " a" matches SYSTEM's password.
    typePassword(w, " a");
    EXPECT_EQ(g_user, QStringLiteral("SYSTEM"));
    EXPECT_TRUE(isAdministrator());
    EXPECT_EQ(m_menus, QStringList({"caidan"}));
}

TEST_F(LoginTest, KeysInTheListGetTheNoticeAndStillSelect)
{
    makeUsers({{"SYSTEM", "a"}, {"bob", "b"}});
    LoginWindow *w = login("input_sin");
    // A typed letter shows the notice, but the list's keyboard search still selects "bob" and sets
    // g_user.
    QTest::keyClick(list(w), Qt::Key_B);
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.last().text, QStringLiteral("请在下拉列表中选择用户！"));
    EXPECT_EQ(m_messages.last().title, QStringLiteral("使用提示"));
    EXPECT_EQ(m_messages.last().icon, MsgIcon::Question);
    EXPECT_EQ(list(w)->currentText(), QStringLiteral("bob"));
    EXPECT_EQ(g_user, QStringLiteral("bob"));

    // Return in the list also shows the notice and does not submit a login.
    QTest::keyClick(list(w), Qt::Key_Return);
    EXPECT_EQ(m_messages.texts(), QStringList(2, QStringLiteral("请在下拉列表中选择用户！")));
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::Open);
    EXPECT_TRUE(m_menus.isEmpty());

    // Tab moves on and Esc closes, neither with the notice: they type no character.
    QTest::keyClick(list(w), Qt::Key_Tab);
    QTest::keyClick(list(w), Qt::Key_Escape);
    EXPECT_EQ(m_messages.messages().size(), 2);
}

TEST_F(LoginTest, LeavingTheListWithoutANameBringsTheFocusBack)
{
    makeUsers({{"SYSTEM", "a"}});
    LoginWindow *w = login("input_sin");
    // Focus-change events that the window reacts to are only delivered when the window is active.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    list(w)->setFocus();
    QCoreApplication::processEvents();
    // Tab focus out of the list with nothing picked triggers the notice. QTRY waits for it, and
    // the focus returns to the list.
    password(w)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.last().text, QStringLiteral("必须选择用户名！"));
    EXPECT_EQ(m_messages.last().title, QStringLiteral("使用提示"));
    QTRY_VERIFY(list(w)->hasFocus());

    pick(w, 0);
    password(w)->setFocus(Qt::TabFocusReason);
    // Gives any queued notice 20 ms to appear; none should once a name is picked.
    QTest::qWait(20);
    EXPECT_EQ(m_messages.messages().size(), 1);
    EXPECT_TRUE(password(w)->hasFocus());
}

TEST_F(LoginTest, ALockFileThatCannotBeMadeIsNotASecondCopy)
{
    struct Case {
        const char *name;
        QString folder;
        QString said;
    };
    // Two folders where the lock file cannot be made: one that does not exist, and one whose owner
    // can read and enter it but not write to it.
    const QString missing = QDir(folder()).filePath(QStringLiteral("不存在"));
    const QString readOnly = QDir(folder()).filePath(QStringLiteral("只读"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const Case cases[] = {
        {"no such folder", missing, QStringLiteral("不存在")},
        {"folder not writable", readOnly, QStringLiteral("权限")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder == readOnly && geteuid() == 0)
            continue; // the superuser writes into any folder
        // The instance lock file is made in the program folder, so each case points that folder at
        // an unusable one.
        setProgramFolder(c.folder);
        destroyAllWindows();
        m_messages.clear();
        LoginWindow *w = login("input_sin");
        ASSERT_EQ(m_messages.messages().size(), 1);
        const QString text = m_messages.last().text;
        EXPECT_FALSE(text.contains(QStringLiteral("程序已运行"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("无法建立锁文件"))) << text.toStdString();
        // The message names the folder in the platform's separators and includes a word that tells
        // the two causes apart.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(c.folder))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_EQ(w->outcome(), LoginWindow::Outcome::LockFailed);
    }
    // Restores write permission so the temporary folder can be removed, then points the program
    // folder back.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setProgramFolder(folder());
}

TEST_F(LoginTest, SecondCopyIsWarnedAndEndsBeforeTheUsersDatabase)
{
    // No users database at all: the second copy must not get as far as reading it.
    QLockFile other(QDir(folder()).filePath(QString::fromLatin1(kInstanceLockFile)));
    ASSERT_TRUE(other.tryLock(0));
    for (const char *form : {"input_sin", "input_net"}) {
        destroyAllWindows();
        m_messages.clear();
        LoginWindow *w = login(form);
        ASSERT_EQ(m_messages.messages().size(), 1) << form;
        EXPECT_EQ(m_messages.last().text, QStringLiteral(TAS_PROGRAM_TITLE " has already run!程序已运行！"));
        EXPECT_EQ(m_messages.last().title, QStringLiteral("警告"));
        EXPECT_EQ(m_messages.last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(w->outcome(), LoginWindow::Outcome::AlreadyRunning);
        EXPECT_EQ(m_ends->count(), 1);
        EXPECT_FALSE(w->isVisible());
    }
    // No lock file exists beside the users database path, which the test takes to mean the second
    // copy never reached it.
    EXPECT_FALSE(QFileInfo::exists(usersPath() + QStringLiteral(".lock")));

    // Once the other copy has ended, the login runs.
    other.unlock();
    makeUsers({{"SYSTEM", "a"}});
    destroyAllWindows();
    m_messages.clear();
    EXPECT_EQ(login("input_sin")->outcome(), LoginWindow::Outcome::Open);
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(LoginTest, UnusableUsersDatabaseIsReportedAndEndsTheLogin)
{
    // Missing, then opened with the wrong installation password.
    LoginWindow *w = login("input_sin");
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::UsersDatabaseFailed);
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("tas-setup"))) << m_messages.last().text.toStdString();

    makeUsers({{"SYSTEM", "a"}});
    // The users database now exists, but the password it is opened with comes from this
    // environment variable, set here to a wrong value.
    qputenv(shell::users::kPasswordVariable, "not the installation's");
    destroyAllWindows();
    m_messages.clear();
    w = login("input_net");
    EXPECT_EQ(w->outcome(), LoginWindow::Outcome::UsersDatabaseFailed);
    EXPECT_EQ(m_messages.last().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("wrong installation password")));
    // The failed login ends the program once.
    EXPECT_EQ(m_ends->count(), 1);
}

} // namespace
} // namespace tas::test
