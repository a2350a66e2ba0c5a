#pragma once
// The month's declaration to the social-insurance authority: the pension-and-
// unemployment sheet and the medical sheet computed from the parameters, the sums over
// the contributing employees (grb_sum) and the month's back payments (bjb_sum); their
// save as the month's declaration row of sbb; the archive SBBBAK of closed months;
// and the cell maps of the two declaration workbooks.
//
// Figures are shown and stored as text with at most 15 significant digits: sums and
// totals added exactly in decimal, the employer amounts raised to the next 0.1 yuan by
// F2j, everything in double precision.
#include "db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tas {
class Worksheet;
}

namespace tas::declaration {

// A sheet that cannot be computed or saved; the message names the cause in the
// user's words.
class SheetError : public DbRefusal
{
public:
    using DbRefusal::DbRefusal;
};

inline constexpr int kPensionLines = 18; // lines 1 to 18 (line 18, the contributors, is not stored)
inline constexpr int kMedicalLines = 10; // lines 1 to 10 (line 10, the total, is not stored)
inline constexpr int kStoredColumns = 27;

struct Sheet {
    QString ny;          // the declared period YYYYMM, the key of the declaration row
    QString label;       // the period as shown, "2004年02月"
    QStringList lines;   // lines 1 to n as displayed (index 0 is line 1)
    QString line(int n) const { return lines.value(n - 1); }
};

// "2004年02月" from "200402" (blanks around it ignored).
QString periodLabel(const QString &ny);

// Compute the sheets of the current period. Throw SheetError when a parameter is
// missing or unusable (a rate that is not a number, a period that is not YYYYMM),
// DbError when the database fails, and DbError with the cause SumOutOfRange naming
// the sum or the line when a sum or a computed line is beyond the largest number.
Sheet computePensionSheet(const QSqlDatabase &db);
Sheet computeMedicalSheet(const QSqlDatabase &db);

// Store the sheet's own positions of the month's declaration row (the pension sheet
// a1 to a17, the medical sheet sum_pjgz to eltcl2; both ny), adding the row when the
// month has none; the other sheet's positions are left as they are. One transaction.
// A month without contributors and back payments stores its zero sheet (a nil return).
// Throw SheetError for a sheet that is not complete or a period that
// is no longer the current one (nothing is written), DbError when the database fails
// (the row stays as it was).
void savePensionSheet(const QSqlDatabase &db, const Sheet &sheet);
void saveMedicalSheet(const QSqlDatabase &db, const Sheet &sheet);

// The 27 stored texts of every archived month, ordered by period; a column without a
// value reads as an empty text.
QList<QStringList> readArchive(const QSqlDatabase &db);

// The lines a history viewer shows from an archived row: the pension lines 1 to 17
// and the medical lines 1 to 10 (line 10 computed from lines 4, 6, 7 and 8).
QStringList archivedPensionLines(const QStringList &row);
QStringList archivedMedicalLines(const QStringList &row);

// Line 10 of the medical sheet: the exact sum of lines 4, 6, 7 and 8, each the
// lenient value of its text. A sum beyond the largest number is refused as every
// computed line's, naming line 10 (DbError, cause SumOutOfRange).
QString medicalTotal(const QString &l4, const QString &l6, const QString &l7, const QString &l8);

// The two workbooks: template in print/ and output in the report folder, same name.
inline constexpr const char *kPensionWorkbook = "养老失业结算表.xlsx";
inline constexpr const char *kMedicalWorkbook = "医疗结算表.xlsx";

// Fill the worksheet "sheet1" of the templates: the period label as text, every
// figure that is a plain number as a number, any other text as text, an empty text as
// an empty cell. Pension: B4 label, B8:B15 lines 1-8, D8:D15 lines 9-16, B17 line 17.
// Medical: D4 label, F7:F16 lines 1-10.
void fillPensionWorkbook(Worksheet &sheet, const QString &label, const QStringList &lines);
void fillMedicalWorkbook(Worksheet &sheet, const QString &label, const QStringList &lines);

} // namespace tas::declaration
