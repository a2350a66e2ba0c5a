#include "ui/unit_pair.h"

#include "db/db.h"
#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QLineEdit>

namespace tas {

UnitCodePair::UnitCodePair(QWidget *parent, NameLookup lookup, bool nameEditable)
    : m_code(controls::box(parent, QStringLiteral("Textdwbm"))),
      m_name(controls::box(parent, QStringLiteral("Textdwmc"))),
      m_lookup(std::move(lookup)),
      m_nameEditable(nameEditable)
{
    if (!nameEditable) {
        m_name->setEnabled(false);
        m_name->setFocusPolicy(Qt::NoFocus);
    }
}

bool UnitCodePair::lookUp(QWidget *next)
{
    const std::optional<QString> found = m_lookup(g_conn(), m_code->text());
    m_name->setText(found.value_or(kNoSuchUnit));
    if (next)
        next->setFocus(Qt::TabFocusReason);
    return found.has_value();
}

void UnitCodePair::chooseMode(QWidget *window, bool byName)
{
    if (byName) {
        notice(window, QStringLiteral("按单位名称查询"), QStringLiteral("提示："));
        m_name->setEnabled(true);
        m_name->setFocusPolicy(Qt::StrongFocus);
        m_name->setSelection(0, qMin(9, int(m_name->text().size())));
        m_name->setFocus(Qt::TabFocusReason);
        m_code->clear();
        m_code->setEnabled(false);
    } else {
        notice(window, QStringLiteral("按单位编码查询"), QStringLiteral("提示："));
        m_name->setEnabled(false);
        m_code->setEnabled(true);
        m_code->setFocus(Qt::TabFocusReason);
    }
}

void UnitCodePair::reset()
{
    m_code->clear();
    m_name->clear();
    m_code->setEnabled(true);
    m_name->setEnabled(m_nameEditable);
}

} // namespace tas
