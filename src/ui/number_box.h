#pragma once
// Number boxes: a box for an amount, a rate, a count, a period or a year reads what a
// Chinese input method types (full-width digits, points, minus signs, ideographic
// blanks) as the ASCII characters the number routines read, and shows it so; the
// amounts a window stores are checked strictly before the save. Key boxes read
// full-width characters the same way and hold a code without blanks around it.
#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

namespace tas::controls {

// Makes the box a number box; every text that enters it, typed or set, is turned
// into its ASCII form at once.
void numberBox(QLineEdit *box);

// Makes it a plain text box again (a box that shows numbers and texts in turn).
void textBox(QLineEdit *box);

// Makes the box a key box (a unit code, a staff number): full-width characters become
// ASCII as in a number box ("００１" is "001"), and the blanks before and after what is
// typed or set are dropped at once, so that a key that differs only by blanks or by
// the width of its digits is the same key for the look-ups and the saves. A text of
// blanks only is left as it is (it names no key either way).
void keyBox(QLineEdit *box);

// Makes the box a number box for an amount, a base or a count that the user types and
// a window stores or computes with; caption names the box in the warnings.
void amountBox(QLineEdit *box, const QString &caption);
QString amountCaption(const QLineEdit *box);

// What a refused box stops: the save, or the computation of a calculator.
enum class Refused { NotSaved, NotComputed };

// The warning for a typed text that is neither a plain number (readTypedAmount) nor
// empty, naming the box by caption; the empty text when the text may be used.
QString typedAmountWarning(const QString &caption, QStringView text, Refused what = Refused::NotSaved);

// Checks the amount boxes in order. At the first that holds neither a number nor
// nothing: shows the warning titled title, puts the focus in the box with its text
// selected, and returns false; the caller then stores or computes nothing.
bool typedAmountsOk(QWidget *window, const QList<QLineEdit *> &boxes, const QString &title,
                    Refused what = Refused::NotSaved);

} // namespace tas::controls
