// The message box as the user sees it: a message naming a file shows the path on a
// line of its own, broken at its separators where it is too long for one line; the
// text can be selected and copied as it was written.
#include "recorders.h"
#include "ui/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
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

namespace {

// A path 200 characters deep, too long for one line of the box.
QString aDeepPath()
{
    QString path = QStringLiteral("/home/office");
    for (int year = 2015; path.size() < 200; ++year)
        path += QStringLiteral("/社会保险管理系统数据备份/%1年度/报表输出").arg(year);
    return path + QStringLiteral("/单位养老失业保险结算表.xlsx");
}

// The lines the box's label shows its text in, as the label itself has laid them out.
QStringList labelLines(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            lines << b.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).remove(QChar(0x2028));
        }
    return lines;
}

QLabel *labelOf(QMessageBox &box)
{
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}

} // namespace

// 输出查询结果 from a folder 200 characters deep: the whole path shows, broken after its
// separators, the file name whole on the last line, in a box no wider than the screen.
TEST(MessageBox, APathTooLongForOneLineIsBrokenAtItsSeparatorsAndShownWhole)
{
    const QString path = aDeepPath();
    ASSERT_GT(path.size(), 200);
    const QString text = QStringLiteral("文件已输出至：") + path + QStringLiteral("   ");
    onTheRealBox([&] { notice(nullptr, text, QStringLiteral("提示")); },
                 [&](QMessageBox &box) {
                     QLabel *label = labelOf(box);
                     ASSERT_NE(label, nullptr);
                     const auto *doc = label->findChild<QTextDocument *>();
                     ASSERT_NE(doc, nullptr);
                     EXPECT_LE(doc->idealWidth(), label->contentsRect().width()) << "a line is cut off at the right";
                     EXPECT_LE(doc->size().height(), label->contentsRect().height()) << "a line is cut off below";
                     EXPECT_LE(box.frameGeometry().width(), box.screen()->availableGeometry().width());
                     const QStringList lines = labelLines(*doc);
                     ASSERT_GE(lines.size(), 3) << lines.join(QStringLiteral(" | ")).toStdString();
                     EXPECT_EQ(lines.join(QString()).toStdString(), text.toStdString());
                     EXPECT_EQ(lines.first(), QStringLiteral("文件已输出至："));
                     for (qsizetype i = 1; i + 1 < lines.size(); ++i)
                         EXPECT_TRUE(lines[i].endsWith(QLatin1Char('/'))) << lines[i].toStdString();
                     EXPECT_TRUE(lines.last().contains(QStringLiteral("单位养老失业保险结算表.xlsx")))
                         << lines.last().toStdString();
                 });
}

// A message's text is selected by mouse or keys and copied as the message was written:
// by Ctrl+C and by the label's menu, the whole text or a part of it, without the marks
// the box adds to break a path or hold the last characters together.
TEST(MessageBox, ItsTextIsSelectedAndCopiedAsWritten)
{
    const QString path = aDeepPath();
    const QString output = QStringLiteral("文件已输出至：") + path + QStringLiteral("   ");
    const QString asked = QStringLiteral("本月已有1人的手工调整，重新分解到个人将清除这些调整。确实需要重新分解吗？");
    const QString twoParts = QStringLiteral("报表文件正被其他程序打开，无法替换：\n") + path + QStringLiteral("\n\n请先关闭该文件。");
    enum class Way { Keys, Menu, PathOnly };
    struct Case { QString text; Way way; QString copied; };
    const Case cases[] = {
        {output, Way::Keys, output}, {output, Way::Menu, output}, {output, Way::PathOnly, path + QStringLiteral("   ")},
        {asked, Way::Keys, asked}, {twoParts, Way::Menu, twoParts},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(int(c.way)));
        QGuiApplication::clipboard()->clear();
        bool selectable = false;
        onTheRealBox([&] { notice(nullptr, c.text, QStringLiteral("提示")); },
                     [&](QMessageBox &box) {
                         QLabel *label = labelOf(box);
                         ASSERT_NE(label, nullptr);
                         const Qt::TextInteractionFlags both = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
                         selectable = (label->textInteractionFlags() & both) == both;
                         label->setFocus(Qt::MouseFocusReason);
                         switch (c.way) {
                         case Way::Keys:
                             QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
                             QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                             break;
                         case Way::PathOnly: {
                             const int start = int(label->text().indexOf(QLatin1Char('/')));
                             label->setSelection(start, int(label->text().size()) - start);
                             QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                             break;
                         }
                         case Way::Menu:
                             for (const QString &item : {QStringLiteral("全选(&A)"), QStringLiteral("复制(&C)")}) {
                                 QTimer::singleShot(0, [item] {
                                     auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                                     ASSERT_NE(menu, nullptr);
                                     for (QAction *a : menu->actions())
                                         if (a->text() == item)
                                             a->trigger();
                                     menu->close();
                                 });
                                 QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
                                 QApplication::sendEvent(label, &menu);
                             }
                             break;
                         }
                     });
        EXPECT_TRUE(selectable);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.copied.toStdString());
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
        EXPECT_EQ(lines.join(QString()).toStdString(), text.toStdString());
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
// to Escape, also once the user has clicked into its text to select some; a question
// whose Yes throws something away has No as its default. A notice closes by either key.
TEST(MessageBox, EnterGivesTheDefaultAnswerAndEscapeNo)
{
    // Presses the key where the focus is, after a click into the text when asked to.
    auto press = [](QMessageBox &box, Qt::Key key, bool clickTheText) {
        if (clickTheText) {
            QLabel *label = labelOf(box);
            ASSERT_NE(label, nullptr);
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            EXPECT_EQ(box.focusWidget(), label);
        }
        QWidget *f = box.focusWidget();
        QTest::keyClick(f ? f : &box, key);
    };
    struct Case { MsgAnswer byDefault; Qt::Key key; bool yes; };
    const Case cases[] = {
        {MsgAnswer::Yes, Qt::Key_Return, true}, {MsgAnswer::Yes, Qt::Key_Escape, false},
        {MsgAnswer::No, Qt::Key_Return, false}, {MsgAnswer::No, Qt::Key_Enter, false},
        {MsgAnswer::No, Qt::Key_Escape, false},
    };
    for (bool clickTheText : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(int(c.byDefault)) + " " + std::to_string(c.key) + (clickTheText ? " in the text" : ""));
            bool yes = !c.yes;
            QString focused;
            onTheRealBox([&] { yes = question(nullptr, QStringLiteral("放弃已输入的内容吗？"), QStringLiteral("提示"), c.byDefault); },
                         [&](QMessageBox &box) {
                             if (auto *b = qobject_cast<QPushButton *>(box.focusWidget()))
                                 focused = b->text();
                             press(box, c.key, clickTheText);
                         });
            EXPECT_EQ(yes, c.yes);
            EXPECT_EQ(focused, c.byDefault == MsgAnswer::No ? QStringLiteral("否(&N)") : QStringLiteral("是(&Y)"));
        }
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::to_string(key) + (clickTheText ? " in the text" : ""));
            bool closed = false;
            onTheRealBox([&] { notice(nullptr, QStringLiteral("单位报表已生成！"), QStringLiteral("提示")); },
                         [&](QMessageBox &box) {
                             press(box, key, clickTheText);
                             closed = !box.isVisible();
                         });
            EXPECT_TRUE(closed);
        }
    }
}
