#pragma once
// Number boxes: a box for an amount, a rate, a count, a period or a year reads what a
// Chinese input method types (full-width digits, points, minus signs, ideographic
// blanks) as the ASCII characters the number routines read, and shows it so; the
// amounts a window stores are checked strictly before the save. Key boxes read every
// full-width form of an ASCII character as that character and hold a key without
// blanks around it.
#include "core/numbers.h"

#include <QList>
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace tas::controls {

// Makes the box a number box; every text that enters it, typed or set, is turned
// into its ASCII form at once.
void numberBox(QLineEdit *box);

// Makes it a plain text box again (a box that shows numbers and texts in turn).
void textBox(QLineEdit *box);

// Makes the box a key box (a unit code, a staff number, an ID number): every text
// that enters it, typed or set, and the text it holds already, is read by the one key
// reader (typedKeyText): full-width characters, letters and signs too, become ASCII
// ("００１" is "001", "Ａ－１" is "A-1"), and the blanks before and after it are dropped
// at once, so that a key that differs only by blanks or by the width of its characters
// is the same key for the look-ups, the queries and the saves. Letters keep their case.
// A text of blanks only is left as it is (it names no key either way). longest (or,
// when it is 0, the box's own length limit, which the reader then takes over) is the
// longest key the box holds, counted on the key read: "　００７" fits a box of three. A
// character typed into a full box is refused where it was typed. The box keeps that
// limit: a length limit set on it later (setMaxLength) neither cuts what is typed nor
// lifts the key's limit. Called again on a key box, it keeps its kind and, with
// longest 0, its limit.
void keyBox(QLineEdit *box, int longest = 0);
// The same for a box of ID numbers: the check letter is read as the capital X, typed
// "x", "X", "ｘ" or "Ｘ".
void idNumberBox(QLineEdit *box, int longest = 0);
// The longest key of a key box (0: no limit); -1 when the box is no key box.
int keyLength(const QLineEdit *box);
// The kind of key a key box reads; none when the box is no key box.
std::optional<KeyKind> keyKind(const QLineEdit *box);

// How the column an amount box is saved into holds its numbers: the plain text
// (numberText), or with the leading blank before a number that is not negative
// (amountText), as the system's own computations write that column.
enum class StoredForm { Plain, LeadingBlank };

// Makes the box a number box for an amount, a base or a count that the user types and
// a window stores or computes with; caption names the box in the warnings.
void amountBox(QLineEdit *box, const QString &caption, StoredForm form = StoredForm::Plain);
QString amountCaption(const QLineEdit *box);

// Makes the box an amount box for a count of whole months, from 0 to maxMonths: a
// fraction, a negative count or one beyond maxMonths is refused like a text that is
// no number.
void monthsBox(QLineEdit *box, const QString &caption, int maxMonths);

// The text a window stores for an amount box that typedAmountsOk accepted: the
// number's text in the box's stored form ("12\t", "12." and "012" are all 12, "-0" is
// 0), or the empty text for an empty box. What is typed is never stored as typed.
QString storedAmountText(const QLineEdit *box);

// What a refused box stops: the save, or the computation of a calculator.
enum class Refused { NotSaved, NotComputed };

// The warning for a typed text that is neither a plain number (readTypedAmount) nor
// empty, naming the box by caption; the empty text when the text may be used.
QString typedAmountWarning(const QString &caption, QStringView text, Refused what = Refused::NotSaved);
// The same for a box of whole months from 0 to maxMonths.
QString typedMonthsWarning(const QString &caption, QStringView text, int maxMonths, Refused what = Refused::NotSaved);

// Checks the amount boxes in order. At the first that holds neither a number nor
// nothing: shows the warning titled title, puts the focus in the box with its text
// selected, and returns false; the caller then stores or computes nothing.
bool typedAmountsOk(QWidget *window, const QList<QLineEdit *> &boxes, const QString &title,
                    Refused what = Refused::NotSaved);

} // namespace tas::controls
