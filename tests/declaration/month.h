#pragma once
// The month the declaration tests start from: a new installation in March 2026 with
// the four employer rates given.
#include "db/db.h"
#include "reference/seed.h"

#include <QDate>

namespace tas::test {

// Employer pension, unemployment, basic medical and supplementary medical rates.
inline void setEmployerRates(const QSqlDatabase &db, const char *const rates[4])
{
    const char *codes[4] = {"dwyl", "dwsy", "dwel1", "dwel2"};
    for (int i = 0; i < 4; ++i)
        exec(db, "UPDATE CSB SET Val = ? WHERE cs = ?", {QString::fromUtf8(rates[i]), QString::fromLatin1(codes[i])});
}

inline void startMarch2026(const QSqlDatabase &db, const char *const rates[4])
{
    reference::seedInstallation(db, QDate(2026, 3, 1));
    setEmployerRates(db, rates);
}

// The rates of the worked examples: 22.5 and 2, 2 and 10.
inline const char *const kExampleRates[4] = {"22.5", "2", "2", "10"};

} // namespace tas::test
