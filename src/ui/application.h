#pragma once
// The program's application object: every event handler, slot and timer of every
// window runs through notify(), so a failure that escapes a handler is answered in one
// place instead of ending the program. The user sees the cause in Chinese through the
// message seam; the driver's text and the statement go to the log of failures in the
// program folder. A write that was under way has been rolled back by its transaction
// guard by the time the failure arrives here.
#include <QApplication>
#include <exception>

namespace tas {

class Application : public QApplication
{
public:
    // Also makes every file and folder the program creates its owner's only.
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The user's words for a failure: its cause in Chinese, never SQL.
QString failureText(const std::exception &e);

// Logs the failure and shows its cause and the log's place over parent (the window
// that was active when it is null).
void reportFailure(QWidget *parent, const std::exception &e);

} // namespace tas
