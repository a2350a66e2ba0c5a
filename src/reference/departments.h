#pragma once
// Departments (bma): the list, the look-up of one department other than the
// reserved "00", the next free code, and the single-row saves.
#include "db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tas::reference {

// The default department of every new employee; it is listed but never chosen or changed.
inline const QString kDefaultDepartment = QStringLiteral("00");

struct DepartmentFound {
    int rows = 0;             // 0 not found, 1 found, more ambiguous
    QString bm;               // code of the first row found
    QStringList descriptions; // BMsm1 to bmsm5 of the first row (empty for a missing value)
};

// All departments, "00" included, ordered by the number of their code.
ResultSet loadDepartments(const QSqlDatabase &db);

// The departments other than "00" whose code equals the code as typed.
DepartmentFound lookupDepartment(const QSqlDatabase &db, const QString &code);

// The highest department code by number, as the plain text of that number ("0"
// when there is no department).
QString highestDepartmentCode(const QSqlDatabase &db);

// The code a new department gets after the highest one: its number plus one, kept
// at two digits ("05" -> "06", "09" -> "10", "" -> "01").
QString departmentCodeAfter(const QString &highest);

// Rewrites the five descriptions of the department with this code ("00" is never
// changed). Returns false when no such department exists.
bool updateDepartment(const QSqlDatabase &db, const QString &code, const QStringList &descriptions);

enum class DepartmentAdded {
    Added,
    CodeTaken, // another workstation added a department with that code meanwhile
};

// Adds a department with the code and its five descriptions. Any other failure
// throws DbError.
DepartmentAdded addDepartment(const QSqlDatabase &db, const QString &code, const QStringList &descriptions);

} // namespace tas::reference
