#pragma once
// The main menu of the network edition.
#include "shell/windows/main_menu.h"

namespace tas {

class caidan : public MainMenu
{
    Q_OBJECT
public:
    caidan();
};

} // namespace tas
