#pragma once
// The employee record window: look up one employee by unit code and staff number,
// correct the personal, service, counter, insurance, department and contact fields
// and save them back to that employee's row.
#include "reference/employees.h"
#include "ui/key_lookup.h"
#include "ui/unit_pair.h"
#include "ui/windows.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tas {

class grb : public TasDialog
{
    Q_OBJECT
public:
    grb();

protected:
    void resetForm() override;

private:
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void checkedMoveOn(QLineEdit *box, reference::EmployeeField field, QWidget *next);
    void Text12_KeyPress();
    void Text16_KeyPress();
    void Command1_Click();
    void Command3_Click();
    void text_disable();
    void text_enable();
    void showPerson(const reference::EmployeeRecord &r);
    reference::EmployeeRecord recordFromBoxes() const;
    // The employee the save writes to; forgotten when a key box changes.
    void forgetPerson();

    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *Text[17] = {}; // Text1 .. Text16 at their numbers
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QCheckBox *Check3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

    std::unique_ptr<UnitCodePair> m_unit;
    // The unit code and staff number the last look-up settled on; m_person is the
    // employee found then, whom a save writes to.
    std::unique_ptr<KeyLookup> m_lookup;
    reference::EmployeeRecord m_person;
};

} // namespace tas
