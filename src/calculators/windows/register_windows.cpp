/*
 * Maps each window name to a factory that builds a new dialog of that class; each name matches the
 * one its dialog passes to TasDialog.
 */
#include "app/registration.h"
#include "calculators/windows/bjjsq.h"
#include "calculators/windows/jgylj.h"
#include "calculators/windows/lljsq.h"
#include "calculators/windows/yljjsq.h"
#include "ui/windows.h"

namespace tas {

void registerCalculatorWindows()
{
    registerWindow(QStringLiteral("bjjsq"), [] { return new bjjsq; });
    registerWindow(QStringLiteral("lljsq"), [] { return new lljsq; });
    registerWindow(QStringLiteral("yljjsq"), [] { return new yljjsq; });
    registerWindow(QStringLiteral("jgylj"), [] { return new jgylj; });
}

} // namespace tas
