#include "app/registration.h"
#include "ui/windows.h"

namespace tas {

void registerCalculatorWindows()
{
}

} // namespace tas
