#pragma once
// Change types (BGLX_T): the entry checks of a new type, adding it, and switching a
// type's validity flag from the list.
#include "db/db.h"

#include <QSqlDatabase>
#include <QString>

namespace tas::reference {

// The five boxes of a new change type, in the order they are typed.
enum ChangeTypeField { kTypeCode = 0, kTypeDescription, kTypeContributes, kTypeNewPerson, kTypeValid, kTypeFieldCount };

struct ChangeType {
    QString bglx; // two characters: a digit, then a character from "A" to "z"
    QString bgsm; // at most five characters after trimming
    QString jfbz; // "1" or "0"
    QString xzbz; // "1" or "0"
    QString bz;   // "1" or "0"
};

// The entry check of one box: an empty text when the value passes, else the notice
// that names what the box must hold.
QString changeTypeProblem(ChangeTypeField field, const QString &text);

// Title of every notice of the change types.
inline const QString kChangeTypeTitle = QStringLiteral("提示：");

// All change types with their hidden key rid, in the order they were added.
ResultSet loadChangeTypes(const QSqlDatabase &db);

// The value a flag box stores: the flag without the blanks its check lets through.
QString storedFlag(const QString &text);

enum class TypeAdded {
    Added,
    FieldRefused, // a box fails its check: nothing is stored
    CodeTaken,    // a change type with that code exists already
};

// Adds a change type. Each box is checked again first; the first field that fails
// is returned through failedField (else -1). Any other failure throws DbError.
TypeAdded addChangeType(const QSqlDatabase &db, const ChangeType &t, int *failedField);

enum class ValiditySaved { Saved, NotAFlag, ChangedMeanwhile };

// Sets bz of the change type with the hidden key rid, only when the row still holds
// the value read before (another workstation may have changed it meanwhile). Only
// "0" and "1" are stored. When the row changed meanwhile, *current receives what it
// holds now.
ValiditySaved setChangeTypeValidity(const QSqlDatabase &db, qint64 rid, const QString &readValue,
                                    const QString &newValue, QString *current = nullptr);

} // namespace tas::reference
