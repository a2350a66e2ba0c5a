/*
 * Every helper here goes through core/numbers. raiseToTenth mirrors a negative amount around zero,
 * and the other three share one 15-digit decimal text, so a caption, a total and a summed value
 * all agree.
 */
#include "calculators/amounts.h"

#include "core/numbers.h"

namespace tas::calculators {

double raiseToTenth(double x)
{
    return x < 0 ? -F2j(-x) : F2j(x);
}

double at15(double x)
{
    const QString t = QString::fromLatin1(decimalText15(numberWithText(x)).c_str());
    return val(QStringView(t));
}

QString captionNumber(double x)
{
    const QString t = QString::fromLatin1(decimalText15(numberWithText(x)).c_str());
    return x < 0 ? t : QLatin1Char(' ') + t;
}

QString totalNumber(double x)
{
    return QString::fromLatin1(decimalText15(numberWithText(x)).c_str());
}

} // namespace tas::calculators
