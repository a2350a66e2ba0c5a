#pragma once
// Registration of the shell's windows, grouped by the file that holds them.

namespace tas {

void registerLoginWindows(); // input_sin, input_net, USER
void registerMenuWindows();  // caista, caidan, frmTip

} // namespace tas
