#pragma once
// One employee's row of grb_d as the employee record window edits it: the look-up by
// staff number and unit code, the checks of the formatted boxes, the department
// description, and the save to exactly the row that was looked up.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tas::reference {

// The columns of grb_d that the employee record shows and saves, as texts (yes/no
// columns as flags). rid names the row; it is 0 for a record not read from the table.
struct EmployeeRecord {
    qint64 rid = 0;
    QString dwbm;
    QString gh, xm, CJGZNY, gl92, sfzh;
    QString LJJFY, LJJFZE, LJGRJF, dnjfy, dnjfze, dngrjf;
    QString bm, lxdh, lxdz, yzbm;
    bool Y = false, e = false, s = false;
};

struct EmployeeFound {
    int rows = 0;            // 0 not found, 1 found, more ambiguous
    EmployeeRecord record;   // the first row found
};

// The grb_d rows whose gh and dwbm equal the two texts exactly as typed.
EmployeeFound findEmployee(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

// The description (BMSM) of the department whose code equals code, from bm_view;
// nothing when there is no such department. An empty description reads as "".
std::optional<QString> departmentText(const QSqlDatabase &db, const QString &code);

// The formatted boxes of the record, each checked by counting its characters.
enum class EmployeeField { StartOfWork, Service92, IdentityNumber };

// The notice for a text that does not fit its field, or nothing when it fits.
std::optional<QString> fieldProblem(EmployeeField field, const QString &text);

// The first field of the record that does not fit, with its notice.
struct FieldProblem {
    EmployeeField field;
    QString notice;
};
std::optional<FieldProblem> recordProblem(const EmployeeRecord &r);

// Writes the personal, counter, department, contact and yes/no columns of the row that
// was looked up (r.rid), provided it still carries the staff number and unit code it
// was found by (r.gh, r.dwbm), in one transaction. ChangedMeanwhile when no such row
// is left; nothing is written then. Throws DbError when the database refuses the write.
enum class EmployeeSaved { Saved, ChangedMeanwhile };
EmployeeSaved saveEmployee(const QSqlDatabase &db, const EmployeeRecord &r);

} // namespace tas::reference
