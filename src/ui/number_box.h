#pragma once
// Number boxes: a box for an amount, a rate, a count, a period or a year reads what a
// Chinese input method types (full-width digits, points, minus signs, ideographic
// blanks) as the ASCII characters the number routines read, and shows it so.
class QLineEdit;

namespace tas::controls {

// Makes the box a number box; every text that enters it, typed or set, is turned
// into its ASCII form at once.
void numberBox(QLineEdit *box);

// Makes it a plain text box again (a box that shows numbers and texts in turn).
void textBox(QLineEdit *box);

} // namespace tas::controls
