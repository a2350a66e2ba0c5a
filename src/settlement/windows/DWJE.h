#pragma once
// The units' prepaid accounts: the month's deposit and other one-off outlay of one
// unit, the current and the archived accounts in a grid, and their export.
#include "ui/windows.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;
class KeyLookup;
class UnitCodePair;

class DWJE : public TasDialog
{
    Q_OBJECT
public:
    DWJE();
    ~DWJE() override;

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Textdwbm_KeyPress();
    void Csave_Click();
    void Command1_Click();
    void Command5_Click();
    void Command4_Click();
    void Command2_Click();

    std::unique_ptr<UnitCodePair> m_unit;
    std::unique_ptr<KeyLookup> m_lookup;
    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text4 = nullptr;
    QPushButton *Csave = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command2 = nullptr;
    QGroupBox *Frame1 = nullptr;
    DataGrid *DataGrid1 = nullptr;
    QLabel *bgny = nullptr;
    QString what_com = QStringLiteral("2");
    QString fi_name;
};

} // namespace tas
