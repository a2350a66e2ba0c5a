/*
 * Registers every shell window, the login group first, then the menus.
 */
#include "app/registration.h"
#include "shell/windows/shell_windows.h"

namespace tas {

void registerShellWindows()
{
    registerLoginWindows();
    registerMenuWindows();
}

} // namespace tas
