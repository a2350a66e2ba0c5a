#pragma once
// User maintenance: changes a user's password once his old password has been typed,
// and lets the administrator add users.
#include "shell/users.h"
#include "ui/windows.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tas {

class USER : public TasDialog
{
    Q_OBJECT
public:
    USER();

protected:
    void resetForm() override;
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void COMBO1_Click(int index);
    void Text1_KeyPress();
    void Text3_KeyPress();
    void Text6_KeyPress();
    void Frame1_DblClick();
    void setNewPasswordEnabled(bool on);

    QLabel *Label1 = nullptr;
    QComboBox *COMBO1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Text3 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *Text5 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Text6 = nullptr;

    shell::users::UserList m_users;
    QString m_target;       // the picked name, trimmed
    int m_picked = -1;      // its index in the list
    bool m_verified = false; // the target's old password was typed correctly
    int m_failures = 0;     // wrong old passwords since the window was opened
};

} // namespace tas
