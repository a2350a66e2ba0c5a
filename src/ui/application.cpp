#include "ui/application.h"

#include "core/files.h"
#include "core/numbers.h"
#include "db/db.h"
#include "ui/messages.h"
#include "workbook/workbook.h"

#include <QDir>
#include <new>

namespace tas {

namespace {

const QString kFailureTitle = QStringLiteral("错误");
const QString kRefusalTitle = QStringLiteral("提示信息");

// The user's words for the failure, and the technical text for the log.
struct Described {
    QString text;
    QString details;
};

Described describe(const std::exception &e)
{
    if (auto *refusal = dynamic_cast<const DbRefusal *>(&e))
        return {refusal->message(), QString()};
    if (auto *db = dynamic_cast<const DbError *>(&e))
        return {db->message(), db->technical()};
    // A figure beyond the range of numbers (an overflowed sum) in a routine that names
    // no sum: the words of an unnamed sum beyond the range.
    if (dynamic_cast<const NumberOutOfRange *>(&e))
        return {causeText(DbCause::SumOutOfRange), QString::fromLatin1(e.what())};
    if (auto *book = dynamic_cast<const WorkbookError *>(&e))
        return {QStringLiteral("报表工作簿文件出错，操作未完成：%1").arg(book->message()), book->message()};
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return {QStringLiteral("内存不足，操作未完成。请关闭其他程序后再试。"), QStringLiteral("std::bad_alloc")};
    return {QStringLiteral("程序内部错误，操作未完成。"), QString::fromLocal8Bit(e.what())};
}

// An exception that is not a std::exception.
class UnknownFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "unknown exception"; }
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    restrictNewFilesToOwner();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportFailure(nullptr, e);
    } catch (...) {
        reportUnknownFailure(nullptr);
    }
    return false;
}

void reportUnknownFailure(QWidget *parent)
{
    reportFailure(parent, UnknownFailure());
}

void logFailure(const std::exception &e)
{
    if (dynamic_cast<const DbRefusal *>(&e))
        return;
    const Described d = describe(e);
    appendToErrorLog(d.text, d.details);
}

QString withLogNote(const QString &text, const QString &technical)
{
    if (!appendToErrorLog(text, technical))
        return text;
    return text + QStringLiteral("\n详细情况已记入日志文件 %1。")
                      .arg(QDir::toNativeSeparators(programPath(QString::fromLatin1(kErrorLogFile))));
}

QString failureText(const std::exception &e)
{
    return describe(e).text;
}

void reportFailure(QWidget *parent, const std::exception &e, const QString &lead)
{
    const Described d = describe(e);
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (dynamic_cast<const DbRefusal *>(&e)) {
        warning(parent, lead + d.text, kRefusalTitle);
        return;
    }
    // A failure while the message of another one is up (a handler that fails at every
    // repaint, say) is only logged: one message at a time, never an endless row.
    static bool showing = false;
    if (showing) {
        appendToErrorLog(d.text, d.details);
        return;
    }
    const QString text = lead + withLogNote(d.text, d.details);
    showing = true;
    struct Shown {
        ~Shown() { showing = false; }
    } shown;
    warning(parent, text, kFailureTitle);
}

} // namespace tas
