// The message box as the user sees it: a message naming a file shows the path on a
// line of its own, unbroken, however long it is.
#include "recorders.h"
#include "ui/messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::onTheRealBox;

namespace {

struct Shown {
    int labelHeight = 0;
    int labelWidth = 0;
    int lineHeight = 0;
    int pathWidth = 0;
};

// The lines a label shows its plain text in, as its own layout breaks them.
QStringList shownLines(const QLabel &label)
{
    QTextDocument doc;
    doc.setDefaultFont(label.font());
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setPlainText(label.text());
    doc.setTextWidth(label.contentsRect().width());
    doc.size(); // lays the text out
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << b.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060));
        }
    }
    return lines;
}

// Shows the message in the real box and measures its text once the box is up.
Shown showAndMeasure(const QString &text, const QString &path)
{
    Shown shown;
    onTheRealBox([&] { notice(nullptr, text, QStringLiteral("提示")); },
                 [&](QMessageBox &box) {
                     auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                     if (!label)
                         return;
                     shown.labelHeight = label->height();
                     shown.labelWidth = label->width();
                     shown.lineHeight = label->fontMetrics().lineSpacing();
                     shown.pathWidth = label->fontMetrics().horizontalAdvance(path);
                 });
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

// On a small screen a long question is broken into lines: never before its last
// character, which would stand alone with the question mark, whatever the length of
// the text before it.
TEST(MessageBox, ALongMessageNeverEndsWithALoneCharacter)
{
    const QString asked = QStringLiteral("本月已有1人的手工调整，重新分解到个人将清除这些调整。确实需要重新分解吗？");
    for (int longer = 0; longer < 30; ++longer) {
        const QString text = QString(longer, QChar(u'经')) + asked;
        SCOPED_TRACE(text.toStdString());
        QStringList lines;
        onTheRealBox([&] { question(nullptr, text, QStringLiteral("提示")); },
                     [&](QMessageBox &box) {
                         auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                         ASSERT_NE(label, nullptr);
                         lines = shownLines(*label);
                     });
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.join(QString()), text);
        EXPECT_GT(lines.last().trimmed().size(), 2) << lines.join(QStringLiteral(" / ")).toStdString();
    }
}

// A message from a window that is still loading (its load handler) opens centred over
// the window the user sees, with the whole title visible.
TEST(MessageBox, OpensCentredOverTheWindowOnScreenWithItsWholeTitle)
{
    QWidget opener;
    opener.setWindowTitle(QStringLiteral("结算（当月各单位）"));
    opener.setGeometry(300, 200, 400, 300);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    QWidget loading; // not shown yet
    const QString title = QStringLiteral("社会保险管理系统");
    QRect shown;
    int titleWidth = 0;
    onTheRealBox([&] { plain(&loading, QStringLiteral("未申报"), title); },
                 [&](QMessageBox &box) {
                     shown = box.frameGeometry();
                     titleWidth = box.fontMetrics().horizontalAdvance(title);
                 });
    EXPECT_LE((shown.center() - opener.frameGeometry().center()).manhattanLength(), 4)
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GT(shown.width(), titleWidth + 60);
}

// A yes/no question answers its default to Enter (the focused button of the box) and No
// to Escape; a question whose Yes throws something away has No as its default.
TEST(MessageBox, EnterGivesTheDefaultAnswerAndEscapeNo)
{
    struct Case { MsgAnswer byDefault; Qt::Key key; bool yes; };
    const Case cases[] = {
        {MsgAnswer::Yes, Qt::Key_Return, true}, {MsgAnswer::Yes, Qt::Key_Escape, false},
        {MsgAnswer::No, Qt::Key_Return, false}, {MsgAnswer::No, Qt::Key_Enter, false},
        {MsgAnswer::No, Qt::Key_Escape, false},
    };
    for (const Case &c : cases) {
        bool yes = !c.yes;
        QString focused;
        onTheRealBox([&] { yes = question(nullptr, QStringLiteral("放弃已输入的内容吗？"), QStringLiteral("提示"), c.byDefault); },
                     [&](QMessageBox &box) {
                         QWidget *f = box.focusWidget();
                         if (auto *b = qobject_cast<QPushButton *>(f))
                             focused = b->text();
                         QTest::keyClick(f ? f : &box, c.key);
                     });
        EXPECT_EQ(yes, c.yes) << int(c.byDefault) << ' ' << c.key;
        EXPECT_EQ(focused, c.byDefault == MsgAnswer::No ? QStringLiteral("否(&N)") : QStringLiteral("是(&Y)"));
    }
}
