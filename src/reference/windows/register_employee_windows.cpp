/*
 * Registers the four employee windows, including the monthly contribution query, each with a
 * factory lambda that builds a new instance.
 */
#include "reference/windows/grb.h"
#include "reference/windows/output.h"
#include "reference/windows/query_gr.h"
#include "reference/windows/qy_grbfz.h"
#include "reference/windows/reference_windows.h"
#include "ui/windows.h"

namespace tas {

void registerEmployeeWindows()
{
    // Every name matches its class, so these names are the keys used to open the windows.
    registerWindow(QStringLiteral("grb"), [] { return new grb; });
    registerWindow(QStringLiteral("output"), [] { return new output; });
    registerWindow(QStringLiteral("query_gr"), [] { return new query_gr; });
    registerWindow(QStringLiteral("qy_grbfz"), [] { return new qy_grbfz; });
}

} // namespace tas
