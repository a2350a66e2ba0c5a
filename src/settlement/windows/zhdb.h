#pragma once
// The month's declaration beside the total of the unit settlements.
#include "ui/windows.h"

class QLineEdit;
class QPushButton;

namespace tas {

class zhdb : public TasDialog
{
    Q_OBJECT
public:
    zhdb();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    QLineEdit *qvr_yl = nullptr;
    QLineEdit *gryl = nullptr;
    QLineEdit *qvr_el = nullptr;
    QLineEdit *qvr_sy = nullptr;
    QLineEdit *my_yl = nullptr;
    QLineEdit *my_el = nullptr;
    QLineEdit *my_sy = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace tas
