#pragma once
// The employee query windows: criteria boxes (gr_query), each set by Enter and read
// again as it stands when the query runs, a result grid with its count notice, and the
// export of the rows shown to a workbook. query_gr lists employees and can restrict them to departments;
// qy_grbfz (qy_grbfz.h) lists their archived monthly contributions.
#include "reference/employee_query.h"
#include "ui/unit_pair.h"
#include "ui/windows.h"
#include "workbook/xls_output.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace tas {

class DataGrid;

class EmployeeQueryDialog : public TasDialog
{
    Q_OBJECT
public:
    // The output path of the last export.
    const QString &fi_name() const { return m_fiName; }
    const reference::gr_query &criteria() const { return m_criteria; }

protected:
    // workbook: the template in print/ and the output file, which share one name.
    EmployeeQueryDialog(const QString &formName, const QString &heading, const QString &workbook);

    void resetForm() override;
    void Form_Load() override;

    // The rows the criteria select now.
    virtual PackedRows runQuery() const = 0;
    // How a result fills the export's sheet.
    virtual void fill(Worksheet &ws, const PackedRows &rs) const = 0;
    // "重新查询".
    virtual void Command4_Click();

    reference::gr_query m_criteria;
    std::unique_ptr<UnitCodePair> m_unit;
    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *Text1[4] = {};
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QGroupBox *Frame1 = nullptr;      // "查询选项"
    QVBoxLayout *m_options = nullptr; // where a window adds options of its own
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    DataGrid *DataGrid1 = nullptr;

private:
    void Command1_Click();
    void Command2_Click();
    // Takes every criteria box as it stands, Enter pressed or not. Refuses, with a
    // message and the focus in the box, a unit code that names no unit and a birth
    // date that is neither a year (2 characters) nor a year and month (4).
    bool readBoxes();

    ExportSpec m_export;
    QString m_fiName;
    PackedRows m_shown; // the rows of the last query, as the grid shows them
};

class query_gr : public EmployeeQueryDialog
{
    Q_OBJECT
public:
    query_gr();

protected:
    void resetForm() override;
    PackedRows runQuery() const override;
    void fill(Worksheet &ws, const PackedRows &rs) const override;
    void Command4_Click() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Check3_Click();
    void List1_Click();

    QCheckBox *Check3 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label6 = nullptr;
};

} // namespace tas
