#pragma once
// A new person brought into a unit by a change type: the amounts from the bases
// typed, and the employee row with its change record, added together.
#include "monthly/month_person.h"

#include <optional>

namespace tas::monthly {

// The base held between the limits (the lower limit tested last), and the four
// monthly amounts at it, as the texts the boxes show.
struct BaseAmounts {
    QString base, yl, el, sy, ylgrjz;
};
BaseAmounts newPersonAmounts(const PersonRates &p, const QString &baseText);

// The housing-fund base (0: no housing fund; otherwise at least the lower and at most
// the upper limit) and the employer and individual amounts.
struct FundAmounts {
    QString base, dwgjj, grgjj;
};
FundAmounts newPersonFund(const PersonRates &p, const QString &fundBaseText);

struct NewPerson {
    QString gh, xm, CJGZNY, gl92, sfzh;
    QString pjgz, yld, eld, SYD, yl2d;
    QString gjjpjgz, dwgjj, grgjj;
    QString dwbm, bglx, period;
};

// An employee on file (in any unit) whose identity number is sfzh, blanks around
// either not counting; nothing for an empty number. The first such employee by row.
struct IdNumberHolder {
    QString dwbm, gh, xm;
};
std::optional<IdNumberHolder> idNumberHolder(const QSqlDatabase &db, const QString &sfzh);

// In one transaction: checks the period, that the unit exists and that it has no
// employee with this staff number (blanks around the staff number and the unit code
// do not count, and are not stored); then adds the employee row (contributing this
// month, not last month, department "00", paying all three insurances) and the
// change record. Nothing is written unless the outcome is Saved.
SaveOutcome addNewPerson(const QSqlDatabase &db, const NewPerson &p);

} // namespace tas::monthly
