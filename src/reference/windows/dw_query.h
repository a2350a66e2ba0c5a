#pragma once
// Unit query window: lists units by code or by part of their name.
#include "ui/windows.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;

class dw_query : public TasDialog
{
    Q_OBJECT
public:
    dw_query();

protected:
    void resetForm() override;

private:
    void Command2_Click();

    QCheckBox *Check1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Textdwbm = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;
    DataGrid *DataGrid1 = nullptr;
};

} // namespace tas
