#pragma once
// What the month's entry windows share: loading the current period with its notice
// when it is missing, the notice of a refused save and of an unusable parameter.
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

// A parameter the window needs is missing or unusable: the notice says which.
void parameterMessage(QWidget *window, const QString &why);

// Any edit the user makes in one of the boxes runs withdraw (the save then waits for
// the next look-up or computation). Changes made by the program do not count.
void withdrawOnEdit(std::initializer_list<QLineEdit *> boxes, const std::function<void()> &withdraw);

// The row of buttons at the foot of a window, to the right.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);

} // namespace tas::monthly
