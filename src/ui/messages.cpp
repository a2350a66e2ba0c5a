#include "ui/messages.h"
#include "ui/busy.h"

#include <QMessageBox>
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

static MsgAnswer showRealBox(QWidget *parent, const Message &m)
{
    QMessageBox box(parent);
    if (const QString rich = textWithPathsOnTheirOwnLines(m.text); !rich.isEmpty()) {
        box.setTextFormat(Qt::RichText);
        box.setText(rich);
    } else {
        box.setText(m.text);
    }
    box.setWindowTitle(m.title);
    switch (m.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (m.buttons == MsgButtons::YesNo) {
        QAbstractButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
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

bool question(QWidget *parent, const QString &text, const QString &title)
{
    return showMessage(parent, {text, title, MsgIcon::Question, MsgButtons::YesNo}) == MsgAnswer::Yes;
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
