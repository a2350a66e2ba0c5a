/*
 * Registers every reference window by calling the parameter, code and employee groups in turn.
 */
#include "app/registration.h"
#include "reference/windows/reference_windows.h"

namespace tas {

void registerReferenceWindows()
{
    registerParameterWindows();
    registerCodeWindows();
    registerEmployeeWindows();
}

} // namespace tas
