#pragma once
// The month's change entry: look an employee up by unit and staff number, then record
// a change of one of the offered types, or hand a new person over to the new-person
// entry.
#include "monthly/change_entry.h"
#include "ui/windows.h"

#include <QList>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tas {

class ylgrbg : public TasDialog
{
    Q_OBJECT
public:
    ylgrbg();

    // Geometry of the change-type buttons inside the frame, in pixels (15 twips each).
    static QPoint buttonPosition(int i); // i from 1

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    void buildButtons();
    void Textdwbm_KeyPress();
    void Text1_KeyPress();
    void c_Click(int i);
    void enable_bg();
    void enable_xz();
    void disableTypes();
    void clearPerson();

    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *Text[8] = {}; // Text1 .. Text7
    QLabel *LAB_NY = nullptr;
    QLabel *LAB_BGNY = nullptr;
    QGroupBox *Frame1 = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_buttonArea = nullptr;
    QList<QPushButton *> c; // c[0] unused; c[1..N] types, c[N+1] exit

    QList<monthly::OfferedChangeType> m_types; // m_types[i - 1] for c(i)
    int max_count = 0;
    QString m_period;
    std::optional<monthly::MonthPerson> m_person; // the employee of the last look-up
};

} // namespace tas
