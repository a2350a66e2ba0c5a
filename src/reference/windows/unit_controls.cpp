/*
 * Provides helpers shared by windows with a unit-code box. One looks up a code and shows the
 * unit's name, one switches between querying by name and by code, and one reports how many rows a
 * query found.
 */
#include "reference/windows/unit_controls.h"

#include "db/db.h"
#include "reference/units.h"
#include "ui/messages.h"

#include <QCheckBox>
#include <QLineEdit>

namespace tas {

bool dwbm_lookup(QLineEdit *codeBox, QLineEdit *nameBox, QWidget *focusTarget)
{
    UnitRows f = findUnit(g_conn(), codeBox->text());
    // When no row matches, the name box shows kNoSuchUnit instead of a name.
    nameBox->setText(f.rows == 0 ? kNoSuchUnit : f.unit.dwmc);
    if (focusTarget)
        focusTarget->setFocus(Qt::TabFocusReason);
    // Focus moves even when no unit is found, so callers must check this result before building a
    // unit criterion.
    return f.rows > 0;
}

void cx_mode(QWidget *window, QCheckBox *check, QLineEdit *codeBox, QLineEdit *nameBox)
{
    if (check->isChecked()) {
        notice(window, QStringLiteral("按单位名称查询"), QStringLiteral("提示："));
        nameBox->setEnabled(true);
        nameBox->setFocusPolicy(Qt::StrongFocus);
        // Selects at most the first nine characters, for example all of a six-character name, so
        // typing replaces them.
        nameBox->setSelection(0, qMin(9, int(nameBox->text().size())));
        nameBox->setFocus(Qt::TabFocusReason);
        // Clears any code typed earlier so it does not stay beside the name.
        codeBox->clear();
        codeBox->setEnabled(false);
    } else {
        notice(window, QStringLiteral("按单位编码查询"), QStringLiteral("提示："));
        nameBox->setEnabled(false);
        codeBox->setEnabled(true);
        codeBox->setFocus(Qt::TabFocusReason);
    }
}

void cx_count(QWidget *window, long long n)
{
    // A count of zero gets the not-found notice instead of a count.
    if (n == 0)
        notice(window, QStringLiteral("找不到符合条件的数据！请重新查询 "), QStringLiteral("提示"));
    else
        notice(window, QStringLiteral("共找到符合条件的数据%1 条     ").arg(n), QStringLiteral("提示"));
}

} // namespace tas
