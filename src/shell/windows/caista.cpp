/*
 * Hands MainMenu this window's form name and the edition shown in its caption.
 */
#include "shell/windows/caista.h"

namespace tas {

caista::caista() : MainMenu(QStringLiteral("caista"), QStringLiteral("单机版")) {}

} // namespace tas
