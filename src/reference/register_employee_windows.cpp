#include "reference/reference_windows.h"
#include "shell/windows.h"

namespace tas {

void registerEmployeeWindows()
{
}

} // namespace tas
