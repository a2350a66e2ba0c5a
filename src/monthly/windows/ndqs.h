#pragma once
// The annual list window: the list of the last December close in unit and
// staff-number order, the unit and the monthly average wage typed into it, its total
// and its export to 年度清算.xlsx.
#include "ui/windows.h"
#include "db/db.h"

class QLabel;
class QPushButton;

namespace tas {

class DataGrid;
class Worksheet;

class ndqs : public TasDialog
{
    Q_OBJECT
public:
    ndqs();

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Command1_Click();
    void Command2_Click();
    void data1_CellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue);
    static void fill(Worksheet &ws, const ResultSet &rs);

    QLabel *Label1 = nullptr;
    DataGrid *data1 = nullptr;
    QLabel *tota = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QString m_period; // the current period read at load; edits are saved only within it
};

} // namespace tas
