#pragma once
// A handler of a settlement window run so that a failure never ends the program: a
// refused parameter shows its own message; a database or workbook failure shows that
// the work was not done (the transaction left nothing behind) and logs the cause.
#include "db/db.h"
#include "reference/parameters.h"
#include "ui/messages.h"
#include "workbook/workbook.h"

#include <QtGlobal>

namespace tas {

template <class F> bool guarded(QWidget *window, F &&handler)
{
    const QString title = QStringLiteral("提示信息");
    try {
        handler();
        return true;
    } catch (const reference::ParameterError &e) {
        warning(window, e.message(), title);
    } catch (const DbError &e) {
        qWarning("%s", qPrintable(e.message()));
        warning(window, QStringLiteral("数据库操作失败，本次操作没有改变任何数据。请稍后重试。"), title);
    } catch (const WorkbookError &e) {
        qWarning("%s", qPrintable(e.message()));
        warning(window, QStringLiteral("报表无法生成：%1").arg(e.message()), title);
    }
    return false;
}

} // namespace tas
