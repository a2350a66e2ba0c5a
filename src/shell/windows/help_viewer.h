#pragma once
// The in-program viewer of the help pages kept in help/ of the program folder.
#include "ui/windows.h"

class QTextBrowser;

namespace tas {

class help_viewer : public TasDialog
{
    Q_OBJECT
public:
    help_viewer();
    // The page shown at the next showing (a full path).
    void setPage(const QString &path) { m_page = path; }
    QTextBrowser *browser() const { return m_browser; }

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    QTextBrowser *m_browser = nullptr;
    QString m_page;
};

// Shows the help page at the given path under the program folder (for example
// "help/help.html") modally; a missing page is reported by a warning naming it.
void showHelpPage(QWidget *parent, const QString &relativePath);

} // namespace tas
