#pragma once
// The unit code and name pair of every window with a unit-code box: Enter in the
// code box looks the code up and shows the unit's name, or the not-found text, in
// the name box. The query windows also switch the pair between querying by code and
// querying by part of the name.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace tas {

// The text shown in a unit-name box for a code without a unit.
inline const QString kNoSuchUnit = QStringLiteral("     没有该单位！！！！");

class UnitCodePair
{
public:
    // The name of the unit with exactly this code, nothing when there is none (the
    // reference subsystem's unitName).
    using NameLookup = std::function<std::optional<QString>(const QSqlDatabase &db, const QString &code)>;

    // Creates the code box "Textdwbm" and the name box "Textdwmc" in parent. The name
    // box only shows (it takes no focus) unless nameEditable: the unit query types a
    // part of the name there.
    UnitCodePair(QWidget *parent, NameLookup lookup, bool nameEditable = false);

    QLineEdit *code() const { return m_code; }
    QLineEdit *name() const { return m_name; }

    // Enter in the code box: shows the unit's name, or the not-found text, and moves
    // the focus to next in both cases (when given). Returns whether the unit exists.
    bool lookUp(QWidget *next);

    // The query mode of the unit query (cx_mode): byName announces querying by part
    // of the unit name, empties and disables the code box and puts the focus in the
    // name box with its first characters selected; otherwise it announces querying by
    // code, disables the name box and puts the focus in the code box.
    void chooseMode(QWidget *window, bool byName);

    // Both boxes empty and back in their design state.
    void reset();

    // The same look-up and mode switch for a window that lays out its own code and
    // name boxes.
    static bool lookUp(QLineEdit *code, QLineEdit *name, const NameLookup &lookup, QWidget *next);
    static void chooseMode(QWidget *window, QLineEdit *code, QLineEdit *name, bool byName);

private:
    QLineEdit *m_code;
    QLineEdit *m_name;
    NameLookup m_lookup;
    bool m_nameEditable;
};

} // namespace tas
