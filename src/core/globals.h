#pragma once
// Program-wide state shared between windows.
#include <QString>

namespace tas {

// Name of the current user; empty before a login. "SYSTEM" carries the
// administrator rights.
extern QString g_user;
// Main-menu selector: "b" opens caista, anything else caidan.
extern QString g_menu;
// Hand-over values of the monthly change entry to the new-person entry.
extern QString g_bglx;
extern QString g_dwbm;
extern QString g_gh2;
extern QString g_bgny;

// True when the current user, trimmed, is exactly "SYSTEM".
bool isAdministrator();

} // namespace tas
