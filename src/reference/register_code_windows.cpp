/*
 * Registers the four code-table windows with registerWindow under the names "csb_bglx", "bmh",
 * "dw_query" and "DWGL"; each factory builds a new instance whenever it is called.
 */
#include "reference/DWGL.h"
#include "reference/bmh.h"
#include "reference/csb_bglx.h"
#include "reference/dw_query.h"
#include "reference/reference_windows.h"
#include "shell/windows.h"

namespace tas {

void registerCodeWindows()
{
    registerWindow(QStringLiteral("csb_bglx"), [] { return new csb_bglx; });
    registerWindow(QStringLiteral("bmh"), [] { return new bmh; });
    registerWindow(QStringLiteral("dw_query"), [] { return new dw_query; });
    registerWindow(QStringLiteral("DWGL"), [] { return new DWGL; });
}

} // namespace tas
