#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tas {

namespace {

// The 15 significant digits of a finite x other than 0, trailing zeros dropped, and
// where the point goes: |x| = 0.d[0]d[1]...d[n-1] x 10^pointAt. Worked out in fixed
// buffers: the rounding runs for every amount of every employee.
struct Digits15 {
    char d[16];
    int n = 0;
    int pointAt = 0;
    bool negative = false;
    char text[32]; // |x| in scientific form, NUL-terminated: the same decimal number
};

Digits15 digits15(double x)
{
    Digits15 g;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific, 14);
    const char *p = buf;
    if (*p == '-') {
        g.negative = true;
        ++p;
    }
    const size_t length = size_t(res.ptr - p);
    std::copy(p, static_cast<const char *>(res.ptr), g.text);
    g.text[length] = '\0';
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            g.d[g.n++] = *p;
    int exponent = 0;
    const char *e = p + 1;
    if (e < res.ptr && *e == '+')
        ++e;
    std::from_chars(e, res.ptr, exponent);
    while (g.n > 1 && g.d[g.n - 1] == '0')
        --g.n;
    g.pointAt = exponent + 1;
    return g;
}

// 10^n; the powers up to 10^22 are exact doubles, so a table gives what pow gives.
double powerOfTen(int n)
{
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n >= 0 && n <= 22 ? exact[n] : std::pow(10.0, n);
}

} // namespace

std::string decimalText15(double x)
{
    if (x == 0 || !std::isfinite(x))
        return "0";
    const Digits15 g = digits15(x);
    std::string out;
    out.reserve(size_t(std::abs(g.pointAt)) + 20);
    if (g.negative)
        out += '-';
    if (g.pointAt <= 0) {
        out += '.';
        out.append(size_t(-g.pointAt), '0');
        out.append(g.d, size_t(g.n));
    } else if (g.pointAt >= g.n) {
        out.append(g.d, size_t(g.n));
        out.append(size_t(g.pointAt - g.n), '0');
    } else {
        out.append(g.d, size_t(g.pointAt));
        out += '.';
        out.append(g.d + g.pointAt, size_t(g.n - g.pointAt));
    }
    return out;
}

bool fifteenDigitsInRange(double x)
{
    if (!std::isfinite(x))
        return false;
    if (std::fabs(x) < 1e308)
        return true;
    // The largest 15-digit number a double holds is 1.79769313486231e308.
    const Digits15 g = digits15(x);
    return g.pointAt < 309 || (g.pointAt == 309 && std::string(g.d, size_t(g.n)) <= "179769313486231");
}

double sswr(double x, int n)
{
    if (x == 0 || n < 0 || !std::isfinite(x))
        return 0;
    const Digits15 g = digits15(x);
    double result;
    if (g.n - g.pointAt <= n) {
        // No more decimals than asked for: the 15-digit number itself.
        result = std::strtod(g.text, nullptr);
    } else {
        // Digit n after the point decides; the digits before it, as a whole number,
        // are raised by one when it is 5 or more.
        const int decider = g.pointAt + n;
        const int D = decider >= 0 ? g.d[decider] - '0' : 0;
        std::uint64_t T = 0; // at most 15 digits: fits in 64 bits
        for (int i = 0; i < decider; ++i)
            T = T * 10 + std::uint64_t(g.d[i] - '0');
        if (D >= 5)
            T += 1;
        result = double(T) / powerOfTen(n);
    }
    return g.negative ? -result : result;
}

double F2j(double x)
{
    return sswr(x + 0.04, 1);
}

FundAmount::FundAmount(double rate, double maxbase, double minbase)
    : m_rate(rate), m_hi(sswr(rate * maxbase / 100, 0)), m_lo(sswr(rate * minbase / 100, 0))
{
}

double FundAmount::operator()(double base) const
{
    if (base == 0)
        return 0;
    // A base so large that the amount overflows is above the upper limit (and one so
    // far below zero below the lower): the infinite product is held like any other.
    const double product = base * m_rate / 100;
    double a = std::isfinite(product) ? sswr(product, 0) : product;
    if (a > m_hi)
        a = m_hi;
    if (a < m_lo)
        a = m_lo;
    return a;
}

double F_gjjjfe(double base, double rate, double maxbase, double minbase)
{
    return FundAmount(rate, maxbase, minbase)(base);
}

bool isNumberBlank(QChar c)
{
    for (const char *b = kNumberBlanks; *b; ++b)
        if (c == QLatin1Char(*b))
            return true;
    return false;
}

static bool isBlankByte(char c)
{
    return isNumberBlank(QLatin1Char(c));
}

static double leadingNumber(const char *p, const char *end)
{
    while (p < end && isBlankByte(*p))
        ++p;
    const char *start = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char *digitsStart = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    bool intDigits = p > digitsStart;
    bool fracDigits = false;
    if (p < end && *p == '.') {
        const char *q = p + 1;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        fracDigits = q > p + 1;
        if (intDigits || fracDigits)
            p = q;
    }
    if (!intDigits && !fracDigits)
        return 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *expDigits = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        if (q > expDigits)
            p = q;
    }
    if (*start == '+')
        ++start;
    // strtod is given the number alone (it would read "0x1A" as hexadecimal where
    // the reading above stops at the 0); amounts fit the buffer on the stack.
    const size_t n = size_t(p - start);
    char small[64];
    std::string large;
    const char *number = small;
    if (n < sizeof small) {
        std::memcpy(small, start, n);
        small[n] = 0;
    } else {
        large.assign(start, p);
        number = large.c_str();
    }
    const double x = std::strtod(number, nullptr);
    // Out of range: strtod gives an infinity (or 0 for an underflow).
    return std::isfinite(x) ? x : 0;
}

double valUtf8(const char *text, qsizetype size)
{
    return leadingNumber(text, text + size);
}

double val(QStringView text)
{
    QByteArray latin = text.toUtf8();
    return leadingNumber(latin.constData(), latin.constData() + latin.size());
}

double val(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    default:
        return val(QStringView(v.toString()));
    }
}

bool plainDecimal(QStringView text, double *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    while (i < n && isNumberBlank(text[i]))
        ++i;
    const qsizetype start = i;
    while (digit(i))
        ++i;
    bool any = i > start;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype fraction = i;
        while (digit(i))
            ++i;
        any = any || i > fraction;
    }
    if (!any)
        return false;
    const qsizetype end = i;
    while (i < n && isNumberBlank(text[i]))
        ++i;
    if (i != n)
        return false;
    if (out)
        *out = val(text.mid(start, end - start));
    return true;
}

namespace {

constexpr std::uint32_t kLimb = 1000000000u; // 10^9
constexpr std::uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// m += v * 10^(9 * at), v below 10^27.
void addAt(std::vector<std::uint32_t> &m, unsigned __int128 v, size_t at)
{
    for (size_t i = at; v != 0; ++i) {
        if (i >= m.size())
            m.resize(i + 1, 0);
        v += m[i];
        m[i] = std::uint32_t(v % kLimb);
        v /= kLimb;
    }
}

void multiplyByPowerOf10(std::vector<std::uint32_t> &m, int k)
{
    if (m.empty())
        return;
    const std::uint32_t f = kPow10[k % 9];
    std::uint64_t carry = 0;
    for (std::uint32_t &limb : m) {
        const std::uint64_t x = std::uint64_t(limb) * f + carry;
        limb = std::uint32_t(x % kLimb);
        carry = x / kLimb;
    }
    if (carry)
        m.push_back(std::uint32_t(carry));
    m.insert(m.begin(), size_t(k / 9), 0);
}

void trim(std::vector<std::uint32_t> &m)
{
    while (!m.empty() && m.back() == 0)
        m.pop_back();
}

int compare(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// The digits of a magnitude, most significant first; "0" for none.
std::string digitsOf(const std::vector<std::uint32_t> &m)
{
    if (m.empty())
        return "0";
    std::string out = std::to_string(m.back());
    for (size_t i = m.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(m[i]);
        out += std::string(9 - limb.size(), '0') + limb;
    }
    return out;
}

} // namespace

void ExactSum::rescale(int exponent)
{
    multiplyByPowerOf10(m_positive, m_exponent - exponent);
    multiplyByPowerOf10(m_negative, m_exponent - exponent);
    m_exponent = exponent;
}

void ExactSum::add(double x)
{
    if (x == 0 || !std::isfinite(x))
        return;
    // The 15 significant digits as a whole number and the power of ten after them.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits = digits * 10 + std::uint64_t(*p - '0');
    int exponent = 0;
    const char *e = p + 1;
    if (e < res.ptr && *e == '+')
        ++e;
    std::from_chars(e, res.ptr, exponent);
    addDigits(digits, exponent - 14, negative);
}

bool ExactSum::addPlainDecimal(const char *text, qsizetype size)
{
    const char *p = text;
    const char *end = text + size;
    while (p < end && isBlankByte(*p))
        ++p;
    if (p == end)
        return true; // blank: 0
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // The significant digits without the zeros after them, which only move the point.
    std::uint64_t digits = 0;
    int significant = 0, exponent = 0, count = 0, zeros = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9')
            break;
        ++count;
        if (point)
            --exponent;
        if (*p == '0') {
            if (digits)
                ++zeros;
            continue;
        }
        // Beyond 15 digits the number is rounded on the way through the double.
        significant += zeros + 1;
        if (significant > 15)
            return false;
        for (; zeros > 0; --zeros)
            digits *= 10;
        digits = digits * 10 + std::uint64_t(*p - '0');
    }
    while (p < end && isBlankByte(*p))
        ++p;
    if (p != end || count == 0)
        return false;
    if (digits == 0)
        return true;
    exponent += zeros;
    // Near the ends of a double's range the number is lost on the way through it.
    if (exponent + significant > 300 || exponent < -300)
        return false;
    addDigits(digits, exponent, negative);
    return true;
}

bool ExactSum::addExactDecimal(const char *text, qsizetype size)
{
    const char *p = text;
    const char *end = text + size;
    while (p < end && isBlankByte(*p))
        ++p;
    while (end > p && isBlankByte(end[-1]))
        --end;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    // The digits as they stand and the power of ten after the last of them.
    std::string digits;
    int exponent = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits += *p;
            exponent -= point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits.empty())
        return false;
    // From the last digit on, in pieces of 18 digits, each at its own power of ten.
    for (size_t stop = digits.size(); stop > 0;) {
        const size_t start = stop > 18 ? stop - 18 : 0;
        std::uint64_t piece = 0;
        for (size_t i = start; i < stop; ++i)
            piece = piece * 10 + std::uint64_t(digits[i] - '0');
        if (piece)
            addDigits(piece, exponent + int(digits.size() - stop), negative);
        stop = start;
    }
    return true;
}

void ExactSum::addDigits(std::uint64_t digits, int exponent, bool negative)
{
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    if (m_empty) {
        m_exponent = exponent;
        m_empty = false;
    } else if (exponent < m_exponent) {
        rescale(exponent);
    }
    const int shift = exponent - m_exponent;
    addAt(negative ? m_negative : m_positive, (unsigned __int128)digits * kPow10[shift % 9], size_t(shift / 9));
}

std::vector<std::uint32_t> ExactSum::difference(bool *negative) const
{
    std::vector<std::uint32_t> a = m_positive, b = m_negative;
    trim(a);
    trim(b);
    *negative = compare(a, b) < 0;
    if (*negative)
        std::swap(a, b);
    std::int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        std::int64_t d = std::int64_t(a[i]) - borrow - (i < b.size() ? std::int64_t(b[i]) : 0);
        borrow = d < 0 ? 1 : 0;
        a[i] = std::uint32_t(d + borrow * kLimb);
    }
    trim(a);
    if (a.empty())
        *negative = false;
    return a;
}

double ExactSum::value() const
{
    bool negative = false;
    const std::vector<std::uint32_t> m = difference(&negative);
    if (m.empty())
        return 0;
    // strtod rounds the exact decimal text to the nearest double.
    const std::string text = (negative ? "-" : "") + digitsOf(m) + "e" + std::to_string(m_exponent);
    return std::strtod(text.c_str(), nullptr);
}

bool ExactSum::inRange() const
{
    return fifteenDigitsInRange(value());
}

std::string ExactSum::exactText() const
{
    bool negative = false;
    const std::vector<std::uint32_t> m = difference(&negative);
    if (m.empty())
        return "0";
    std::string digits = digitsOf(m);
    if (m_exponent >= 0) {
        digits += std::string(size_t(m_exponent), '0');
    } else {
        const size_t decimals = size_t(-m_exponent);
        if (digits.size() <= decimals)
            digits.insert(0, decimals - digits.size() + 1, '0');
        digits.insert(digits.size() - decimals, ".");
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    return negative ? "-" + digits : digits;
}

namespace {

// The shortest text that reads back as x ("inf", "1.7976931348623157e+308"), for the log.
std::string shortestText(double x)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, res.ptr);
}

} // namespace

NumberOutOfRange::NumberOutOfRange(double x) : std::range_error("number out of range: " + shortestText(x)) {}

double numberWithText(double x)
{
    if (!fifteenDigitsInRange(x))
        throw NumberOutOfRange(x);
    return x;
}

namespace {

// numberText with room for the leading blank of amountText.
QByteArray numberBytes(double x, bool blankWhenNotNegative)
{
    const std::string s = decimalText15(numberWithText(x));
    QByteArray out;
    out.reserve(qsizetype(s.size()) + 2);
    if (blankWhenNotNegative && !(x < 0))
        out += ' ';
    if (s[0] == '.') {
        out += '0';
        out.append(s.data(), qsizetype(s.size()));
    } else if (s.size() > 1 && s[0] == '-' && s[1] == '.') {
        out += "-0";
        out.append(s.data() + 1, qsizetype(s.size() - 1));
    } else {
        out.append(s.data(), qsizetype(s.size()));
    }
    return out;
}

} // namespace

QByteArray numberTextUtf8(double x)
{
    return numberBytes(x, false);
}

QByteArray amountTextUtf8(double x)
{
    return numberBytes(x, true);
}

QString numberText(double x)
{
    return QString::fromLatin1(numberBytes(x, false));
}

QString amountText(double x)
{
    return QString::fromLatin1(numberBytes(x, true));
}

QString typedNumberText(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'．' || u == u'。')
            c = QLatin1Char('.');
        else if (u == u'－' || u == u'−')
            c = QLatin1Char('-');
        else if (u == u'＋')
            c = QLatin1Char('+');
        else if (u == u'\u3000' || u == u'\u00A0')
            c = QLatin1Char(' ');
    }
    return out;
}

QString typedKeyCharacters(QStringView text, KeyKind kind)
{
    QString out = typedNumberText(text);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The full-width forms U+FF01..U+FF5E stand in the order of ASCII '!'..'~'.
        if (u >= u'\uFF01' && u <= u'\uFF5E')
            c = QChar(char16_t(u - 0xFEE0));
        if (kind == KeyKind::IdNumber && c == QLatin1Char('x'))
            c = QLatin1Char('X');
    }
    return out;
}

QString typedKeyText(QStringView text, KeyKind kind)
{
    return typedKeyCharacters(text, kind).trimmed();
}

TypedAmount readTypedAmount(QStringView typed, QString *stored, double *value)
{
    const QString ascii = typedNumberText(typed);
    qsizetype begin = 0, end = ascii.size();
    while (begin < end && isNumberBlank(ascii[begin]))
        ++begin;
    while (end > begin && isNumberBlank(ascii[end - 1]))
        --end;
    const QString text = ascii.mid(begin, end - begin);
    double v = 0;
    if (!text.isEmpty()) {
        const bool negative = text.startsWith(QLatin1Char('-'));
        const QStringView digits = negative ? QStringView(text).mid(1) : QStringView(text);
        if (digits.isEmpty() || isNumberBlank(digits.front()) || !plainDecimal(digits, &v))
            return TypedAmount::NotANumber;
        // A plain decimal too long for a double reads 0 leniently: count its digits.
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        QStringView whole = point < 0 ? digits : digits.left(point);
        while (whole.startsWith(QLatin1Char('0')))
            whole = whole.mid(1);
        if (whole.size() > 12 || v >= kLargestTypedAmount)
            return TypedAmount::TooLarge;
        if (negative)
            v = -v;
    }
    // The number's plain text is stored, not the typed form: "12.", "012" and " 12 "
    // are all 12, and "-0" is 0.
    if (v == 0)
        v = 0;
    if (stored)
        *stored = text.isEmpty() ? QString(text) : numberText(v);
    if (value)
        *value = v;
    return text.isEmpty() ? TypedAmount::Empty : TypedAmount::Number;
}

} // namespace tas
