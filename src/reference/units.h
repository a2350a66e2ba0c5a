#pragma once
// Units (DWB): the look-up of one unit with all its columns, the single-row saves of
// the unit window, and the unit query by code or by part of the name.
#include "db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tas::reference {

struct Unit {
    QString dwbm; // unit code, three characters
    QString dwmc; // name
    QString lxr;  // contact person
    QString lxdh; // contact telephone
    QString lxdz; // contact address
    QString yzbm; // postal code
    QString jfrs; // number of contributors, as typed
    QString bz;   // remark
};

// Unit codes have exactly this many characters.
inline constexpr int kUnitCodeLength = 3;

struct UnitRows {
    int rows = 0; // 0 not found, 1 found, more ambiguous
    Unit unit;    // the first row found; a missing value as the empty text
};

// The DWB rows whose DWBM equals the code exactly as typed.
UnitRows findUnit(const QSqlDatabase &db, const QString &code);

// The name of the unit whose DWBM equals the code exactly as typed; nothing when
// there is no such unit. The unit code and name pair of the windows shows it.
std::optional<QString> unitName(const QSqlDatabase &db, const QString &code);

// What a save of the unit window came to. Any other failure throws DbError.
enum class UnitSaved {
    Saved,
    NotThreeCharacters, // the code does not have three characters: nothing is written
    CodeTaken,          // a unit with that code exists already (perhaps added meanwhile)
    NoSuchUnit,         // no unit with that code to change
};

// Adds the unit; DWB stays unchanged unless Saved.
UnitSaved addUnit(const QSqlDatabase &db, const Unit &u);

// Rewrites the seven columns other than the code of the unit with u.dwbm.
UnitSaved updateUnit(const QSqlDatabase &db, const Unit &u);

// All units, all columns, ordered by code; with a non-empty text only those whose
// code equals it (byName false) or whose name contains it literally (byName true).
ResultSet queryUnits(const QSqlDatabase &db, bool byName, const QString &text);

} // namespace tas::reference
