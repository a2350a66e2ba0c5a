/*
 * Registers each monthly window under a name, together with a factory that builds a new dialog
 * when it is called. The names match those given to the TasDialog constructors shown here, such as
 * ndqs, query and ryadd. Because the factories are lambdas, no window is constructed at
 * registration itself.
 */
#include "app/registration.h"
#include "monthly/windows/bg_dele.h"
#include "monthly/windows/bgtj.h"
#include "monthly/windows/bjb.h"
#include "monthly/windows/gjj.h"
#include "monthly/windows/jstz.h"
#include "monthly/windows/ndqs.h"
#include "monthly/windows/query.h"
#include "monthly/windows/ryadd.h"
#include "monthly/windows/xtcs.h"
#include "monthly/windows/ylgrbg.h"
#include "ui/windows.h"

namespace tas {

void registerMonthlyWindows()
{
    // Each factory returns a fresh instance on each call, with no state kept between calls.
    registerWindow(QStringLiteral("ylgrbg"), [] { return new ylgrbg; });
    registerWindow(QStringLiteral("ryadd"), [] { return new ryadd; });
    registerWindow(QStringLiteral("jstz"), [] { return new jstz; });
    registerWindow(QStringLiteral("bjb"), [] { return new bjb; });
    registerWindow(QStringLiteral("bg_dele"), [] { return new bg_dele; });
    registerWindow(QStringLiteral("gjj"), [] { return new gjj; });
    registerWindow(QStringLiteral("bgtj"), [] { return new bgtj; });
    registerWindow(QStringLiteral("query"), [] { return new query; });
    registerWindow(QStringLiteral("xtcs"), [] { return new xtcs; });
    registerWindow(QStringLiteral("ndqs"), [] { return new ndqs; });
}

} // namespace tas
