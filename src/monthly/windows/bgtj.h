#pragma once
// The change summary: the month's starters, leavers, change records and back payments
// in four tabs.
#include "ui/windows.h"

class QPushButton;
class QTabWidget;

namespace tas {

class DataGrid;

class bgtj : public TasDialog
{
    Q_OBJECT
public:
    bgtj();

protected:
    void Form_Load() override;

private:
    QTabWidget *SSTab1 = nullptr;
    tas::DataGrid *m_grids[5] = {}; // DataGrid1 .. DataGrid4
    QPushButton *Command1 = nullptr;
};

} // namespace tas
