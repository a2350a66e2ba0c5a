#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tas {

std::string decimalText15(double x)
{
    if (x == 0 || !std::isfinite(x))
        return "0";
    // Scientific form with 15 significant digits, then laid out positionally.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    std::string sci(buf, res.ptr);
    bool negative = false;
    size_t pos = 0;
    if (sci[0] == '-') {
        negative = true;
        pos = 1;
    }
    size_t e = sci.find('e');
    std::string mantissa = sci.substr(pos, e - pos);
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // digits d1 d2 ... with the point after position exponent+1
    std::string out;
    int pointAt = exponent + 1;
    if (pointAt <= 0) {
        out = "." + std::string(size_t(-pointAt), '0') + digits;
    } else if (size_t(pointAt) >= digits.size()) {
        out = digits + std::string(size_t(pointAt) - digits.size(), '0');
    } else {
        out = digits.substr(0, size_t(pointAt)) + "." + digits.substr(size_t(pointAt));
    }
    return negative ? "-" + out : out;
}

double sswr(double x, int n)
{
    if (x == 0 || n < 0)
        return 0;
    std::string s = decimalText15(x);
    bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    size_t dot = s.find('.');
    std::string I = dot == std::string::npos ? s : s.substr(0, dot);
    std::string F = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    double result;
    if (F.size() <= size_t(n)) {
        result = std::strtod((I + "." + F).c_str(), nullptr);
    } else {
        int D = F[size_t(n)] - '0';
        std::string t = I + F.substr(0, size_t(n));
        // At most 15 significant digits plus leading zeros: fits in 64 bits.
        std::uint64_t T = 0;
        for (char c : t)
            T = T * 10 + std::uint64_t(c - '0');
        if (D >= 5)
            T += 1;
        result = double(T) / std::pow(10.0, n);
    }
    return negative ? -result : result;
}

double F2j(double x)
{
    return sswr(x + 0.04, 1);
}

double F_gjjjfe(double base, double rate, double maxbase, double minbase)
{
    if (base == 0)
        return 0;
    double a = sswr(base * rate / 100, 0);
    double hi = sswr(rate * maxbase / 100, 0);
    double lo = sswr(rate * minbase / 100, 0);
    if (a > hi)
        a = hi;
    if (a < lo)
        a = lo;
    return a;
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
    std::string text(start, p);
    if (text[0] == '+')
        text.erase(0, 1);
    const double x = std::strtod(text.c_str(), nullptr);
    // Out of range: strtod gives an infinity (or 0 for an underflow).
    return std::isfinite(x) ? x : 0;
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
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    const size_t e = sci.find('e');
    std::uint64_t digits = 0;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.')
            digits = digits * 10 + std::uint64_t(sci[i] - '0');
    int exponent = std::atoi(sci.c_str() + e + 1) - 14;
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

QString numberText(double x)
{
    std::string s = decimalText15(x);
    if (s[0] == '.')
        s.insert(0, "0");
    else if (s.size() > 1 && s[0] == '-' && s[1] == '.')
        s.insert(1, "0");
    return QString::fromLatin1(s.c_str());
}

QString amountText(double x)
{
    QString s = numberText(x);
    return x < 0 ? s : QLatin1Char(' ') + s;
}

} // namespace tas
