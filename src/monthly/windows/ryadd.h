#pragma once
// The new-person entry: the data of a person a change type brings into a unit, his
// monthly amounts from the bases typed, and the save of his employee row with his
// change record. Opened by the change entry with the hand-over values.
#include "monthly/new_person.h"
#include "ui/windows.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class ryadd : public TasDialog
{
    Q_OBJECT
public:
    ryadd();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void computeBase();
    void Text1_5_KeyPress();
    void T_pjgz_gjj_KeyPress();
    void Command1_Click();
    void withdraw();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLineEdit *Text1[9] = {};
    QLabel *Label1[9] = {};
    QLineEdit *T_pjgz_gjj = nullptr;
    QLineEdit *t_dwgjj = nullptr;
    QLineEdit *t_grgjj = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    std::optional<monthly::PersonRates> m_rates; // none when a parameter is unusable
    QString ylgrjz;          // the computed account part of the pension amount
    bool m_baseComputed = false;
};

} // namespace tas
