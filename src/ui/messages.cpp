#include "ui/messages.h"
#include "ui/busy.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QPushButton>
#include <QRegularExpression>

namespace tas {

static MessageHandler &handlerSlot()
{
    static MessageHandler handler;
    return handler;
}

void setMessageHandler(MessageHandler handler)
{
    handlerSlot() = std::move(handler);
}

// A message naming a file shows its path on a line of its own, never broken: the box
// breaks long Chinese lines between any two characters, which would cut the path in
// two. A path starts with a drive ("D:\\") or a separator after a blank, a colon or an
// opening bracket, holds a second separator, and runs to the end of its line, less
// trailing blanks and closing punctuation. Returns the text as rich text with the path
// in an unbreakable block, or an empty text when the message names no file.
static QString textWithPathsOnTheirOwnLines(const QString &text)
{
    static const QRegularExpression path(
        QStringLiteral(R"((?:^|(?<=[：:\s（(]))((?:[A-Za-z]:)?[\\/][^\\/\n]*[\\/][^\n]*?)([\s）)。，,；;]*)$)"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool found = false;
    QString html;
    auto block = [&html](const QString &t, bool unbroken) {
        if (t.trimmed().isEmpty())
            return;
        html += unbroken ? QStringLiteral("<div style=\"white-space:pre\">") : QStringLiteral("<div>");
        html += t.toHtmlEscaped() + QStringLiteral("</div>");
    };
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = path.match(line);
        if (!m.hasMatch()) {
            if (line.trimmed().isEmpty())
                html += QStringLiteral("<div>&nbsp;</div>");
            block(line, false);
            continue;
        }
        found = true;
        block(line.left(m.capturedStart(1)), false);
        block(m.captured(1), true);
        block(m.captured(2), false);
    }
    return found ? html : QString();
}

// The closing punctuation a message ends with; the box never breaks a line before it.
static bool isClosingPunctuation(QChar c)
{
    return QStringLiteral("？！。，；：）」』”’?!.,;:)").contains(c);
}

// The box breaks long Chinese lines between any two characters: a message could end
// with its last character alone on a line with the closing mark ("…重新分解" / "吗？").
// The last characters before the closing marks are held together (word joiners, which
// show nothing), so that a broken line carries more than one character down.
static QString withoutALoneLastCharacter(const QString &text)
{
    constexpr int kHeldTogether = 3; // characters kept on the last line with the marks
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isSpace()))
        --end;
    qsizetype marks = end;
    while (marks > 0 && isClosingPunctuation(text[marks - 1]))
        --marks;
    if (marks == end || marks < kHeldTogether + 1)
        return text;
    for (qsizetype i = marks - kHeldTogether; i < marks; ++i)
        if (text[i].isSpace() || text[i].unicode() < 0x2E80) // only CJK text breaks anywhere
            return text;
    QString out = text.left(marks - kHeldTogether);
    for (qsizetype i = marks - kHeldTogether; i < marks; ++i) {
        out += text[i];
        out += QChar(0x2060);
    }
    return out + text.mid(marks);
}

// The window a message box opens over: the caller's window once it is on screen; while
// that window is still loading (a message from its load handler), the window it was
// opened from, so that the box stands centred over what the user sees rather than at
// the corner of the screen.
static QWidget *ownerOf(QWidget *parent)
{
    QWidget *w = parent ? parent->window() : nullptr;
    if (w && w->isVisible())
        return w;
    if (QWidget *active = QApplication::activeWindow(); active && active != w)
        return active;
    return w;
}

// Keeps the box at least as wide as its title with the frame's icon and buttons beside
// it, so that the whole title shows; never wider than the screen.
static void fitTitle(QMessageBox &box, const QString &title)
{
    constexpr int kFrameAllowance = 120; // the title bar's icon and buttons
    int width = box.fontMetrics().horizontalAdvance(title) + kFrameAllowance;
    if (const QScreen *screen = box.screen())
        width = qMin(width, screen->availableGeometry().width() - 40);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

static MsgAnswer showRealBox(QWidget *parent, const Message &m)
{
    QMessageBox box(ownerOf(parent));
    if (const QString rich = textWithPathsOnTheirOwnLines(m.text); !rich.isEmpty()) {
        box.setTextFormat(Qt::RichText);
        box.setText(rich);
    } else {
        box.setTextFormat(Qt::PlainText);
        box.setText(withoutALoneLastCharacter(m.text));
    }
    box.setWindowTitle(m.title);
    switch (m.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    fitTitle(box, m.title);
    if (m.buttons == MsgButtons::YesNo) {
        QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(m.byDefault == MsgAnswer::No ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return MsgAnswer::Ok;
}

MsgAnswer showMessage(QWidget *parent, const Message &m)
{
    // A message during busy work drops the input queued so far (a queued Enter would
    // close it unread) and takes keys and clicks while it is open.
    BusyWork::Pause pause;
    if (handlerSlot())
        return handlerSlot()(parent, m);
    return showRealBox(parent, m);
}

void notice(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {text, title, MsgIcon::Question, MsgButtons::Ok});
}

bool question(QWidget *parent, const QString &text, const QString &title, MsgAnswer byDefault)
{
    return showMessage(parent, {text, title, MsgIcon::Question, MsgButtons::YesNo, byDefault}) == MsgAnswer::Yes;
}

void warning(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {text, title, MsgIcon::Exclamation, MsgButtons::Ok});
}

void information(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {text, title, MsgIcon::Information, MsgButtons::Ok});
}

void plain(QWidget *parent, const QString &text, const QString &title)
{
    showMessage(parent, {text, title, MsgIcon::None, MsgButtons::Ok});
}

} // namespace tas
