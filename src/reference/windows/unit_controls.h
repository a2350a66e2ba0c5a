#pragma once
// The unit look-up shared by every window with a unit-code box, the query-mode
// check box of the grid queries, and the result-count notice.
#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace tas {

// The text shown in a unit-name box for a code without a unit.
inline const QString kNoSuchUnit = QStringLiteral("     没有该单位！！！！");

// Enter in a unit-code box: shows the unit's name, or the not-found text, in the
// name box and moves the focus to focusTarget in both cases. Returns whether the
// unit was found (the employee queries build their unit criterion from it).
bool dwbm_lookup(QLineEdit *codeBox, QLineEdit *nameBox, QWidget *focusTarget);

// Click on a query-mode check box: ticked switches to querying by part of the unit
// name, unticked back to querying by code.
void cx_mode(QWidget *window, QCheckBox *check, QLineEdit *codeBox, QLineEdit *nameBox);

// The notice after a grid query, with the full number of rows found.
void cx_count(QWidget *window, long long n);

} // namespace tas
