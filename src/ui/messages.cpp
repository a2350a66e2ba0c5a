#include "ui/messages.h"
#include "ui/busy.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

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

// Marks the box adds to a message's text as it shows it; a copy leaves them out.
constexpr char16_t kWordJoiner = 0x2060; // holds the characters on either side on one line
constexpr char16_t kLineBreak = 0x2028;  // breaks the line within the message's line

// Holds a text on one line: a word joiner between each two of its characters.
static QString heldTogether(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && !text[i].isLowSurrogate() && !text[i].isMark())
            out += QChar(kWordJoiner);
        out += text[i];
    }
    return out;
}

// The message's own text of a piece of what the box shows: without the marks it added,
// and with its own line ends.
static QString asWritten(QString shown)
{
    shown.remove(QChar(kWordJoiner)).remove(QChar(kLineBreak));
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return shown;
}

// The lines a path is shown in, none wider than `width`: broken after a separator, and
// only where one folder's name is wider than a line, between two of its characters.
static QStringList pathLines(const QString &path, const QFontMetrics &fm, int width)
{
    QStringList lines;
    QString line;
    auto add = [&](const QString &piece) {
        if (!line.isEmpty() && fm.horizontalAdvance(line + piece) > width) {
            lines << line;
            line.clear();
        }
        line += piece;
        while (line.size() > 1 && fm.horizontalAdvance(line) > width) {
            qsizetype fits = line.size() - 1;
            while (fits > 1 && (line[fits].isLowSurrogate() || fm.horizontalAdvance(line.left(fits)) > width))
                --fits;
            lines << line.left(fits);
            line.remove(0, fits);
        }
    };
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\')) {
            add(path.mid(from, i + 1 - from));
            from = i + 1;
        }
    if (from < path.size())
        add(path.mid(from));
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The closing punctuation a message ends with; the box never breaks a line before it.
static bool isClosingPunctuation(QChar c)
{
    return QStringLiteral("？！。，；：）」』”’?!.,;:)").contains(c);
}

// The box breaks long Chinese lines between any two characters: a message could end
// with its last character alone on a line with the closing mark ("…重新分解" / "吗？").
// The last characters before the closing marks are held together, so that a broken
// line carries more than one character down.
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
    return text.left(marks - kHeldTogether) + heldTogether(text.mid(marks - kHeldTogether, kHeldTogether)) +
           QChar(kWordJoiner) + text.mid(marks);
}

// The text as the box shows it. A file path named in the text starts a line of its own
// and is broken after its separators into lines no wider than `width`, never elsewhere
// (the box would break it between any two characters, or, held on one line, cut off
// what does not fit). A path starts with a drive ("D:\\") or a separator after a blank,
// a colon or an opening bracket, holds a second separator, and runs to the end of its
// line, less trailing blanks and closing punctuation. A text without a path never ends
// with its last character alone on a line.
static QString shownText(const QString &text, const QFontMetrics &fm, int width)
{
    static const QRegularExpression path(
        QStringLiteral(R"((?:^|(?<=[：:\s（(]))((?:[A-Za-z]:)?[\\/][^\\/\n]*[\\/][^\n]*?)([\s）)。，,；;]*)$)"));
    QStringList lines = text.split(QLatin1Char('\n'));
    bool found = false;
    for (QString &line : lines) {
        const QRegularExpressionMatch m = path.match(line);
        if (!m.hasMatch())
            continue;
        found = true;
        QStringList shown;
        for (const QString &l : pathLines(m.captured(1), fm, width))
            shown << heldTogether(l);
        QString before = line.left(m.capturedStart(1));
        if (!before.trimmed().isEmpty())
            before += QChar(kLineBreak);
        line = before + shown.join(QChar(kLineBreak)) + m.captured(2);
    }
    return found ? lines.join(QLatin1Char('\n')) : withoutALoneLastCharacter(text);
}

// The widest line a path is shown in. The box grows to hold it up to its own limit (the
// screen's width on a screen up to 1024 pixels wide, else that width less 480, at most
// 1000); past that limit it would break lines between any two characters. A path's
// line leaves room for the icon and the margins within that limit.
static int pathLineWidth(const QWidget &box)
{
    constexpr int kWidest = 560;
    constexpr int kIconAndMargins = 160;
    const QScreen *screen = box.screen();
    if (!screen)
        return kWidest;
    const int screenWidth = screen->availableGeometry().width();
    const int boxLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    return qBound(100, boxLimit - kIconAndMargins, kWidest);
}

// Lets the user select the box's text by mouse and keys and copy it as the message was
// written: Ctrl+C, the text's menu (复制, 全选) and the selection offered for pasting
// by the middle button give the text without the marks the box shows it with.
class TextCopiedAsWritten : public QObject
{
public:
    explicit TextCopiedAsWritten(QLabel *label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(e)->matches(QKeySequence::Copy)) {
                if (e->type() == QEvent::KeyPress)
                    copy(QClipboard::Clipboard);
                e->accept();
                return true;
            }
            if (e->type() == QEvent::KeyPress)
                offerSelectionLater();
            return false;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            offerSelectionLater();
            return false;
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent *>(e)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    void copy(QClipboard::Mode mode) const
    {
        if (m_label->hasSelectedText())
            QGuiApplication::clipboard()->setText(asWritten(m_label->selectedText()), mode);
    }

    // The label offers what the mouse or Shift and the arrows selected for pasting by
    // the middle button once it has taken the event: the text as written replaces it.
    void offerSelectionLater()
    {
        if (QGuiApplication::clipboard()->supportsSelection())
            QTimer::singleShot(0, this, [this] { copy(QClipboard::Selection); });
    }

    void showMenu(const QPoint &at)
    {
        QMenu menu(m_label);
        menu.addAction(QStringLiteral("复制(&C)"), [this] { copy(QClipboard::Clipboard); })
            ->setEnabled(m_label->hasSelectedText());
        menu.addAction(QStringLiteral("全选(&A)"), [this] {
            m_label->setSelection(0, int(m_label->text().size()));
            offerSelectionLater();
        });
        menu.exec(at);
    }

    QLabel *m_label;
};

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
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (label)
        new TextCopiedAsWritten(label);
    box.setText(shownText(m.text, label ? label->fontMetrics() : box.fontMetrics(), pathLineWidth(box)));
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
