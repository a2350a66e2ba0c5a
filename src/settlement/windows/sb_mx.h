#pragma once
// The month's settlement unit by unit: a preview of the picked unit, the generation
// of every unit's settlement, the statements, the four-fund breakdown and the
// comparison with the declaration.
#include "settlement/unit_settlement.h"
#include "ui/windows.h"

#include <QHash>

class QLabel;
class QListWidget;
class QPushButton;

namespace tas {

class sb_mx : public TasDialog
{
    Q_OBJECT
public:
    sb_mx();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void List1_Click();
    void Command4_Click();
    void Command1_Click();
    void Command3_Click();
    void Command6_Click();
    void showStatement(const settlement::Statement &s);
    QLabel *value(const char *name) const { return m_values.value(QLatin1String(name)); }

    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command6 = nullptr;
    QHash<QString, QLabel *> m_values; // value labels by name
};

} // namespace tas
