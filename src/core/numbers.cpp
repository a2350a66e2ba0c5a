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
