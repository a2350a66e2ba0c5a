#pragma once
// Every message box of the program opens through this seam, so that a test can
// record the exact text, title, icon and buttons and answer in place of a user.
#include <QString>
#include <functional>

class QWidget;

namespace tas {

enum class MsgIcon { None, Question, Exclamation, Information, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct Message {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // The answer of a yes/no question that Enter gives (its default button); Escape
    // always answers No.
    MsgAnswer byDefault = MsgAnswer::Yes;
};

// Shows a message and returns the button pressed. The real box shows a file path named
// in the text on lines of its own, broken only after its separators where it is too long
// for one line, and lets its text be selected and copied as written; the text handed to
// a handler is unchanged.
using MessageHandler = std::function<MsgAnswer(QWidget *parent, const Message &)>;

// Replaces the handler (tests); an empty handler restores the real message box.
void setMessageHandler(MessageHandler handler);

MsgAnswer showMessage(QWidget *parent, const Message &m);

// The system's kinds of message.
// Notices and success messages: question icon, OK.
void notice(QWidget *parent, const QString &text, const QString &title);
// Yes/no questions: question icon, Yes and No; true for Yes. Enter answers byDefault
// (a question whose Yes throws something away has No), Escape answers No.
bool question(QWidget *parent, const QString &text, const QString &title, MsgAnswer byDefault = MsgAnswer::Yes);
// Warnings: exclamation icon, OK.
void warning(QWidget *parent, const QString &text, const QString &title);
// Information icon, OK.
void information(QWidget *parent, const QString &text, const QString &title);
// No icon, OK.
void plain(QWidget *parent, const QString &text, const QString &title);

} // namespace tas
