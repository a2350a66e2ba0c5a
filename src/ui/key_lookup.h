#pragma once
// The key look-up of a window that edits or adds one row: it remembers the key the
// last look-up settled on and whether the window adds a new row or edits the one
// found, enables the save button only after a successful look-up, and withdraws it
// as soon as a key box shows another text than the key settled on.
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace tas {

class KeyLookup
{
public:
    enum class Mode { None, Edit, Add };

    // keyBoxes hold the key together (a unit code, or a unit code and a staff
    // number); they become key boxes (no blanks around the key). save is the button that writes what the look-up found. The helper
    // lives as long as the window that owns these controls.
    KeyLookup(QList<QLineEdit *> keyBoxes, QPushButton *save);
    ~KeyLookup();
    KeyLookup(const KeyLookup &) = delete;
    KeyLookup &operator=(const KeyLookup &) = delete;

    // The look-up succeeded: the texts of the key boxes now are the settled key, and
    // the save is enabled unless enableSave is false (the window enables it later
    // through offerSave, for example when the focus leaves the key box).
    void settle(Mode mode, bool enableSave = true);
    // No key is settled any more, and the save is withdrawn.
    void forget();
    // Enables the save when a key is settled and the key boxes still show it;
    // otherwise the save stays as it is. Returns whether a key is settled and shown.
    bool offerSave();
    // Disables the save button and keeps the settled key (after a save, to be offered
    // again by offerSave).
    void withdrawSave();
    // A new row was written under the settled key: from now on a save edits it.
    void added();

    // A key is settled and every key box still shows it: a save may write to it.
    bool ready() const;
    bool settled() const { return m_mode != Mode::None; }
    Mode mode() const { return m_mode; }
    bool adding() const { return m_mode == Mode::Add; }
    // The settled key, one text per key box; empty when nothing is settled.
    const QStringList &key() const { return m_key; }
    // The first part of the settled key (windows with a single key box).
    QString code() const { return m_key.value(0); }

private:
    QStringList shown() const;
    void keyChanged();

    QList<QLineEdit *> m_boxes;
    QPushButton *m_save;
    QList<QMetaObject::Connection> m_watch;
    QStringList m_key;
    Mode m_mode = Mode::None;
};

} // namespace tas
