/*
 * Makes the name the current user only once its password is accepted, and always opens the caidan
 * menu.
 */
#include "shell/windows/input_net.h"

#include "core/globals.h"

namespace tas {

input_net::input_net() : LoginWindow(QStringLiteral("input_net")) {}

void input_net::passwordAccepted(const QString &name)
{
    g_user = name.trimmed();
}

QString input_net::menuForm() const
{
    return QStringLiteral("caidan");
}

} // namespace tas
