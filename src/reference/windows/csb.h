#pragma once
// The parameter window: the rows of the parameter table one at a time, the editing of
// a row's description and value (a value the recomputation reads is stored together
// with the recomputation of every employee), and on leaving after a changed value the
// recomputation from the parameters as they then stand, unless every change was
// already recomputed with its store: each change is recomputed once.
#include "reference/parameters.h"
#include "ui/windows.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tas {

class csb : public TasDialog
{
    Q_OBJECT
public:
    csb();

    // The window's exit ("退出", the close box and Esc alike): after a confirmed
    // value change says so, recomputes the employees when a change was stored
    // without its recomputation, then closes.
    void reject() override;

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void Form_Activate();
    void HScroll1_Change(int value);
    void showRow(int position);
    void setEditable(bool on);
    void Text1_KeyPress(int index);
    // Stores the shown row when the value box holds a changed, acceptable value.
    // False when the value was refused or could not be stored.
    bool confirmValue();
    void Command1_Click(int index);

    QLabel *Label2 = nullptr;
    QLabel *Label1[3] = {};
    QLineEdit *Text1[3] = {};
    QScrollBar *HScroll1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *Command1[3] = {};

    QString old;             // the description as it stood when its box got the focus
    QString m_valueAtFocus;  // the value as it stood when its box got the focus
    int csb_rec = 0;         // position of the shown row
    int ischange = 0;        // value changes confirmed since the window was loaded
    bool m_recomputePending = false; // a change was stored that the employees do not yet follow
    int t_cont1 = 0;         // rows of BGLSB at activation
    int t_cont2 = 0;         // rows of BJB at activation
    bool m_refused = false;  // the current user may not use the window
    bool m_editable = false;
    QList<reference::Parameter> m_rows;
};

} // namespace tas
