#pragma once
// The change cancellation: what the month recorded for one employee, and its undoing.
#include "monthly/cancellation.h"
#include "ui/windows.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class bg_dele : public TasDialog
{
    Q_OBJECT
public:
    bg_dele();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void Command1_Click();
    void forgetPerson();

    QLineEdit *Textdwbm = nullptr, *Textdwmc = nullptr;
    QLineEdit *Text[5] = {}; // Text1 .. Text4
    QLabel *l1 = nullptr, *l2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

    QString m_period;
    std::optional<std::pair<QString, QString>> m_person; // staff number and unit looked up
};

} // namespace tas
