#pragma once
// The prepaid accounts written into their workbook (单位表1).
#include "db/db.h"

namespace tas {
class Worksheet;
}

namespace tas::settlement {

// Title, captions and one row per account (the ten columns of dwje_v or dwje_bak, in
// their order) with the month's closing balance computed beside them.
void writePrepaidWorkbook(Worksheet &sheet, const ResultSet &accounts);

} // namespace tas::settlement
