#pragma once
// What the month's entry windows share: loading the current period with its notice
// when it is missing, the notice of a refused save, and handlers that turn an
// unexpected database failure into a message instead of ending the program.
#include "monthly/month_person.h"

#include <QString>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tas::monthly {

// The current period, or the empty text after telling the user it is missing.
QString loadPeriod(QWidget *window);

// The notice of a save that was refused (period changed, person gone, ...).
void refusalMessage(QWidget *window, SaveOutcome o);

// Runs the handler; a database failure is shown as a notice with the database's
// cause and returns false.
bool guarded(QWidget *window, const std::function<void()> &handler);

// A parameter the window needs is missing or unusable: the notice says which.
void parameterMessage(QWidget *window, const QString &why);

// Any edit the user makes in one of the boxes runs withdraw (the save then waits for
// the next look-up or computation). Changes made by the program do not count.
void withdrawOnEdit(std::initializer_list<QLineEdit *> boxes, const std::function<void()> &withdraw);

// The row of buttons at the foot of a window, to the right.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);

} // namespace tas::monthly
