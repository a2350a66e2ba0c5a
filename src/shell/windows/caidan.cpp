/*
 * Hands MainMenu this window's form name and the edition shown in its caption.
 */
#include "shell/windows/caidan.h"

namespace tas {

caidan::caidan() : MainMenu(QStringLiteral("caidan"), QStringLiteral("网络版")) {}

} // namespace tas
