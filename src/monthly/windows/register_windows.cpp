#include "app/registration.h"
#include "ui/windows.h"

namespace tas {

void registerMonthlyWindows()
{
}

} // namespace tas
