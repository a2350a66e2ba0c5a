#pragma once
// The account interest calculator: per year 1993 to 2002 the base and the months of
// contribution, the monthly amounts filled from the base, the choice of the interest
// rates, and the account rebuilt year by year on "计算".
#include "calculators/interest_years.h"
#include "ui/windows.h"

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tas {

class lljsq : public TasDialog
{
    Q_OBJECT
public:
    lljsq();

    // The interest rate of each year, 1993 to 2002; 0 until a rate set is chosen.
    std::array<double, calculators::kInterestYears> rates{};

protected:
    void resetForm() override;

private:
    void baseKeyPress(int year);
    void monthsKeyPress(int year);
    void Option1_Click(int index);
    void com_Click();

    QRadioButton *Option1[2] = {};
    QLineEdit *Text1[20] = {};
    // Per year: employee, base credit and social amounts; cumulative months,
    // employee part and total.
    QLineEdit *a[calculators::kInterestYears][3] = {};
    QLineEdit *x[calculators::kInterestYears][3] = {};
    QPushButton *com = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace tas
