#include "app/registration.h"
#include "settlement/windows/ZH_MX.h"
#include "ui/windows.h"

namespace tas {

void registerSettlementWindows()
{
    registerWindow(QStringLiteral("ZH_MX"), [] { return new ZH_MX; });
}

} // namespace tas
