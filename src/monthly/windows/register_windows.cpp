#include "app/registration.h"
#include "monthly/windows/ndqs.h"
#include "monthly/windows/xtcs.h"
#include "ui/windows.h"

namespace tas {

void registerMonthlyWindows()
{
    registerWindow(QStringLiteral("xtcs"), [] { return new xtcs; });
    registerWindow(QStringLiteral("ndqs"), [] { return new ndqs; });
}

} // namespace tas
