#include "app/registration.h"
#include "monthly/windows/xtcs.h"
#include "ui/windows.h"

namespace tas {

void registerMonthlyWindows()
{
    registerWindow(QStringLiteral("xtcs"), [] { return new xtcs; });
}

} // namespace tas
