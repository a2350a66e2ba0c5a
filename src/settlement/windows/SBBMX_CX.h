#pragma once
// The archived settlements of the closed months, by unit code or part of the name.
#include "ui/windows.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;
class UnitCodePair;

class SBBMX_CX : public TasDialog
{
    Q_OBJECT
public:
    SBBMX_CX();
    ~SBBMX_CX() override;

protected:
    void resetForm() override;

private:
    void Command1_Click();

    std::unique_ptr<UnitCodePair> m_unit;
    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    DataGrid *DataGrid1 = nullptr;
};

} // namespace tas
