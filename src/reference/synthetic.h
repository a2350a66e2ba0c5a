#pragma once
// A synthetic installation for trials, demonstrations and measurements: units,
// departments and employees with plausible Chinese names, valid-looking 18-character
// identity numbers, bases and the amounts that the current parameters give.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

class QRandomGenerator;

namespace tas::reference {

struct SyntheticOptions {
    int units = 10;
    int employees = 1000;
    int departments = 5;
    quint32 seed = 1; // the same seed gives the same installation
};

struct SyntheticCounts {
    int units = 0;
    int departments = 0;
    int employees = 0;
};

// Adds the installation data where missing, then the units (codes after the highest
// existing one, three digits), the departments (two digits after the highest one) and
// the employees, spread over the new units and all departments; staff numbers follow
// the highest existing one. Everything in one transaction. Throws DbError, or
// std::invalid_argument when the codes would run out (999 units, 99 departments).
SyntheticCounts generateInstallation(const QSqlDatabase &db, const SyntheticOptions &options);

// Creates (or opens) the main database file at path as the program's connection,
// creates its schema and adds a synthetic installation. False with a message when
// the file cannot be opened; DbError when a statement fails.
bool createSyntheticMainDatabase(const QString &path, const SyntheticOptions &options, QString *error);

// Archives one closed month of every employee into the month-by-month archive, as a
// month-end close would leave it: the current amounts, the employer shares taken
// from the account, medical and unemployment amounts, no manual adjustments. Returns
// the rows added.
int archiveSyntheticMonth(const QSqlDatabase &db, const QString &period);

// The check character of an 18-character identity number from its first 17 digits
// (weights 2^(17-i) mod 11, ISO 7064 MOD 11-2): "0" to "9" or "X".
QChar identityCheckCharacter(const QString &first17);

// A valid-looking identity number: a region code, the birth date, a sequence whose
// last digit is odd for a man and even for a woman, and the check character.
QString syntheticIdentityNumber(QRandomGenerator &rng, const QDate &birth, bool male);

// A plausible Chinese name: a common surname and one or two given characters.
QString syntheticName(QRandomGenerator &rng);

} // namespace tas::reference
