#include "ui/messages.h"
#include "ui/busy.h"

#include <QMessageBox>
#include <QPushButton>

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

static MsgAnswer showRealBox(QWidget *parent, const Message &m)
{
    QMessageBox box(parent);
    box.setText(m.text);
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
