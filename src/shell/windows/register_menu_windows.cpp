/*
 * Registers both edition menus, the query tip and the help viewer by form name; the name
 * help_viewer must match the one showHelpPage passes to windowInstance.
 */
#include "shell/windows/caidan.h"
#include "shell/windows/caista.h"
#include "shell/windows/frmTip.h"
#include "shell/windows/help_viewer.h"
#include "shell/windows/shell_windows.h"
#include "ui/windows.h"

namespace tas {

void registerMenuWindows()
{
    registerWindow(QStringLiteral("caista"), [] { return new caista; });
    registerWindow(QStringLiteral("caidan"), [] { return new caidan; });
    registerWindow(QStringLiteral("frmTip"), [] { return new frmTip; });
    registerWindow(QStringLiteral("help_viewer"), [] { return new help_viewer; });
}

} // namespace tas
