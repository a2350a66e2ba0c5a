#pragma once
// Every subsystem registers its windows by form name, so that the main menu and the
// few windows that open another one find them through the window registry.

namespace tas {

void registerShellWindows();
void registerReferenceWindows();
void registerMonthlyWindows();
void registerDeclarationWindows();
void registerSettlementWindows();
void registerCalculatorWindows();

// All of the above.
void registerAllWindows();

// Application-wide look: the Simplified Chinese face of Noto CJK when it is there.
void applyApplicationFont();

} // namespace tas
