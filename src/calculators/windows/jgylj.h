#pragma once
// The public-institution pension calculator: the items of the pay and the
// percentages give three subtotals, the increase under the new method and the
// monthly pension on "计算".
#include "ui/windows.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class jgylj : public TasDialog
{
    Q_OBJECT
public:
    jgylj();

protected:
    void resetForm() override;

private:
    void Command1_Click();
    double value(const char *box) const;

    QHash<QString, QLineEdit *> m_boxes; // entry boxes and ZFJE by name
    QList<QLineEdit *> m_entries;        // the entry boxes in item order
    QLabel *xj1 = nullptr, *xj2 = nullptr, *xj3 = nullptr, *yljze = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace tas
