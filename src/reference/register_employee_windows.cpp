/*
 * Registers the four employee windows with registerWindow under the names "grb", "output",
 * "query_gr" and "qy_grbfz"; each factory builds a new instance whenever it is called.
 */
#include "reference/grb.h"
#include "reference/output.h"
#include "reference/query_gr.h"
#include "reference/qy_grbfz.h"
#include "reference/reference_windows.h"
#include "shell/windows.h"

namespace tas {

void registerEmployeeWindows()
{
    registerWindow(QStringLiteral("grb"), [] { return new grb; });
    registerWindow(QStringLiteral("output"), [] { return new output; });
    registerWindow(QStringLiteral("query_gr"), [] { return new query_gr; });
    registerWindow(QStringLiteral("qy_grbfz"), [] { return new qy_grbfz; });
}

} // namespace tas
