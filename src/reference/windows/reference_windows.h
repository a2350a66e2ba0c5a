#pragma once
// Registration of the reference-data windows, grouped by the file that holds them.

namespace tas {

void registerParameterWindows(); // csb
void registerCodeWindows();      // csb_bglx, bmh, dw_query, DWGL
void registerEmployeeWindows();  // grb, output, query_gr, qy_grbfz

} // namespace tas
