#pragma once
// The system's number rules: one rounding (sswr, half up on the 15-digit decimal
// text), one lenient reading of amount texts (val), and one way to write numbers
// as text (plain positional form, never an exponent, never a trailing ".0").
#include <QString>
#include <cstdint>
#include <QVariant>
#include <stdexcept>
#include <string>
#include <vector>

namespace tas {

// x written with at most 15 significant digits in positional notation, without a
// leading zero before the point (".45", "-.5"), as the rounding works on it.
std::string decimalText15(double x);

// Whether x, taken with its 15 significant digits, is a number a double holds: false
// for infinity and not-a-number, and from 1.79769313486232e308 on in size, where the
// 15-digit text of x lies beyond the largest double and every reading of it gives 0.
bool fifteenDigitsInRange(double x);

// Half-up rounding to n decimals decided on the (n+1)-th digit of the 15-digit text.
// 0 for x == 0 or n < 0. Negative values round half away from zero.
double sswr(double x, int n);

// Raise an amount to the next 0.1 yuan: sswr(x + 0.04, 1).
double F2j(double x);

// Monthly housing-fund amount in whole yuan, held between the amounts at the upper
// and the lower base limit (the upper clamp first, so crossed limits give the lower).
double F_gjjjfe(double base, double rate, double maxbase, double minbase);

// The same routine for many bases at one rate and one pair of limits: the two limit
// amounts are worked out once.
class FundAmount
{
public:
    FundAmount(double rate, double maxbase, double minbase);
    double operator()(double base) const;

private:
    double m_rate;
    double m_hi;
    double m_lo;
};

// The blanks around a number, one definition for every reading of numbers: space,
// tab, carriage return and line feed. Anything else (a form feed, a full-width
// blank) is not a blank: the lenient reading stops at it, the strict one refuses it.
inline constexpr char kNumberBlanks[] = " \t\r\n";
bool isNumberBlank(QChar c);

// Lenient numeric value: the leading number of the text (after leading blanks), 0
// when there is none; NULL and empty read 0; numbers pass through unchanged. A
// number beyond the range of a double (too large, or so small that it would read as
// 0 only by underflow) reads 0, as no number does.
double val(QStringView text);
double val(const QVariant &v);
// The same reading of a UTF-8 text.
double valUtf8(const char *text, qsizetype size);

// The strict reading: a plain decimal number ("1234", " 980.5", ".5", "12."), blanks
// (as above) around it allowed, no sign, no exponent, nothing else. Its value in *out
// when given.
bool plainDecimal(QStringView text, double *out = nullptr);

// An exact sum of amounts: each term counts with its 15-digit decimal value (the
// digits decimalText15 gives), and the total is exact, the same in any order of the
// terms. Non-finite terms count 0. The database's money sums give the same result.
class ExactSum
{
public:
    void add(double x);
    // Adds the value of a UTF-8 text that is blank (0) or a plain decimal (blanks
    // around it, a sign, digits with at most one point) of at most 15 significant
    // digits, read from its digits without the way through a double, with the same
    // result as add(valUtf8(text, size)). False, adding nothing, for any other text.
    bool addPlainDecimal(const char *text, qsizetype size);
    // Adds the exact value of a decimal text of any length (blanks around it, a sign,
    // digits with at most one point), every digit counting: an exact total as
    // exactText() or the database's exact sums give it. False, adding nothing, for any
    // other text.
    bool addExactDecimal(const char *text, qsizetype size);
    // The exact total rounded to the nearest double.
    double value() const;
    // Whether the total, rounded to its 15 digits, is still a number (fifteenDigitsInRange
    // of value()): a sum beyond the largest double has no value, and is no 0 either.
    bool inRange() const;
    // The exact total in positional decimal form ("-12.05", "0").
    std::string exactText() const;

private:
    // Magnitudes of the positive and the negative terms in base 10^9, least
    // significant limb first; the total is (positive - negative) * 10^m_exponent.
    std::vector<std::uint32_t> m_positive, m_negative;
    int m_exponent = 0;
    bool m_empty = true;
    void rescale(int exponent);
    // Adds (-1 if negative) * digits * 10^exponent, digits not 0.
    void addDigits(std::uint64_t digits, int exponent, bool negative);
    // The magnitude of the total with its sign.
    std::vector<std::uint32_t> difference(bool *negative) const;
};

// A number as typed through a Chinese input method, in the characters the number
// routines read: full-width digits (０-９), full-width points and the ideographic
// full stop (．。), full-width and typographic minus signs (－ −) and full-width plus
// (＋) become their ASCII forms, the ideographic and no-break blanks a plain blank.
// Every other character stays as it is; the length does not change.
QString typedNumberText(QStringView text);
// The kinds of key. A code (a unit code, a staff number) keeps the case of its
// letters as typed; an ID number's one letter, its check letter, is stored and looked
// up as the capital X.
enum class KeyKind { Code, IdNumber };
// A key's characters as typed through a Chinese input method, in the characters keys
// are stored in: every full-width form of an ASCII character (U+FF01..U+FF5E: digits,
// letters and signs, "Ｘ" is "X") becomes that character, and the rest as
// typedNumberText reads it (the ideographic full stop, the typographic minus, the
// ideographic and no-break blanks); in an ID number "x" becomes "X". Every other
// character stays as it is; the length does not change.
QString typedKeyCharacters(QStringView text, KeyKind kind = KeyKind::Code);
// The one key reader: a key (a unit code, a staff number, an ID number) as typed,
// typedKeyCharacters without the blanks of any kind before and after it ("　００７" is
// "007", "１１０１０１１９９００１０１１２３ｘ" as an ID number "11010119900101123X").
// A text of blanks only is no key: the empty text.
QString typedKeyText(QStringView text, KeyKind kind = KeyKind::Code);

// What a box for an amount, a base or a count holds, read strictly: after
// typedNumberText, a plain decimal number with an optional minus sign ("-12.5",
// "１２００"), blanks around it allowed, or nothing at all. Anything else ("1e308",
// "1,234.5", "abc") is not a number, and a number of kLargestTypedAmount or more in
// size is beyond any amount an office has. Only Number and Empty may be stored.
enum class TypedAmount { Number, Empty, NotANumber, TooLarge };
inline constexpr double kLargestTypedAmount = 1e12;
// The counts of months a box takes: over a working life (months contributed or
// back-paid so far), and within one calendar year.
inline constexpr int kMostMonthsSoFar = 999;
inline constexpr int kMonthsOfAYear = 12;
// *stored receives the number's plain text (numberText: "12" for " 12 ", "12." or
// "０１２", "0" for "-0"; the empty text for Empty) and *value its value (0 for
// Empty), when the text is a Number or Empty.
TypedAmount readTypedAmount(QStringView typed, QString *stored = nullptr, double *value = nullptr);

// A figure that has no text: infinity, not-a-number, or a number whose 15 digits lie
// beyond the largest double (fifteenDigitsInRange is false), such as an overflowed sum.
// Any text of it would be wrong (every reading of "0" or of the 15 digits gives 0), so
// the number texts below throw this instead; the failure handler tells the user that an
// amount is beyond the range, and a write in progress is rolled back.
class NumberOutOfRange : public std::range_error
{
public:
    explicit NumberOutOfRange(double x);
};
// x itself when it has a text; throws NumberOutOfRange otherwise. For the routines
// that write a number in a form of their own (decimalText15 gives "0" for any of them).
double numberWithText(double x);

// Plain text of a number for storage and display: 15 significant digits, positional,
// "0.45" rather than ".45", no exponent, no trailing zeros or point. Throws
// NumberOutOfRange for a number that has no such text.
QString numberText(double x);
// The same with a leading blank when the number is not negative, the form the
// system writes into amount columns.
QString amountText(double x);
// The same two texts as UTF-8 bytes (they are ASCII), for bulk work.
QByteArray numberTextUtf8(double x);
QByteArray amountTextUtf8(double x);

} // namespace tas
