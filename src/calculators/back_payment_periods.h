#pragma once
// The built-in periods of the back-payment calculator for pension, medical and
// unemployment insurance: for each kind its employer periods (priced on the unit's
// average wage) and its employee periods (priced on the individual base), with their
// rates, and for pension the share credited to the individual account.
#include <QList>
#include <QString>

namespace tas::calculators {

enum class Kind { Pension, Medical, Unemployment };

// The unit average-wage boxes Textd(0) to Textd(10) and Textd(71); index 11 stands
// for Textd(71), the wage of April to December 2000.
inline constexpr int kWageBoxes = 12;
inline constexpr int kWage2000AprDec = 11;
// The form's element number of a wage box index (0..10, 71).
inline int wageBoxElement(int index) { return index == kWage2000AprDec ? 71 : index; }

struct Period {
    QString label;    // the result label of the tab
    QString first;    // first year-month
    QString last;     // last year-month
    QString text;     // the period text at the head of its caption
    int box = 0;      // employer: wage box index; employee: contribution year
    double rate = 0;  // percent
    // Pension employee periods only: the share of the base credited to the
    // individual account (percent), its monthly cap (0: none) and the fixed
    // monthly social part.
    double accountRate = 0;
    double accountCap = 0;
    double socialPart = 0;
};

struct KindTable {
    Kind kind;
    QString insuranceStart; // the first month of that insurance
    QList<Period> employer;
    QList<Period> employee;
};

const KindTable &kindTable(Kind kind);

} // namespace tas::calculators
