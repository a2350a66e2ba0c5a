/*
 * Defines registerReferenceWindows, whose body registers no window.
 */
#include "app/registration.h"
#include "shell/windows.h"

namespace tas {

void registerReferenceWindows()
{
}

} // namespace tas
