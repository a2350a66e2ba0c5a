#include "app/registration.h"
#include "calculators/windows/bjjsq.h"
#include "ui/windows.h"

namespace tas {

void registerCalculatorWindows()
{
    registerWindow(QStringLiteral("bjjsq"), [] { return new bjjsq; });
}

} // namespace tas
