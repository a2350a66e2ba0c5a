/*
 * Dialog for changing a user's password and, for the administrator, adding users. Form_Load reads
 * the list into m_users and the combo; picking a name drops any earlier verification; Enter in
 * Text1 checks the old password against the picked entry's stored hash and only then enables the
 * new-password boxes; Enter in Text3 writes the new password through changePassword. The frame's
 * boxes are enabled only for the administrator, and Enter in Text6 adds a user. Each write opens
 * the users database for that call only, and a successful change or addition closes the window.
 */
#include "shell/windows/USER.h"

#include "core/files.h"
#include "core/globals.h"
#include "ui/form_controls.h"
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

using namespace controls;

namespace {

const QString kTitle = QStringLiteral("提示 ");

} // namespace

USER::USER() : TasDialog(QStringLiteral("USER"))
{
    setWindowTitle(QStringLiteral("用户修改及添加"));
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("用户名"));
    COMBO1 = new QComboBox(this);
    COMBO1->setObjectName(QStringLiteral("COMBO1"));
    auto *left = new QGridLayout;
    left->addWidget(Label1, 0, 0);
    left->addWidget(COMBO1, 0, 1);
    addFields(left, this,
              {{.box = &Text1, .name = "Text1", .caption = "原密码", .labelName = "Label2", .password = true, .label = &Label2},
               {.box = &Text2, .name = "Text2", .caption = "新密码", .labelName = "Label3", .password = true, .label = &Label3},
               {.box = &Text3, .name = "Text3", .caption = "新密码确认", .labelName = "Label4", .password = true,
                .label = &Label4}},
              {.row = 1});

    Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("系统管理员（添加用户）"));
    Frame1->setToolTip(QStringLiteral("添加新用户，必须以系统管理员身份登录（SYSTEM用户）"));
    addFields(new QGridLayout(Frame1), Frame1,
              {{.box = &Text4, .name = "Text4", .caption = "新用户名", .labelName = "Label6", .label = &Label6},
               {.box = &Text5, .name = "Text5", .caption = "新用户口令", .labelName = "Label7", .password = true,
                .label = &Label7},
               {.box = &Text6, .name = "Text6", .caption = "口令再确认", .labelName = "Label8", .password = true,
                .label = &Label8}});

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(Frame1);

    connect(COMBO1, &QComboBox::activated, this, guardedSlot(this, &USER::COMBO1_Click));
    onEnter(Text1, [this] { Text1_KeyPress(); });
    enterMovesTo(Text2, Text3);
    onEnter(Text3, [this] { Text3_KeyPress(); });
    // Enter in the new user's name does nothing.
    onEnter(Text4, [] {});
    enterMovesTo(Text5, Text6);
    onEnter(Text6, [this] { Text6_KeyPress(); });
    // A group box has no double-click signal, so the filter turns Frame1's double-clicks into
    // Frame1_DblClick.
    Frame1->installEventFilter(this);
}

// The new-password boxes start disabled and are enabled only after the old password has been
// verified.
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
    // State is reset at every load, so the failure count starts from zero each time the window
    // opens.
    m_verified = false;
    m_failures = 0;
    m_target.clear();
    m_picked = -1;
    try {
        m_users = shell::users::loadUsers(programFolder());
    } catch (const shell::users::UsersError &e) {
        m_users = shell::users::UserList();
        warning(this, e.message(), QStringLiteral("用户数据库"));
        // The window cannot work without the users database: it closes as soon as it
        // is on screen.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    COMBO1->addItems(m_users.names());
    // With nothing selected, m_picked stays -1, so verify fails until a name has been picked.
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
    // changePassword matches names exactly, so the trimmed combo text must equal the stored name.
    m_target = COMBO1->itemText(index).trimmed();
    // Picking any name, even the same one again, requires the old password to be verified again.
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
    // m_verified is checked here as well, so changePassword is never called before verification.
    // The raw Text3 text is passed on, and changePassword hashes it trimmed.
    if (!m_verified || Text2->text().trimmed() != Text3->text().trimmed()) {
        notice(this, QStringLiteral("二次输入的新密码不一致，请重新输入！"), kTitle);
        return;
    }
    int changed = 0;
    try {
        changed = shell::users::changePassword(programFolder(), m_target, Text3->text());
    } catch (const shell::users::UsersError &e) {
        warning(this, e.message(), QStringLiteral("用户数据库"));
        return;
    }
    if (changed == 0) {
        notice(this, QStringLiteral("用户库中没有用户 %1，口令未修改！").arg(m_target), kTitle);
        return;
    }
    // One notice per changed row, then the final confirmation.
    for (int i = 0; i < changed; ++i)
        notice(this, QStringLiteral("用户 %1 的口令已修改。").arg(m_target), kTitle);
    notice(this, QStringLiteral(" 口令修改成功！"), kTitle);
    reject();
}

void USER::Text6_KeyPress()
{
    // Only the administrator adds users, whatever state the boxes are in.
    if (!isAdministrator()) {
        // Reuses the refusal notice of the frame's double-click.
        Frame1_DblClick();
        return;
    }
    if (Text5->text().trimmed() != Text6->text().trimmed()) {
        notice(this, QStringLiteral("二次密码输入不一致，请重新输入！"), kTitle);
        return;
    }
    const QString name = Text4->text().trimmed();
    try {
        // g_user is passed so addUser checks the administrator again; its length and database
        // errors arrive as UsersError messages.
        shell::users::addUser(programFolder(), g_user, name, Text5->text());
    } catch (const shell::users::UsersError &e) {
        warning(this, e.message(), QStringLiteral("用户数据库"));
        return;
    }
    notice(this, QStringLiteral("已添加用户 %1。").arg(name), kTitle);
    notice(this, QStringLiteral(" 用户添加已成功！"), kTitle);
    reject();
}

void USER::Frame1_DblClick()
{
    // Shows the notice only when adding is not allowed.
    if (!Text4->isEnabled() || !isAdministrator())
        notice(this, QStringLiteral("  没有添加新用户的权限，请用 system 用户登录！               "), kTitle);
}

bool USER::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonDblClick)
        guarded(this, [this] { Frame1_DblClick(); });
    // The event is passed on, not consumed.
    return TasDialog::eventFilter(watched, event);
}

} // namespace tas
