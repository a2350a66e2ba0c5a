/*
 * Registers the parameter window csb with a lambda that builds a new instance.
 */
#include "reference/windows/csb.h"
#include "reference/windows/reference_windows.h"
#include "ui/windows.h"

namespace tas {

void registerParameterWindows()
{
    registerWindow(QStringLiteral("csb"), [] { return new csb; });
}

} // namespace tas
