#include "shell/windows/login_window.h"

#include "core/files.h"
#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace tas {

LoginWindow::LoginWindow(const QString &formName) : TasDialog(formName)
{
    setWindowTitle(QStringLiteral(TAS_PROGRAM_TITLE "登录"));
    Label1 = controls::label(this, QStringLiteral("Label1"), QStringLiteral("用户名"));
    COMBO1 = new QComboBox(this);
    COMBO1->setObjectName(QStringLiteral("COMBO1"));
    COMBO1->setEditable(false);
    QFont bold = COMBO1->font();
    bold.setBold(true);
    bold.setPointSize(12);
    COMBO1->setFont(bold);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(COMBO1, 0, 1);
    controls::addFields(grid, this,
                        {{.box = &Text1, .name = "Text1", .caption = "密码", .labelName = "Label2", .password = true,
                          .label = &Label2}},
                        {.row = 1});
    grid->setColumnMinimumWidth(1, 200);
    setFixedSize(sizeHint().expandedTo(QSize(320, 120)));

    connect(COMBO1, &QComboBox::activated, this, guardedSlot(this, &LoginWindow::COMBO1_Click));
    // Every character typed in the list gets the notice; the list still selects by
    // it. Tab only moves the focus.
    auto pickFromList = [this] { notice(this, QStringLiteral("请在下拉列表中选择用户！"), QStringLiteral("使用提示")); };
    onCharacter(COMBO1, [pickFromList](const QString &) {
        pickFromList();
        return false;
    });
    onEnter(COMBO1, pickFromList);
    // Only the focus moving to another box of this window counts as leaving the list;
    // a message box or the list's own drop-down does not.
    onFocusLeft(COMBO1, [this] { QTimer::singleShot(0, this, [this] { COMBO1_LostFocus(); }); });
    onEnter(Text1, [this] { Text1_KeyPress(); });
}

void LoginWindow::resetForm()
{
    COMBO1->clear();
    Text1->clear();
}

void LoginWindow::Form_Load()
{
    m_outcome = Outcome::Open;
    m_picked = -1;
    m_failures = 0;
    QString why;
    switch (acquireInstanceLock(programFolder(), &why)) {
    case InstanceLockOutcome::Held:
        break;
    case InstanceLockOutcome::AlreadyRunning:
        warning(this, QStringLiteral(TAS_PROGRAM_TITLE " has already run!程序已运行！"), QStringLiteral("警告"));
        end(Outcome::AlreadyRunning);
        return;
    case InstanceLockOutcome::CannotCreate:
        warning(this, why, QStringLiteral("警告"));
        end(Outcome::LockFailed);
        return;
    }
    try {
        m_users = shell::users::loadUsers(programFolder());
    } catch (const shell::users::UsersError &e) {
        warning(this, e.message(), QStringLiteral("用户数据库"));
        end(Outcome::UsersDatabaseFailed);
        return;
    }
    COMBO1->addItems(m_users.names());
    COMBO1->setCurrentIndex(-1);
    COMBO1->setFocus();
}

void LoginWindow::COMBO1_Click(int index)
{
    m_picked = index;
    pickedName(COMBO1->itemText(index));
}

void LoginWindow::COMBO1_LostFocus()
{
    if (m_outcome != Outcome::Open || !isVisible() || !COMBO1->currentText().isEmpty())
        return;
    notice(this, QStringLiteral("必须选择用户名！"), QStringLiteral("使用提示"));
    COMBO1->setFocus(Qt::OtherFocusReason);
}

void LoginWindow::Text1_KeyPress()
{
    if (m_outcome != Outcome::Open)
        return;
    if (!m_users.verify(m_picked, Text1->text())) {
        notice(this, QStringLiteral("密码不正确，请重新输入！"), QStringLiteral("密码提示"));
        if (++m_failures >= 3)
            end(Outcome::TooManyFailures);
        return;
    }
    passwordAccepted(COMBO1->itemText(m_picked));
    m_outcome = Outcome::LoggedIn;
    // The login closes itself, then the main menu runs modally until it is closed;
    // with that the program ends.
    QDialog::done(QDialog::Accepted);
    showWindow(menuForm());
    emit programEnds();
}

void LoginWindow::end(Outcome outcome)
{
    m_outcome = outcome;
    QDialog::done(QDialog::Rejected);
    emit programEnds();
}

void LoginWindow::reject()
{
    // Closing the login before a right password ends the program.
    if (m_outcome == Outcome::Open)
        end(Outcome::Closed);
    else
        QDialog::reject();
}

} // namespace tas
