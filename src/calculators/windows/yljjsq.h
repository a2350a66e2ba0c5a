#pragma once
// The enterprise pension calculator: the service up to 1992, the account balances and
// the retirement year give the base, account, service, subsidy and holiday parts of
// the monthly pension and their total.
#include "ui/windows.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tas {

class yljjsq : public TasDialog
{
    Q_OBJECT
public:
    yljjsq();

    // Whole years of service up to the end of 1992, from the last accepted entry.
    int gl92 = 0;

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void COMBO1_Click();
    void Text1_KeyPress(int index);
    double wage() const;
    // The service pension and the total from the boxes as they stand.
    void refresh();

    QLineEdit *Text1[6] = {};
    QComboBox *COMBO1 = nullptr;
    QComboBox *Combo2 = nullptr;
    QLineEdit *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr, *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace tas
