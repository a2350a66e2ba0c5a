/*
 * Pairs a unit code box with a name box: the constructor makes the code box a key box, and lookUp
 * reads its code, asks the injected lookup on the shared connection and writes the name or
 * kNoSuchUnit. chooseMode announces the query mode, then switches which box is enabled and
 * focused. The instance methods pass their own boxes and lookup on to static versions that serve
 * any code and name pair.
 */
#include "ui/unit_pair.h"

#include "db/db.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QLineEdit>

namespace tas {

UnitCodePair::UnitCodePair(QWidget *parent, NameLookup lookup, bool nameEditable)
    : m_code(controls::box(parent, QStringLiteral("Textdwbm"))),
      m_name(controls::box(parent, QStringLiteral("Textdwmc"))),
      m_lookup(std::move(lookup)),
      m_nameEditable(nameEditable)
{
    controls::keyBox(m_code);
    if (!nameEditable) {
        m_name->setEnabled(false);
        m_name->setFocusPolicy(Qt::NoFocus);
    }
}

bool UnitCodePair::lookUp(QWidget *next)
{
    return lookUp(m_code, m_name, m_lookup, next);
}

bool UnitCodePair::lookUp(QLineEdit *code, QLineEdit *name, const NameLookup &lookup, QWidget *next)
{
    // Applied on every look-up, so a box a window laid out itself becomes a key box too, and its
    // code loses its surrounding blanks before the query.
    controls::keyBox(code); // a code with blanks around it names the same unit
    const std::optional<QString> found = lookup(g_conn(), code->text());
    name->setText(found.value_or(kNoSuchUnit));
    if (next)
        next->setFocus(Qt::TabFocusReason);
    return found.has_value();
}

void UnitCodePair::chooseMode(QWidget *window, bool byName)
{
    chooseMode(window, m_code, m_name, byName);
}

void UnitCodePair::chooseMode(QWidget *window, QLineEdit *code, QLineEdit *name, bool byName)
{
    if (byName) {
        notice(window, QStringLiteral("按单位名称查询"), QStringLiteral("提示："));
        name->setEnabled(true);
        name->setFocusPolicy(Qt::StrongFocus);
        // Selects at most the first nine characters: a name of four characters is selected whole.
        name->setSelection(0, qMin(9, int(name->text().size())));
        name->setFocus(Qt::TabFocusReason);
        code->clear();
        code->setEnabled(false);
    } else {
        notice(window, QStringLiteral("按单位编码查询"), QStringLiteral("提示："));
        name->setEnabled(false);
        code->setEnabled(true);
        code->setFocus(Qt::TabFocusReason);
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
