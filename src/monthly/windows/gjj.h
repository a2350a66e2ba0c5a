#pragma once
// The housing-fund amounts of one employee, proposed from his housing-fund base and
// saved as typed; and the list of the housing-fund figures.
#include "monthly/housing_fund.h"
#include "ui/windows.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;

class gjj : public TasDialog
{
    Q_OBJECT
public:
    gjj();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void Command1_Click();
    void Command3_Click();
    void forgetPerson();

    QLineEdit *Textdwbm = nullptr, *Textdwmc = nullptr, *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;
    QLineEdit *dwgjj = nullptr, *grgjj = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;
    DataGrid *DataGrid1 = nullptr;

    std::optional<monthly::FundRates> m_rates;
    QString m_period;
    std::optional<monthly::MonthPerson> m_person;
    QString m_dwbm;
};

} // namespace tas
