#pragma once
// An employee's back-payment row of the month (BJB), one per staff number and unit.
// Every writer (the back-payment record, the base adjustment, the back-payment
// calculator) goes through writeBackPaymentRow: it adds the row when there is none
// and says per column whether the value is set, added to, or left as it is.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tas::monthly {

enum class ColumnWrite { Leave, Set, Add };

struct AmountWrite {
    ColumnWrite how = ColumnWrite::Leave;
    double value = 0;
    static AmountWrite set(double v) { return {ColumnWrite::Set, v}; }
    static AmountWrite add(double v) { return {ColumnWrite::Add, v}; }
};

// The amount columns of BJB in their order.
enum BjbAmount {
    ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ, zryue, dwgjjbj, grgjjbj,
    BjbAmountCount
};
// The column name of an amount.
QString bjbColumn(BjbAmount a);

struct BackPaymentWrite {
    QString gh;
    QString dwbm;
    std::optional<QString> xm;    // set when given
    std::optional<QString> bgny;  // set when given; a new row gets the period anyway
    AmountWrite amounts[BjbAmountCount];
};

// SumTooLarge: an added amount would go beyond what the record window's box for it
// takes; nothing is written, and the caller's transaction is to be rolled back.
enum class BackPaymentOutcome { Added, Updated, SumTooLarge };

// Whether the record window's box for the column takes the value: the months so far
// up to kMostMonthsSoFar, the months of the year up to kMonthsOfAYear, an amount
// below kLargestTypedAmount (in size).
bool withinBoxLimit(BjbAmount a, double value);

// Inside one transaction (joining the caller's): adds the row of gh + dwbm when there
// is none, with bgny = period and the name, or else locks the existing one; then
// writes the columns. An added amount is old + new, a missing old value counting 0,
// their exact sum kept to 15 significant digits. A column left alone on a new row stays empty.
// Throws DbError.
BackPaymentOutcome writeBackPaymentRow(const QSqlDatabase &db, const BackPaymentWrite &w, const QString &period);

// The row of gh + dwbm as the record window shows it: the amounts as texts, an empty
// value as the empty text.
struct BackPaymentRow {
    QString gh, xm, bgny;
    QString amounts[BjbAmountCount];
};
std::optional<BackPaymentRow> readBackPaymentRow(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

} // namespace tas::monthly
