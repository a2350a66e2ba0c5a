#include "shell/shell_windows.h"
#include "shell/windows.h"

namespace tas {

void registerMenuWindows()
{
}

} // namespace tas
