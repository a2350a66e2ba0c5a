#pragma once
// The main menu of the single-workstation edition.
#include "shell/windows/main_menu.h"

namespace tas {

class caista : public MainMenu
{
    Q_OBJECT
public:
    caista();
};

} // namespace tas
