/*
 * Registers the login-time windows by name, each paired with a function that builds a new instance
 * of that window.
 */
#include "shell/USER.h"
#include "shell/input_net.h"
#include "shell/input_sin.h"
#include "shell/shell_windows.h"
#include "shell/windows.h"

namespace tas {

void registerLoginWindows()
{
    registerWindow(QStringLiteral("input_sin"), [] { return new input_sin; });
    registerWindow(QStringLiteral("input_net"), [] { return new input_net; });
    registerWindow(QStringLiteral("USER"), [] { return new USER; });
}

} // namespace tas
