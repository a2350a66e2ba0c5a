// The message box as the user sees it: a message naming a file shows the path on a
// line of its own, unbroken, however long it is.
#include "ui/messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tas;

namespace {

struct Shown {
    int labelHeight = 0;
    int labelWidth = 0;
    int lineHeight = 0;
    int pathWidth = 0;
};

// Shows the message in the real box and measures its text once the box is up.
Shown showAndMeasure(const QString &text, const QString &path)
{
    Shown shown;
    setMessageHandler({});
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer.stop();
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            shown.labelHeight = label->height();
            shown.labelWidth = label->width();
            shown.lineHeight = label->fontMetrics().lineSpacing();
            shown.pathWidth = label->fontMetrics().horizontalAdvance(path);
        }
        box->buttons().first()->click();
    });
    timer.start(10);
    notice(nullptr, text, QStringLiteral("提示"));
    return shown;
}

} // namespace

TEST(MessageBox, APathStandsOnItsOwnLineUnbroken)
{
    const QString path = QStringLiteral("/home/office/社会保险管理/报表输出/养老失业结算/单位养老失业保险结算表.xlsx");
    struct Case {
        QString text;
        int lines; // the lines the message takes: the text before the path, the path, the text after it
    };
    const Case cases[] = {
        {QStringLiteral("文件已输出至：") + path + QStringLiteral("   "), 2},
        {QStringLiteral("报表文件正被其他程序打开，无法替换：\n") + path + QStringLiteral("\n请先关闭该文件。"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Shown shown = showAndMeasure(c.text, path);
        ASSERT_GT(shown.lineHeight, 0);
        EXPECT_GE(shown.labelWidth, shown.pathWidth);
        EXPECT_LT(shown.labelHeight, (c.lines + 1) * shown.lineHeight);
    }
}
