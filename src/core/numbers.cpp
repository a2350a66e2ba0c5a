#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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
    double a = sswr(base * m_rate / 100, 0);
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

static double leadingNumber(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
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
    return std::strtod(text.c_str(), nullptr);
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

namespace {

// numberText with room for the leading blank of amountText.
QByteArray numberBytes(double x, bool blankWhenNotNegative)
{
    const std::string s = decimalText15(x);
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

} // namespace tas
