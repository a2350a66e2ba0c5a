#pragma once
// The back-payment record: one employee's back-payment row of the month, shown,
// corrected, or added when he has none.
#include "monthly/back_payment_record.h"
#include "ui/windows.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tas {

class bjb : public TasDialog
{
    Q_OBJECT
public:
    bjb();

protected:
    void resetForm() override;
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void Command1_Click();
    void forgetPerson();
    void clearFigures();

    QLineEdit *Textdwbm = nullptr, *Textdwmc = nullptr, *xm = nullptr;
    QLineEdit *Text1[16] = {}; // boxes 1 to 13 and 15
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

    QString m_period;
    std::optional<QString> m_gh; // the staff number of the last look-up that found the person
    QString m_dwbm;
};

} // namespace tas
