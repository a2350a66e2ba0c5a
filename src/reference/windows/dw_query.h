#pragma once
// Unit query window: lists units by code or by part of their name.
#include "ui/unit_pair.h"
#include "ui/windows.h"

#include <memory>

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
    std::unique_ptr<UnitCodePair> m_unit;
    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;
    DataGrid *DataGrid1 = nullptr;
};

} // namespace tas
