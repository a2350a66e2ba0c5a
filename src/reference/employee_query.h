#pragma once
// The employee queries: the criteria routine gr_query shared by the employee query and
// the month-by-month contribution query, the two queries with their workbook rows, and
// the employee column export chosen from FIELD_LIST.
#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tas {
class Worksheet;
}

namespace tas::reference {

// One criterion: neutral (restricts nothing) or a condition. The condition's SQL is
// made of fixed column names and ? markers only; what the user typed travels in the
// bound values.
struct Condition {
    QString sql;
    QVariantList values;
    bool neutral() const { return sql.isEmpty(); }
};

// The criteria of an employee query, each kept until its own box is confirmed with
// Enter or its check box or list is clicked. The conditions name the columns gh, xm,
// sfzh, dwbm and bm, which both sources of the queries carry.
class gr_query
{
public:
    Condition query_0; // staff number
    Condition query_1; // name
    Condition query_2; // identity-card number
    Condition query_3; // birth year, or year and month
    Condition query_a; // male
    Condition query_b; // female
    Condition query_q; // departments
    Condition Query_DW; // unit

    // Every criterion neutral.
    void reset();
    // Enter in box i of the criteria boxes: 0 staff number, 1 name, 2 identity-card
    // number (each: equals the trimmed text, the ID number as the key reader reads it:
    // "x" and "Ｘ" find "X"; an empty box is neutral), 3 birth date
    // (2 characters the year, 4 the year and month; an empty box is neutral; any other
    // length keeps the earlier condition).
    void confirmBox(int i, const QString &text);
    void setMale(bool ticked);
    void setFemale(bool ticked);
    // The ticked department codes; none ticked means no department restriction.
    void setDepartments(const QStringList &codes);
    // The unit look-up's outcome: the unit's trimmed code when found, neutral when not.
    void setUnit(bool found, const QString &code);

    // All criteria joined with AND, with their values in order.
    Condition where(bool withDepartments) const;
};

// The departments of bm_view, highest code first: code and description.
struct DepartmentEntry {
    QString bm;
    QString BMSM;
};
QList<DepartmentEntry> departmentsDescending(const QSqlDatabase &db);

// The employees that the criteria select, from grb_bm, with the 13 captioned columns
// of the employee query, ordered by the numeric staff number.
PackedRows queryEmployees(const QSqlDatabase &db, const gr_query &criteria);

// The archived monthly contributions of the employees that the criteria select (no
// departments), from grb_fz_view_bak, with the 15 captioned columns, ordered by the
// numeric staff number and then by year-month, held packed as the grid shows them. The
// employer shares include their manual adjustments and are numbers (their 15-digit
// texts); every other cell is its text as stored, NULL kept.
PackedRows queryMonthlyContributions(const QSqlDatabase &db, const gr_query &criteria);

// The workbook rows of the two queries: title, header row 3, one row per result row
// from row 4 on.
void fillEmployeeSheet(Worksheet &ws, const PackedRows &employees);
void fillMonthlySheet(Worksheet &ws, const PackedRows &months);

// One exportable employee column: the column of GRB and its caption.
struct ExportField {
    QString field_name;
    QString sm;
};
// The rows of FIELD_LIST in stored order.
QList<ExportField> readFieldList(const QSqlDatabase &db);

// The GRB columns named by the chosen field names (each trimmed and cut to ten
// characters), in their order. A name that is not a column of GRB is refused: then
// `unknown` holds it and `columns` is empty.
struct ChosenColumns {
    QStringList columns;
    std::optional<QString> unknown;
};
ChosenColumns checkFieldNames(const QSqlDatabase &db, const QStringList &fieldNames);

// The message that refuses an export column that GRB does not have.
QString unknownFieldMessage(const QString &fieldName);

// Every employee of GRB with the checked columns, ordered by the numeric staff number.
ResultSet queryFieldExport(const QSqlDatabase &db, const QStringList &columns);

// The employee column export: title, the captions (trimmed, cut to twenty characters)
// in row 3, and from row 4 on the chosen columns of each employee.
void fillFieldExport(Worksheet &ws, const QStringList &captions, const ResultSet &employees);

} // namespace tas::reference
