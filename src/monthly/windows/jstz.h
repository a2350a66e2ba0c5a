#pragma once
// The contribution-base adjustment of one employee: new monthly amounts, the back
// payments for the months contributed this year, and their save together.
#include "monthly/base_adjustment.h"
#include "ui/windows.h"

#include <QHash>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class jstz : public TasDialog
{
    Q_OBJECT
public:
    jstz();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void newjs_KeyPress();
    void newjsgjj_KeyPress();
    void Command1_Click();
    void forgetPerson();
    void clearComputed();
    void showFigures(const monthly::AdjustmentFigures &f);
    monthly::AdjustmentFigures figuresFromBoxes() const;
    QLineEdit *add(const char *name, bool typed);

    QHash<QString, QLineEdit *> m_boxes;
    QLineEdit *Textdwbm = nullptr, *Textdwmc = nullptr, *Text1 = nullptr, *newjs = nullptr, *newjsgjj = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
    QLabel *LAB_NY = nullptr;

    std::optional<monthly::AdjustmentParameters> m_params;
    QString m_period;
    std::optional<monthly::AdjustedEmployee> m_employee; // the employee of the last look-up
    QString m_gh, m_dwbm;                                 // his key
    bool m_baseComputed = false;
};

} // namespace tas
