#pragma once
// The apportionment window: the per-person employer shares with their manual
// adjustments, the month's totals before and after them, and the persons and units
// whose charged shares differ from the three-decimal shares.
#include "ui/windows.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tas {

class DataGrid;
namespace settlement {
struct ApportionmentTotals;
}

class ZH_MX : public TasDialog
{
    Q_OBJECT
public:
    ZH_MX();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Command1_Click();
    void Command2_Click();
    void DataGrid1_Edited(int row, int column, const QVariant &oldValue, const QVariant &newValue);
    void DataGrid1_Enter();
    void DataGrid1_SelChange();
    void readGrids();
    void refreshTotals();
    void showTotals(const settlement::ApportionmentTotals &totals);

    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QTabWidget *SSTab1 = nullptr;
    DataGrid *DataGrid1 = nullptr;
    DataGrid *DataGrid2 = nullptr;
    DataGrid *DataGrid3 = nullptr;
    QLabel *j1 = nullptr;
    QLabel *j2 = nullptr;
    QLabel *SHOWDW = nullptr;
    QLabel *bgny_p = nullptr;
    QLabel *LAB_BGNY = nullptr;
    QList<QLabel *> m_totals; // pjgz, yl1, gryl, el1, grel, sy1, grsy, yl2, el2, sy2
    QString fi_name;
};

} // namespace tas
