/*
 * Registers every shell window by running the login registrations and then the menu registrations.
 */
#include "app/registration.h"
#include "shell/shell_windows.h"

namespace tas {

void registerShellWindows()
{
    registerLoginWindows();
    registerMenuWindows();
}

} // namespace tas
