/*
 * Registers the parameter window "csb", built anew by its factory.
 */
#include "reference/csb.h"
#include "reference/reference_windows.h"
#include "shell/windows.h"

namespace tas {

void registerParameterWindows()
{
    registerWindow(QStringLiteral("csb"), [] { return new csb; });
}

} // namespace tas
