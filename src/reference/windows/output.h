#pragma once
// The employee export window: the user ticks employee columns (from FIELD_LIST) and
// exports every employee with those columns to a workbook.
#include "ui/windows.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tas {

class output : public TasDialog
{
    Q_OBJECT
public:
    output();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Command1_Click();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QListWidget *List1 = nullptr; // captions, with tick boxes
    QListWidget *List2 = nullptr; // hidden: the column name of each caption
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace tas
