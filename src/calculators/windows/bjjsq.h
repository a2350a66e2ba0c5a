#pragma once
// The individual back-payment calculator: the unit, the employee, the back-payment
// range of each kind and the yearly bases on the first tab; the pension, medical and
// unemployment tabs compute their kind when brought to the front; the save stores the
// totals as the employee's back-payment row of the month.
#include "calculators/back_payment.h"
#include "ui/number_box.h"
#include "ui/unit_pair.h"
#include "ui/windows.h"

#include <QHash>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tas {

class bjjsq : public TasDialog
{
    Q_OBJECT
public:
    bjjsq();

    // Computed flags of the pension, medical and unemployment tabs: 9 once computed
    // for the inputs as they stand, 0 after any edit of an input.
    int bz1 = 0, bz2 = 0, bz3 = 0;

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    enum Range { Start = 0, End = 1 };
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void rangeKeyPress(calculators::Kind kind, int index);
    void TextSY_LostFocus();
    void Text9_KeyPress(int year);
    void applyBase(int year);
    void SSTab1_Click(int tab);
    void compute(calculators::Kind kind);
    void showResult(calculators::Kind kind, const calculators::KindResult *r);
    void Command1_Click();
    // Every base box holds a number or nothing; else the first other one is named in a
    // warning on the input tab and the caller computes or saves nothing.
    bool basesOk(controls::Refused what);
    void clearFlags();
    QLineEdit *const *rangeBoxes(calculators::Kind kind) const;
    calculators::BackPaymentInputs inputs() const;

    QTabWidget *SSTab1 = nullptr;
    std::unique_ptr<UnitCodePair> m_unit;
    QLineEdit *TextDWBM = nullptr;
    QLineEdit *TEXTDWMC = nullptr;
    QLineEdit *Text1[2] = {};
    QLineEdit *TextYL[2] = {};
    QLineEdit *TextEL[2] = {};
    QLineEdit *TextSY[2] = {};
    QLineEdit *Text9[14] = {};                         // elements 3..13
    QLineEdit *Textd[calculators::kWageBoxes] = {};    // by wage box index
    QLineEdit *nd = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QHash<QString, QLabel *> m_results;                // result and total labels by name

    calculators::KindResult m_pension, m_medical, m_unemployment;
};

} // namespace tas
