/*
 * Registers both login windows and the user maintenance window under their form names; each
 * factory lambda returns a newly allocated window of its class.
 */
#include "shell/windows/USER.h"
#include "shell/windows/input_net.h"
#include "shell/windows/input_sin.h"
#include "shell/windows/shell_windows.h"
#include "ui/windows.h"

namespace tas {

void registerLoginWindows()
{
    registerWindow(QStringLiteral("input_sin"), [] { return new input_sin; });
    registerWindow(QStringLiteral("input_net"), [] { return new input_net; });
    registerWindow(QStringLiteral("USER"), [] { return new USER; });
}

} // namespace tas
