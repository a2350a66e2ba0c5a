/*
 * Registers the four code-related windows under their class names. Each lambda builds a new window
 * whenever it is invoked.
 */
#include "reference/windows/DWGL.h"
#include "reference/windows/bmh.h"
#include "reference/windows/csb_bglx.h"
#include "reference/windows/dw_query.h"
#include "reference/windows/reference_windows.h"
#include "ui/windows.h"

namespace tas {

void registerCodeWindows()
{
    // The registered name matches the class name, so looking up a name yields that window type.
    registerWindow(QStringLiteral("csb_bglx"), [] { return new csb_bglx; });
    registerWindow(QStringLiteral("bmh"), [] { return new bmh; });
    registerWindow(QStringLiteral("dw_query"), [] { return new dw_query; });
    registerWindow(QStringLiteral("DWGL"), [] { return new DWGL; });
}

} // namespace tas
