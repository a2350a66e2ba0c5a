/*
 * Makes the settlement windows known by name. Each registration pairs a window's name with a
 * function that builds a new instance of that window.
 */
#include "app/registration.h"
#include "settlement/windows/DWJE.h"
#include "settlement/windows/SBBMX_CX.h"
#include "settlement/windows/ZH_MX.h"
#include "settlement/windows/sb_mx.h"
#include "settlement/windows/zhdb.h"
#include "ui/windows.h"

namespace tas {

void registerSettlementWindows()
{
    registerWindow(QStringLiteral("ZH_MX"), [] { return new ZH_MX; });
    registerWindow(QStringLiteral("DWJE"), [] { return new DWJE; });
    registerWindow(QStringLiteral("sb_mx"), [] { return new sb_mx; });
    // sb_mx opens the comparison window as "zhdb" through showWindow, so this name must stay as
    // registered.
    registerWindow(QStringLiteral("zhdb"), [] { return new zhdb; });
    registerWindow(QStringLiteral("SBBMX_CX"), [] { return new SBBMX_CX; });
}

} // namespace tas
