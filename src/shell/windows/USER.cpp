#include "shell/windows/USER.h"

#include "core/files.h"
#include "core/globals.h"
#include "ui/messages.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace tas {

namespace {

const QString kTitle = QStringLiteral("提示 ");

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *box(QWidget *parent, const char *name, bool password)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (password) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    return e;
}

} // namespace

USER::USER() : TasDialog(QStringLiteral("USER"))
{
    setWindowTitle(QStringLiteral("用户修改及添加"));
    Label1 = label(this, "Label1", QStringLiteral("用户名"));
    COMBO1 = new QComboBox(this);
    COMBO1->setObjectName(QStringLiteral("COMBO1"));
    Label2 = label(this, "Label2", QStringLiteral("原密码"));
    Text1 = box(this, "Text1", true);
    Label3 = label(this, "Label3", QStringLiteral("新密码"));
    Text2 = box(this, "Text2", true);
    Label4 = label(this, "Label4", QStringLiteral("新密码确认"));
    Text3 = box(this, "Text3", true);

    Frame1 = new QGroupBox(QStringLiteral("系统管理员（添加用户）"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setToolTip(QStringLiteral("添加新用户，必须以系统管理员身份登录（SYSTEM用户）"));
    Label6 = label(Frame1, "Label6", QStringLiteral("新用户名"));
    Text4 = box(Frame1, "Text4", false);
    Label7 = label(Frame1, "Label7", QStringLiteral("新用户口令"));
    Text5 = box(Frame1, "Text5", true);
    Label8 = label(Frame1, "Label8", QStringLiteral("口令再确认"));
    Text6 = box(Frame1, "Text6", true);

    auto *left = new QGridLayout;
    left->addWidget(Label1, 0, 0);
    left->addWidget(COMBO1, 0, 1);
    left->addWidget(Label2, 1, 0);
    left->addWidget(Text1, 1, 1);
    left->addWidget(Label3, 2, 0);
    left->addWidget(Text2, 2, 1);
    left->addWidget(Label4, 3, 0);
    left->addWidget(Text3, 3, 1);
    auto *right = new QGridLayout(Frame1);
    right->addWidget(Label6, 0, 0);
    right->addWidget(Text4, 0, 1);
    right->addWidget(Label7, 1, 0);
    right->addWidget(Text5, 1, 1);
    right->addWidget(Label8, 2, 0);
    right->addWidget(Text6, 2, 1);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(Frame1);

    connect(COMBO1, &QComboBox::activated, this, &USER::COMBO1_Click);
    onEnter(Text1, [this] { Text1_KeyPress(); });
    enterMovesTo(Text2, Text3);
    onEnter(Text3, [this] { Text3_KeyPress(); });
    // Enter in the new user's name does nothing.
    onEnter(Text4, [] {});
    enterMovesTo(Text5, Text6);
    onEnter(Text6, [this] { Text6_KeyPress(); });
    Frame1->installEventFilter(this);
}

void USER::resetForm()
{
    COMBO1->clear();
    for (QLineEdit *e : {Text1, Text2, Text3, Text4, Text5, Text6})
        e->clear();
    setNewPasswordEnabled(false);
}

void USER::Form_Load()
{
    const bool admin = isAdministrator();
    for (QLineEdit *e : {Text4, Text5, Text6})
        e->setEnabled(admin);
    m_verified = false;
    m_failures = 0;
    m_target.clear();
    m_picked = -1;
    try {
        m_users = users::loadUsers(programFolder());
    } catch (const users::UsersError &e) {
        m_users = users::UserList();
        warning(this, e.message(), QStringLiteral("用户数据库"));
        // The window cannot work without the users database: it closes as soon as it
        // is on screen.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    COMBO1->addItems(m_users.names());
    COMBO1->setCurrentIndex(-1);
    COMBO1->setFocus();
}

void USER::setNewPasswordEnabled(bool on)
{
    Text2->setEnabled(on);
    Text3->setEnabled(on);
}

void USER::COMBO1_Click(int index)
{
    m_picked = index;
    m_target = COMBO1->itemText(index).trimmed();
    m_verified = false;
    setNewPasswordEnabled(false);
}

void USER::Text1_KeyPress()
{
    if (!m_users.verify(m_picked, Text1->text())) {
        notice(this, QStringLiteral("      密码不正确!               "), kTitle);
        // As at the login, three wrong passwords close the window: it cannot be
        // used to guess another user's password.
        if (++m_failures >= 3)
            reject();
        return;
    }
    m_verified = true;
    setNewPasswordEnabled(true);
    Text2->setFocus();
}

void USER::Text3_KeyPress()
{
    if (!m_verified || Text2->text().trimmed() != Text3->text().trimmed()) {
        notice(this, QStringLiteral("二次输入的新密码不一致，请重新输入！"), kTitle);
        return;
    }
    int changed = 0;
    try {
        changed = users::changePassword(programFolder(), m_target, Text3->text());
    } catch (const users::UsersError &e) {
        warning(this, e.message(), QStringLiteral("用户数据库"));
        return;
    }
    if (changed == 0) {
        notice(this, QStringLiteral("用户库中没有用户 %1，口令未修改！").arg(m_target), kTitle);
        return;
    }
    for (int i = 0; i < changed; ++i)
        notice(this, QStringLiteral("用户 %1 的口令已修改。").arg(m_target), kTitle);
    notice(this, QStringLiteral(" 口令修改成功！"), kTitle);
    reject();
}

void USER::Text6_KeyPress()
{
    // Only the administrator adds users, whatever state the boxes are in.
    if (!isAdministrator()) {
        Frame1_DblClick();
        return;
    }
    if (Text5->text().trimmed() != Text6->text().trimmed()) {
        notice(this, QStringLiteral("二次密码输入不一致，请重新输入！"), kTitle);
        return;
    }
    const QString name = Text4->text().trimmed();
    try {
        users::addUser(programFolder(), g_user, name, Text5->text());
    } catch (const users::UsersError &e) {
        warning(this, e.message(), QStringLiteral("用户数据库"));
        return;
    }
    notice(this, QStringLiteral("已添加用户 %1。").arg(name), kTitle);
    notice(this, QStringLiteral(" 用户添加已成功！"), kTitle);
    reject();
}

void USER::Frame1_DblClick()
{
    if (!Text4->isEnabled() || !isAdministrator())
        notice(this, QStringLiteral("  没有添加新用户的权限，请用 system 用户登录！               "), kTitle);
}

bool USER::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonDblClick)
        Frame1_DblClick();
    return TasDialog::eventFilter(watched, event);
}

} // namespace tas
