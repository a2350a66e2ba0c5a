// The user maintenance window, driven offscreen: the password change after the old
// password, the limit on wrong old passwords, and the administrator's adding of users.
#include "recorders.h"
#include "users_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace tas::test {
namespace {

// Drives the USER window offscreen against a users file of four rows: SYSTEM, two rows named bob
// with different passwords, and " eve " with blanks. open sets the logged-in name and loads the
// window. pick, enter and doubleClickFrame stand in for a user's actions, and MessageRecorder
// collects each message box for the checks. Results are read back through loadUsers or by
// comparing the file's raw bytes before and after. Blanks in typed names and passwords are trimmed
// throughout. The tests cover who may add users, changing the password of every row sharing a
// name, the limit of three wrong old passwords, and a users database that cannot be opened.
const QString kTitle = QStringLiteral("提示 ");
const QString kWrongOld = QStringLiteral("      密码不正确!               ");
const QString kNoRight = QStringLiteral("  没有添加新用户的权限，请用 system 用户登录！               ");

class UserWindowTest : public UsersFolder
{
protected:
    void SetUp() override
    {
        UsersFolder::SetUp();
        destroyAllWindows();
        // Row indexes 0 to 3 follow this order and are what pick and verify use. The duplicate bob
        // and the blank-padded eve are there on purpose for the later tests.
        makeUsers({{"SYSTEM", "a"}, {"bob", "b"}, {"bob", "b2"}, {" eve ", "e"}});
    }
    void TearDown() override
    {
        // Removes the windows this test opened so none carries into the next test.
        destroyAllWindows();
        UsersFolder::TearDown();
    }
    TasDialog *open(const QString &user)
    {
        // Set before load, because whether the add boxes are enabled depends on this name.
        g_user = user;
        m_w = windowInstance(QStringLiteral("USER"));
        m_w->load();
        m_w->show();
        return m_w;
    }
    QLineEdit *box(const char *name) { return m_w->findChild<QLineEdit *>(QLatin1String(name)); }
    void pick(int index)
    {
        auto *c = m_w->findChild<QComboBox *>(QStringLiteral("COMBO1"));
        c->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt reserves for user interaction,
        // so the test emits it to reach the window's handler.
        emit c->activated(index);
    }
    void enter(const char *name, const QString &text)
    {
        box(name)->setText(text);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    void doubleClickFrame()
    {
        auto *frame = m_w->findChild<QGroupBox *>(QStringLiteral("Frame1"));
        QTest::mouseDClick(frame, Qt::LeftButton);
    }
    QByteArray fileBytes()
    {
        QFile f(usersPath());
        f.open(QIODevice::ReadOnly);
        // The raw bytes let a test prove that a refused action left the users file unchanged.
        return f.readAll();
    }

    MessageRecorder m_messages;
    TasDialog *m_w = nullptr;
};

TEST_F(UserWindowTest, AddingIsOpenOnlyToTheAdministrator)
{
    open(QStringLiteral("bob"));
    EXPECT_EQ(m_w->windowTitle(), QStringLiteral("用户修改及添加"));
    for (const char *name : {"Text2", "Text3", "Text4", "Text5", "Text6"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    doubleClickFrame();
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.last().text, kNoRight);
    EXPECT_EQ(m_messages.last().title, kTitle);
    // A double click on one of the greyed boxes reaches the frame too.
    QTest::mouseDClick(box("Text5"), Qt::LeftButton);
    EXPECT_EQ(m_messages.messages().size(), 2);

    // The window itself refuses, not only its greyed boxes.
    const QByteArray before = fileBytes();
    // Enabling the boxes by hand shows the window checks the user again on Return instead of
    // relying on the greyed state.
    for (const char *name : {"Text4", "Text5", "Text6"})
        box(name)->setEnabled(true);
    box("Text4")->setText("mallory");
    box("Text5")->setText("m");
    enter("Text6", "m");
    EXPECT_EQ(m_messages.last().text, kNoRight);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(m_w->isVisible());

    m_messages.clear();
    // The logged-in name is given with blanks and still counts as the administrator.
    open(QStringLiteral(" SYSTEM "));
    for (const char *name : {"Text4", "Text5", "Text6"})
        EXPECT_TRUE(box(name)->isEnabled()) << name;
    doubleClickFrame();
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(UserWindowTest, PasswordChangeAfterTheOldPasswordSetsEveryRowOfTheName)
{
    open(QStringLiteral("eve"));
    QStringList names;
    auto *c = m_w->findChild<QComboBox *>(QStringLiteral("COMBO1"));
    for (int i = 0; i < c->count(); ++i)
        names << c->itemText(i);
    // The combo lists stored names as they are, with the duplicate and the blanks.
    EXPECT_EQ(names, QStringList({"SYSTEM", "bob", "bob", " eve "}));
    EXPECT_EQ(m_w->focusWidget(), c);

    pick(2);
    // The old password is accepted despite its blanks, since " b2 " matches row 2 after trimming.
    enter("Text1", " b2 ");
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_TRUE(box("Text2")->isEnabled());
    EXPECT_TRUE(box("Text3")->isEnabled());
    EXPECT_EQ(m_w->focusWidget(), box("Text2"));
    enter("Text2", " new ");
    box("Text3")->setText("new  ");
    // " new " and "new  " match once trimmed.
    QTest::keyClick(box("Text3"), Qt::Key_Return);

    const QString changed = QStringLiteral("用户 bob 的口令已修改。");
    // One notice per row named bob (rows 1 and 2), then the success message. Row 1 also changes,
    // although only row 2's old password was given.
    EXPECT_EQ(m_messages.texts(), QStringList({changed, changed, QStringLiteral(" 口令修改成功！")}));
    for (const Message &m : m_messages.messages()) {
        EXPECT_EQ(m.title, kTitle);
        EXPECT_EQ(m.icon, MsgIcon::Question);
        EXPECT_FALSE(m.text.contains(QStringLiteral("new")));
    }
    EXPECT_FALSE(m_w->isVisible());
    shell::users::UserList list = shell::users::loadUsers(folder());
    EXPECT_TRUE(list.verify(1, "new"));
    EXPECT_TRUE(list.verify(2, "new"));
    EXPECT_TRUE(list.verify(0, "a"));
    // The logged-in name is left as it was.
    EXPECT_EQ(g_user, QStringLiteral("eve"));
}

TEST_F(UserWindowTest, NewPasswordsThatDifferOrAnUnverifiedTargetSaveNothing)
{
    open(QStringLiteral("SYSTEM"));
    const QByteArray before = fileBytes();
    const QString differ = QStringLiteral("二次输入的新密码不一致，请重新输入！");

    pick(1);
    enter("Text1", "b");
    box("Text2")->setText("x");
    enter("Text3", "y");
    EXPECT_EQ(m_messages.last().text, differ);
    EXPECT_TRUE(m_w->isVisible());

    // Picking another name ends the verification.
    pick(0);
    EXPECT_FALSE(box("Text2")->isEnabled());
    EXPECT_FALSE(box("Text3")->isEnabled());
    box("Text2")->setText("z");
    enter("Text3", "z");
    // Return on the disabled confirm box still shows a message with the same text, and the file
    // stays byte for byte the same.
    EXPECT_EQ(m_messages.last().text, differ);
    EXPECT_EQ(m_messages.messages().size(), 2);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(UserWindowTest, ThirdWrongOldPasswordClosesTheWindow)
{
    open(QStringLiteral("bob"));
    // Return with no name picked counts as the first wrong old password.
    enter("Text1", "b");    // nothing picked
    pick(0);
    // Passwords are compared case-sensitively: row 0's password is "a".
    enter("Text1", "A");
    EXPECT_TRUE(m_w->isVisible());
    pick(1);
    // "b2" belongs to row 2, not row 1, so this is the third wrong attempt and the window closes.
    enter("Text1", "b2");
    EXPECT_EQ(m_messages.texts(), QStringList(3, kWrongOld));
    EXPECT_EQ(m_messages.last().title, kTitle);
    EXPECT_FALSE(m_w->isVisible());
    EXPECT_FALSE(box("Text2")->isEnabled());

    // Opened again, the count starts afresh.
    m_messages.clear();
    open(QStringLiteral("bob"));
    pick(1);
    enter("Text1", "x");
    enter("Text1", "y");
    enter("Text1", "b");
    // Two wrong attempts stay under the limit, and the third, correct one unlocks the new-password
    // boxes.
    EXPECT_EQ(m_messages.messages().size(), 2);
    EXPECT_TRUE(box("Text2")->isEnabled());
    EXPECT_TRUE(m_w->isVisible());
}

TEST_F(UserWindowTest, PasswordMayBecomeEmpty)
{
    open(QStringLiteral("bob"));
    pick(0);
    enter("Text1", "a");
    box("Text2")->setText("");
    // An empty box and one of blanks match after trimming, so the stored password becomes empty.
    enter("Text3", "   ");
    EXPECT_EQ(m_messages.last().text, QStringLiteral(" 口令修改成功！"));
    EXPECT_TRUE(shell::users::loadUsers(folder()).verify(0, ""));
}

TEST_F(UserWindowTest, ChangeThatFindsNoRowIsNotReportedAsSuccess)
{
    // The stored name carries blanks; the target is the trimmed name, which no row has.
    open(QStringLiteral("bob"));
    pick(3);
    enter("Text1", "e");
    box("Text2")->setText("f");
    enter("Text3", "f");
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_FALSE(m_messages.last().text.contains(QStringLiteral("成功")));
    EXPECT_TRUE(m_messages.last().text.contains(QStringLiteral("eve")));
    EXPECT_EQ(m_messages.last().title, kTitle);
    EXPECT_TRUE(m_w->isVisible());
    EXPECT_TRUE(shell::users::loadUsers(folder()).verify(3, "e"));
}

TEST_F(UserWindowTest, AdministratorAddsAUserWithTrimmedNameAndPassword)
{
    open(QStringLiteral("SYSTEM"));
    box("Text4")->setText("  newbie ");
    // The first password " p1 " is trimmed to p1, so only the mismatched "q" below is refused.
    enter("Text5", " p1 ");
    box("Text6")->setText("q");
    QTest::keyClick(box("Text6"), Qt::Key_Return);
    EXPECT_EQ(m_messages.last().text, QStringLiteral("二次密码输入不一致，请重新输入！"));
    EXPECT_EQ(shell::users::loadUsers(folder()).names().size(), 4);

    enter("Text6", "p1");
    EXPECT_EQ(m_messages.texts().mid(1),
              QStringList({QStringLiteral("已添加用户 newbie。"), QStringLiteral(" 用户添加已成功！")}));
    EXPECT_EQ(m_messages.last().title, kTitle);
    EXPECT_FALSE(m_w->isVisible());
    shell::users::UserList list = shell::users::loadUsers(folder());
    // The new user is appended as row 4 with its trimmed name.
    EXPECT_EQ(list.names(), QStringList({"SYSTEM", "bob", "bob", " eve ", "newbie"}));
    EXPECT_TRUE(list.verify(4, "p1"));
}

// A user name longer than a line is refused with a short message, and nothing is added;
// twenty characters, with blanks around them, are a name.
TEST_F(UserWindowTest, AUserNameOfMoreThanTwentyCharactersIsRefused)
{
    open(QStringLiteral("SYSTEM"));
    // Both a very long name and one just over the limit give exactly one message and add nothing.
    for (const QString &name : {QString(10000, QChar(u'长')), QString(21, QChar(u'a'))}) {
        m_messages.clear();
        box("Text4")->setText(name);
        enter("Text5", "p1");
        enter("Text6", "p1");
        EXPECT_EQ(m_messages.texts(), QStringList({QStringLiteral("用户名不能超过20个字符，用户未添加！")}));
        EXPECT_EQ(shell::users::loadUsers(folder()).names().size(), 4);
        EXPECT_TRUE(m_w->isVisible());
    }
    const QString twenty = QString(20, QChar(u'名'));
    box("Text4")->setText(QStringLiteral(" ") + twenty + QStringLiteral(" "));
    enter("Text5", "p1");
    enter("Text6", "p1");
    // The surrounding blanks are trimmed before the length check, so twenty characters pass.
    EXPECT_EQ(shell::users::loadUsers(folder()).names().last(), twenty);
}

TEST_F(UserWindowTest, UnusableUsersDatabaseIsReportedAndTheWindowCloses)
{
    // Setting the password variable to a wrong value leaves the users database unopenable.
    qputenv(shell::users::kPasswordVariable, "not the installation's");
    open(QStringLiteral("SYSTEM"));
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.last().icon, MsgIcon::Exclamation);
    // Closing is awaited with QTRY_VERIFY, which processes events until the condition holds or
    // times out.
    QTRY_VERIFY(!m_w->isVisible());
}

} // namespace
} // namespace tas::test
