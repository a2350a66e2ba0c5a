/*
 * Registers the menu, tip and help windows by name, each paired with a function that builds a new
 * instance, so the shell can create them from those names.
 */
#include "shell/caidan.h"
#include "shell/caista.h"
#include "shell/frmTip.h"
#include "shell/help_viewer.h"
#include "shell/shell_windows.h"
#include "shell/windows.h"

namespace tas {

void registerMenuWindows()
{
    registerWindow(QStringLiteral("caista"), [] { return new caista; });
    registerWindow(QStringLiteral("caidan"), [] { return new caidan; });
    registerWindow(QStringLiteral("frmTip"), [] { return new frmTip; });
    registerWindow(QStringLiteral("help_viewer"), [] { return new help_viewer; });
}

} // namespace tas
