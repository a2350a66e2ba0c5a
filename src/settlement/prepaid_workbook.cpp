/*
 * Writes prepaid accounts into a worksheet: the title in row 1, column 2, ten captions in row 3
 * and one account per row from row 4. Source columns are looked up by name, so any result set
 * carrying these names fits. The closing balance is computed here, not read.
 */
#include "settlement/prepaid_workbook.h"

#include "core/numbers.h"
#include "settlement/money.h"
#include "workbook/workbook.h"

namespace tas::settlement {

void writePrepaidWorkbook(Worksheet &sheet, const ResultSet &accounts)
{
    sheet.setText(1, 2, QStringLiteral("单位预存帐户"));
    int c = 1;
    for (const char *caption : {"单位编码", "单位名称", "变更年月", "上月结余", "本月新增", "本月支出", "本月其他一次性支出",
                                "本月结余", "单位联系人", "单位联系电话"})
        sheet.setText(3, c++, QString::fromUtf8(caption));
    auto column = [&accounts](const char *name) { return accounts.column(QString::fromUtf8(name)); };
    // Column 7 reads the source column "其他支出", not its caption's text.
    const int code = column("单位编码"), name = column("单位名称"), period = column("变更年月"),
              carried = column("上月结余"), deposit = column("本月新增"), outlay = column("本月支出"),
              other = column("其他支出"), contact = column("联系人"), phone = column("联系电话");
    int r = 4;
    for (const QVariantList &a : accounts.rows) {
        sheet.setValue(r, 1, a[code]);
        sheet.setValue(r, 2, a[name]);
        sheet.setValue(r, 3, a[period]);
        sheet.setValue(r, 4, a[carried]);
        sheet.setValue(r, 5, a[deposit]);
        sheet.setValue(r, 6, a[outlay]);
        sheet.setValue(r, 7, a[other]);
        // Closing balance = carried + deposit − outlay − other, for example 100 + 50 − 30 − 20 =
        // 100. An out-of-range sum throws and stops the sheet part-way.
        sheet.setNumber(r, 8, exactSum({val(a[carried]), val(a[deposit]), -val(a[outlay]), -val(a[other])},
                                       QStringLiteral("本月结余（syjy、byxz、byzc、qtzc）")));
        sheet.setValue(r, 9, a[contact]);
        sheet.setValue(r, 10, a[phone]);
        ++r;
    }
}

} // namespace tas::settlement
