#pragma once
// The one export sequence of every report: open a template of print/, fill one named
// sheet, save under the output name in the report folder, tell the user where it is.
#include <QString>
#include <functional>

class QWidget;

namespace tas {

class Worksheet;

enum class NoticeOrder { BeforeClosing, AfterClosing };

struct ExportSpec {
    QString templateName;                  // file in print/, e.g. "grbxx.xlsx"
    QString outputName;                    // file in the report folder, e.g. "个人信息.xlsx"
    QString sheetName = QStringLiteral("sheet1");
    NoticeOrder noticeOrder = NoticeOrder::AfterClosing;
    // About how many cells fill writes, where the caller knows: an export of many
    // (seconds of work) shows its progress window before its first cell is written.
    qsizetype cells = 0;
};

// Runs the sequence as busy work (ui/busy.h); fill writes the cells into the opened
// sheet. On success shows "文件已输出至：" + the full output path + three blanks
// (question icon, title "提示") and returns the output path; on any failure shows a
// warning naming the file and the cause and returns an empty string. Nothing in the database is touched.
QString xls_output(QWidget *parent, const ExportSpec &spec, const std::function<void(Worksheet &)> &fill);

} // namespace tas
