/*
 * Helpers the month's entry windows share. Every notice goes out under one caption, kTitle. The
 * period is read once, with the missing-period notice when there is none. User edits are wired to
 * a withdraw callback, and buttons are set in a right-aligned row.
 */
#include "monthly/windows/month_window.h"

#include "db/db.h"
#include "monthly/period.h"
#include "ui/messages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tas::monthly {

namespace {
const QString kTitle = QStringLiteral("提示：");
}

QString loadPeriod(QWidget *window)
{
    std::optional<QString> p = currentPeriod(g_conn());
    if (!p) {
        notice(window, noPeriodNotice(), kTitle);
        return QString();
    }
    return *p;
}

void refusalMessage(QWidget *window, SaveOutcome o)
{
    notice(window, refusalNotice(o), kTitle);
}

void parameterMessage(QWidget *window, const QString &why)
{
    notice(window, why, kTitle);
}

void withdrawOnEdit(std::initializer_list<QLineEdit *> boxes, const std::function<void()> &withdraw)
{
    for (QLineEdit *b : boxes)
        QObject::connect(b, &QLineEdit::textEdited, b, [withdraw] { withdraw(); });
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    // The stretch comes before the buttons, so the buttons sit on the right.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace tas::monthly
