#include "declaration/windows/declaration_history.h"

#include "declaration/declaration.h"
#include "db/db.h"
#include "ui/form_controls.h"
#include "ui/step_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

DeclarationHistory::DeclarationHistory(const QString &formName, const Kind &kind) : DeclarationForm(formName), m_kind(kind)
{
}

void DeclarationHistory::addPicker(QVBoxLayout *main, bool shadowedCaption)
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Border"));
    strip->setFrameShape(QFrame::Box);
    auto *row = new QHBoxLayout(strip);
    const QString caption = QStringLiteral("选择查询年月");
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    // The shadowed caption: a white copy behind the blue one, a pixel apart.
    auto *holder = new QWidget(strip);
    const int copies = shadowedCaption ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        QLabel *l = label(holder, element("Label5", i), caption);
        l->setFont(bold);
        l->setStyleSheet(i == 0 ? QStringLiteral("color: #0000c0;") : QStringLiteral("color: white;"));
        l->adjustSize();
        l->move(i, i);
        Label5 << l;
    }
    if (copies == 2)
        Label5[1]->stackUnder(Label5[0]);
    holder->setMinimumSize(Label5[0]->sizeHint() + QSize(2, 2));
    first = label(strip, QStringLiteral("first"), QString());
    last = label(strip, QStringLiteral("last"), QString());
    first->setMinimumWidth(110);
    last->setMinimumWidth(110);
    // The month is chosen by keyboard too: the bar is a Tab stop, and the arrow and
    // Page keys step through the archived months.
    HS = new StepBar(strip, QStringLiteral("HS"));
    HS->setMinimumWidth(180);
    row->addWidget(holder, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(first);
    row->addWidget(HS, 1);
    row->addWidget(last);
    main->addWidget(strip);
    connect(HS, &QScrollBar::valueChanged, this, guardedSlot(this, &DeclarationHistory::HS_Change));
}

void DeclarationHistory::setButtons(QPushButton *print, QPushButton *exit)
{
    m_print = print;
    m_exit = exit;
    for (int i = 0; i < m_boxes.size(); ++i) {
        QWidget *next = print;
        for (int k = i + 1; k < m_boxes.size(); ++k)
            if (m_boxes[k]->isEnabled()) {
                next = m_boxes[k];
                break;
            }
        enterMovesTo(m_boxes[i], next);
    }
    connect(print, &QPushButton::clicked, this, guardedSlot(this, &DeclarationHistory::Command1_Click));
    exitButton(exit);
}

void DeclarationHistory::resetForm()
{
    clearBoxes();
    ny->clear();
    first->clear();
    last->clear();
    m_archive.clear();
    const QSignalBlocker block(HS);
    HS->setRange(0, 0);
    HS->setValue(0);
    HS->setEnabled(true);
    m_print->setEnabled(true);
}

void DeclarationHistory::Form_Load()
{
    try {
        m_archive = declaration::readArchive(g_conn());
    } catch (const std::exception &e) {
        m_archive.clear();
        tas::reportFailure(this, e);
    }
    if (m_archive.isEmpty()) {
        m_print->setEnabled(false);
        ny->setText(QStringLiteral("无历史记录可供查询！ "));
        HS->setEnabled(false);
    } else {
        first->setText(QStringLiteral("从 ") + declaration::periodLabel(m_archive.first().value(17)));
        last->setText(QStringLiteral("至 ") + declaration::periodLabel(m_archive.last().value(17)));
        guarded(this, [this] { showRow(0); });
        const QSignalBlocker block(HS);
        HS->setRange(0, int(m_archive.size()) - 1);
        HS->setValue(0);
    }
    m_exit->setFocus(Qt::OtherFocusReason);
}

void DeclarationHistory::showRow(int position)
{
    if (position < 0 || position >= m_archive.size())
        return;
    // The month first, its lines then: a line that cannot be shown (a total beyond the
    // largest number) leaves the boxes empty beside the month, never another month's.
    const QStringList &row = m_archive[position];
    ny->setText(declaration::periodLabel(row.value(17)));
    clearBoxes();
    m_rowShown = false;
    setTexts(m_kind.lines(row));
    m_rowShown = true;
}

void DeclarationHistory::HS_Change(int position)
{
    showRow(position);
}

void DeclarationHistory::Command1_Click()
{
    if (m_archive.isEmpty())
        return;
    // A month whose lines could not be shown is not printed empty: its refusal again.
    if (!m_rowShown)
        showRow(HS->value());
    exportAndPrint(m_kind.workbook, m_kind.fill, printedLines());
}

} // namespace tas
