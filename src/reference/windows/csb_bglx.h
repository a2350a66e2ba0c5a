#pragma once
// Change types window: lists every change type, lets the user switch a type's
// validity in the list, and adds new types through a panel with checked boxes.
#include "ui/windows.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;

class csb_bglx : public TasDialog
{
    Q_OBJECT
public:
    csb_bglx();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Command1_Click();
    void Text1_KeyPress(int index);
    void Command2_Click(int index);
    void Command3_GotFocus();
    void DataGrid1_CellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue);

    QLabel *Label1 = nullptr;
    QGroupBox *Frame4 = nullptr;
    DataGrid *DataGrid1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QLabel *, 5> Label3{};
    std::array<QLineEdit *, 5> Text1{};
    std::array<QPushButton *, 2> Command2{};
    QPushButton *Command3 = nullptr;
};

} // namespace tas
