/*
 * Defines the program-wide hand-over strings and the administrator test.
 */
#include "core/globals.h"

namespace tas {

QString g_user;
QString g_menu;
QString g_bglx;
QString g_dwbm;
QString g_gh2;
QString g_bgny;

bool isAdministrator()
{
    return g_user.trimmed() == QLatin1String("SYSTEM");
}

} // namespace tas
