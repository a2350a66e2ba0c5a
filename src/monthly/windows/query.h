#pragma once
// The change history: the archived changes of the closed months, narrowed by unit code
// or part of the unit name, and by year-month.
#include "ui/windows.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;

class query : public TasDialog
{
    Q_OBJECT
public:
    query();

protected:
    void resetForm() override;

private:
    void Command2_Click();

    QCheckBox *Check1 = nullptr;
    QLineEdit *Textdwbm = nullptr, *Textdwmc = nullptr, *bgny = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    DataGrid *DataGrid1 = nullptr;
};

} // namespace tas
