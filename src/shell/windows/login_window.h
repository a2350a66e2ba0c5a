#pragma once
// The login: the user names of the users database in a selection-only list, a
// password box, three tries. The local and the network login (input_sin, input_net)
// share this window and differ only in when the picked name becomes the current
// user and which main menu a right password opens.
#include "core/instance_lock.h"
#include "shell/users.h"
#include "ui/windows.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tas {

class LoginWindow : public TasDialog
{
    Q_OBJECT
public:
    // How the login ended; Open while it runs.
    enum class Outcome { Open, AlreadyRunning, LockFailed, UsersDatabaseFailed, TooManyFailures, Closed, LoggedIn };
    Outcome outcome() const { return m_outcome; }
    void reject() override;

signals:
    // The login is over and no window of the program is left: the program ends.
    void programEnds();

protected:
    explicit LoginWindow(const QString &formName);
    void resetForm() override;
    void Form_Load() override;

    // The picked entry: the local login makes it the current user at once.
    virtual void pickedName(const QString &name) = 0;
    // The password of the picked entry was right.
    virtual void passwordAccepted(const QString &name) = 0;
    // The main menu a right password opens.
    virtual QString menuForm() const = 0;

private:
    void COMBO1_Click(int index);
    void COMBO1_LostFocus();
    void Text1_KeyPress();
    void end(Outcome outcome);

    QLabel *Label1 = nullptr;
    QComboBox *COMBO1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;

    shell::users::UserList m_users;
    int m_picked = -1;     // index of the picked entry; -1 until a name is picked
    qint16 m_failures = 0; // wrong passwords so far
    Outcome m_outcome = Outcome::Open;
};

} // namespace tas
