/*
 * Registers the four declaration windows under the same names their constructors pass as form
 * names. Each is registered with a factory that creates a new instance when the window is asked
 * for.
 */
#include "app/registration.h"
#include "declaration/windows/query_el.h"
#include "declaration/windows/query_sb.h"
#include "declaration/windows/sb.h"
#include "declaration/windows/sb_el.h"
#include "ui/windows.h"

namespace tas {

void registerDeclarationWindows()
{
    registerWindow(QStringLiteral("sb"), [] { return new sb; });
    registerWindow(QStringLiteral("sb_el"), [] { return new sb_el; });
    registerWindow(QStringLiteral("query_sb"), [] { return new query_sb; });
    registerWindow(QStringLiteral("query_el"), [] { return new query_el; });
}

} // namespace tas
