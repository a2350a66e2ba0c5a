#include "reference/reference_windows.h"
#include "shell/windows.h"

namespace tas {

void registerParameterWindows()
{
}

} // namespace tas
