#pragma once
// Unit window: looks a unit up by its code, edits it or adds it, and opens the unit
// query.
#include "ui/key_lookup.h"
#include "ui/windows.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DWGL : public TasDialog
{
    Q_OBJECT
public:
    DWGL();
    // "YES" while a new unit is entered, otherwise "NO".
    QString addNew() const;

protected:
    void resetForm() override;

private:
    void Textdwbm_KeyPress();
    void Textdwbm_LostFocus();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    QList<QLineEdit *> allBoxes() const;

    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *lxr = nullptr;
    QLineEdit *lxdh = nullptr;
    QLineEdit *lxdz = nullptr;
    QLineEdit *yzbm = nullptr;
    QLineEdit *jfrs = nullptr;
    QLineEdit *bz = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;

    // The code the last look-up settled on, and whether it adds or edits. A save
    // writes only to it, and only while the code box still shows it.
    std::unique_ptr<KeyLookup> m_lookup;
};

} // namespace tas
