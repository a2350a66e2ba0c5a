#pragma once
// Departments window: lists every department and, in its panel, edits the five
// descriptions of a department or adds a new one under the next free code.
#include "ui/key_lookup.h"
#include "ui/windows.h"

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DataGrid;

class bmh : public TasDialog
{
    Q_OBJECT
public:
    bmh();
    // "YES" while a new department is entered, otherwise "NO".
    QString addNew() const;

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Command1_Click();
    void Text1_KeyPress(int index);
    void Command2_Click();
    void Command3_Click();
    void refreshGrid();

    QLabel *Label7 = nullptr;
    DataGrid *DataGrid1 = nullptr;
    QPushButton *Command1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::array<QLabel *, 6> Labels{}; // Label1 to Label6
    std::array<QLineEdit *, 6> Text1{};
    QLineEdit *Text2 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;

    // The department the last look-up settled on, and whether it is added or
    // edited; a save writes only to it, and only while the code box still shows it.
    std::unique_ptr<KeyLookup> m_lookup;
};

} // namespace tas
