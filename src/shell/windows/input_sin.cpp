/*
 * Makes the picked name the current user at once, before its password is checked; g_menu "b" opens
 * caista, any other value caidan.
 */
#include "shell/windows/input_sin.h"

#include "core/globals.h"

namespace tas {

input_sin::input_sin() : LoginWindow(QStringLiteral("input_sin")) {}

void input_sin::pickedName(const QString &name)
{
    g_user = name.trimmed();
}

QString input_sin::menuForm() const
{
    return g_menu == QLatin1String("b") ? QStringLiteral("caista") : QStringLiteral("caidan");
}

} // namespace tas
