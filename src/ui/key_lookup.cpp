#include "ui/key_lookup.h"

#include "ui/number_box.h"

#include <QLineEdit>
#include <QPushButton>

namespace tas {

KeyLookup::KeyLookup(QList<QLineEdit *> keyBoxes, QPushButton *save) : m_boxes(std::move(keyBoxes)), m_save(save)
{
    // A key typed with blanks around it is the same key: the boxes drop them.
    for (QLineEdit *box : m_boxes)
        controls::keyBox(box);
    // Any change of a key box counts, typed or set by the window: the boxes then no
    // longer show the key the save would write to.
    for (QLineEdit *box : m_boxes)
        m_watch << QObject::connect(box, &QLineEdit::textChanged, m_save, [this] { keyChanged(); });
    m_save->setEnabled(false);
}

KeyLookup::~KeyLookup()
{
    for (const QMetaObject::Connection &c : m_watch)
        QObject::disconnect(c);
}

QStringList KeyLookup::shown() const
{
    QStringList texts;
    for (const QLineEdit *box : m_boxes)
        texts << box->text();
    return texts;
}

void KeyLookup::settle(Mode mode, bool enableSave)
{
    m_key = shown();
    m_mode = mode;
    m_save->setEnabled(enableSave && mode != Mode::None);
}

void KeyLookup::forget()
{
    m_key.clear();
    m_mode = Mode::None;
    m_save->setEnabled(false);
}

bool KeyLookup::ready() const
{
    return m_mode != Mode::None && shown() == m_key;
}

bool KeyLookup::offerSave()
{
    if (!ready())
        return false;
    m_save->setEnabled(true);
    return true;
}

void KeyLookup::withdrawSave()
{
    m_save->setEnabled(false);
}

void KeyLookup::added()
{
    if (m_mode == Mode::Add)
        m_mode = Mode::Edit;
}

void KeyLookup::keyChanged()
{
    if (m_mode != Mode::None && shown() != m_key)
        forget();
}

} // namespace tas
