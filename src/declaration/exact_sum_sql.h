#pragma once
// Exact sums of money: each amount counts with the decimal value of its 15-digit text
// (the value the system's rounding and number texts work on), and the sum is kept as
// a scaled whole number, so it does not depend on the order of the rows or on binary
// floating point. The SQL side: the aggregate dsum(x) on SQLite connections;
// PostgreSQL sums such values as numeric.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace tas::declaration {

// A running exact decimal sum. All-zero memory is an empty sum (SQLite hands it out
// that way as an aggregate's context).
struct DecimalSum {
    __int128 units;  // the sum times 10^scale
    int scale;       // decimals kept
    bool any;        // at least one amount added
    bool overflow;   // the sum left the range that can be kept exactly

    // Adds the decimal value of the 15-digit text of x.
    void add(double x);
    // Adds the lenient numeric value of an amount text (its leading number, 0 when it
    // has none), the same value as through val() and its 15-digit text.
    void addText(const char *text, int size);
    // Adds the lenient numeric value of a stored amount; a null value adds nothing.
    void add(const QVariant &v);
    // The sum in plain decimal form ("450.5", "0.3", "-12"); "0" for an empty sum.
    QString text() const;
    // Adds digits / 10^decimals.
    void addScaled(__int128 digits, int decimals);
    double value() const;
};

DecimalSum decimalSum();

// Installs dsum(x) on an SQLite connection (the aggregate that the stored sum queries
// use there); nothing to do on PostgreSQL. Safe to call again. Throws DbError when
// the function cannot be installed.
void installExactSum(const QSqlDatabase &db);

} // namespace tas::declaration
