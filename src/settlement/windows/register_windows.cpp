#include "app/registration.h"
#include "ui/windows.h"

namespace tas {

void registerSettlementWindows()
{
}

} // namespace tas
