/*
 * Provides the settlement windows' registration entry point, whose body is empty.
 */
#include "app/registration.h"
#include "shell/windows.h"

namespace tas {

void registerSettlementWindows()
{
}

} // namespace tas
