#include "workbook/xls_output.h"
#include "workbook/workbook.h"

#include "core/files.h"
#include "ui/busy.h"
#include "ui/messages.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace tas {

namespace {

const QString kWarningTitle = QStringLiteral("报表输出");
// An export of this many cells takes about a second to fill and save.
constexpr qsizetype kCellsOfLongWork = 500000;

// LibreOffice marks a file it has open with a lock file beside it.
QString officeLockFile(const QString &path)
{
    QFileInfo fi(path);
    return fi.absoluteDir().filePath(QStringLiteral(".~lock.") + fi.fileName() + QLatin1Char('#'));
}

} // namespace

QString xls_output(QWidget *parent, const ExportSpec &spec, const std::function<void(Worksheet &)> &fill)
{
    const QString templatePath =
        QDir::cleanPath(programPath(QString::fromUtf8(kPrintFolder) + QLatin1Char('/') + spec.templateName));
    const QString outputFolder = QDir::cleanPath(programPath(QString::fromUtf8(kReportFolder)));
    const QString outputPath = QDir(outputFolder).filePath(spec.outputName);
    // The window shows the work as busy; keys and clicks meanwhile are dropped.
    BusyWork busy(parent, QStringLiteral("正在输出报表，请稍候……"));

    // Steps 1 to 3: the template and its sheet.
    if (!QFileInfo::exists(templatePath)) {
        warning(parent, QStringLiteral("找不到报表模板文件：\n%1").arg(templatePath), kWarningTitle);
        return QString();
    }
    std::unique_ptr<Workbook> book;
    try {
        book = std::make_unique<Workbook>(templatePath);
    } catch (const WorkbookError &e) {
        warning(parent, QStringLiteral("报表模板文件无法打开：\n%1\n原因：%2").arg(templatePath, e.message()), kWarningTitle);
        return QString();
    } catch (const std::exception &e) {
        warning(parent, QStringLiteral("报表模板文件无法打开：\n%1\n原因：%2").arg(templatePath, QString::fromLocal8Bit(e.what())),
                kWarningTitle);
        return QString();
    }
    Worksheet *sheet = book->sheet(spec.sheetName);
    if (!sheet) {
        warning(parent, QStringLiteral("报表模板文件中没有工作表“%1”：\n%2").arg(spec.sheetName, templatePath), kWarningTitle);
        return QString();
    }

    // Step 4: the export's own cells. Long work shows its progress window first: once
    // the cells are being written nothing draws it until the workbook is saved.
    if (spec.cells >= kCellsOfLongWork)
        BusyWork::showProgressNow();
    try {
        if (fill)
            fill(*sheet);
    } catch (const WorkbookError &e) {
        warning(parent, QStringLiteral("报表内容无法写入：\n%1\n原因：%2").arg(outputPath, e.message()), kWarningTitle);
        return QString();
    } catch (const std::exception &e) {
        warning(parent, QStringLiteral("报表内容无法写入：\n%1\n原因：%2").arg(outputPath, QString::fromLocal8Bit(e.what())),
                kWarningTitle);
        return QString();
    }

    BusyWork::progress();

    // Steps 5 and 6: the output folder, then the new file in place of an older one.
    QFileInfo folder(outputFolder);
    if (folder.exists() && !folder.isDir()) {
        warning(parent, QStringLiteral("报表输出文件夹无法建立：\n%1\n原因：已有同名的文件").arg(outputFolder), kWarningTitle);
        return QString();
    }
    if (!folder.exists() && !QDir().mkpath(outputFolder)) {
        warning(parent, QStringLiteral("报表输出文件夹无法建立：\n%1").arg(outputFolder), kWarningTitle);
        return QString();
    }
    const QString lock = officeLockFile(outputPath);
    if (QFileInfo::exists(outputPath) && QFileInfo::exists(lock)) {
        warning(parent,
                QStringLiteral("报表文件正被其他程序打开，无法替换：\n%1\n请先关闭该文件（锁定标记 %2）。").arg(outputPath, lock),
                kWarningTitle);
        return QString();
    }
    try {
        book->save(outputPath);
    } catch (const WorkbookError &e) {
        warning(parent, QStringLiteral("报表文件无法保存：\n%1\n原因：%2").arg(outputPath, e.message()), kWarningTitle);
        return QString();
    } catch (const std::exception &e) {
        warning(parent, QStringLiteral("报表文件无法保存：\n%1\n原因：%2").arg(outputPath, QString::fromLocal8Bit(e.what())),
                kWarningTitle);
        return QString();
    }

    // Steps 7 and 8: close the workbook and tell the user, in the export's order.
    const QString text = QStringLiteral("文件已输出至：") + outputPath + QStringLiteral("   ");
    if (spec.noticeOrder == NoticeOrder::BeforeClosing) {
        notice(parent, text, QStringLiteral("提示"));
        book.reset();
    } else {
        book.reset();
        notice(parent, text, QStringLiteral("提示"));
    }
    return outputPath;
}

} // namespace tas
