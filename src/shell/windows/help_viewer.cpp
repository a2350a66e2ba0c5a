/*
 * Shows the HTML help pages in a text browser that follows links only inside itself. showHelpPage
 * checks that the file exists, fetches the registered viewer, stores the path with setPage and
 * shows the window. Form_Load then loads that page and takes its title, and resetForm empties the
 * browser and its history between showings.
 */
#include "shell/windows/help_viewer.h"

#include "core/files.h"
#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tas {

help_viewer::help_viewer() : TasDialog(QStringLiteral("help_viewer"))
{
    setWindowTitle(QStringLiteral("帮助"));
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    // Links between the pages open here; nothing leaves the program.
    m_browser->setOpenExternalLinks(false);
    layout->addWidget(m_browser, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *exit = controls::button(this, QStringLiteral("Command1"), QStringLiteral("退出"));
    exitButton(exit);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
}

void help_viewer::resetForm()
{
    m_browser->clear();
    m_browser->clearHistory();
}

void help_viewer::Form_Load()
{
    m_browser->setSource(QUrl::fromLocalFile(m_page));
    const QString title = m_browser->documentTitle();
    // A page without a document title keeps the generic caption.
    setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : title);
    m_browser->setFocus();
}

void showHelpPage(QWidget *parent, const QString &relativePath)
{
    const QString path = programPath(relativePath);
    if (!FileExists(path)) {
        warning(parent, QStringLiteral("找不到帮助文件：") + path, QStringLiteral("帮助"));
        return;
    }
    // If windowInstance yields nothing or a window of another class, qobject_cast gives nullptr
    // and the call does nothing, with no message.
    auto *viewer = qobject_cast<help_viewer *>(windowInstance(QStringLiteral("help_viewer")));
    if (!viewer)
        return;
    viewer->setPage(path);
    showWindow(viewer);
}

} // namespace tas
