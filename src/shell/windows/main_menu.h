#pragma once
// The main menu: a menu bar of six menus and a toolbar from which every window of
// the program is opened. The two menu windows (caista for the single-workstation
// edition, caidan for the network edition) share this layout and behaviour and
// differ only in their caption.
#include "ui/windows.h"

class QAction;
class QLabel;
class QMenuBar;
class QToolBar;

namespace tas {

// The version shown in the menu's caption and label.
inline constexpr const char *kProgramVersion = "V1.0";

// What a tool of the menu does when it is chosen.
struct MenuToolAction {
    enum Kind { Window, Help, Exit } kind = Window;
    QString target;  // form name (Window) or the help page under the program folder (Help)
    QString caption; // caption of the window while it is not built yet
};

// The action of a tool key, compared exactly (with case); nullptr for keys that
// have none (menus, sub-menus, separators, unknown keys).
const MenuToolAction *menuToolAction(const QString &key);

// The caption of a window opened from the menu (empty for other form names).
QString menuWindowCaption(const QString &formName);

class MainMenu : public TasDialog
{
    Q_OBJECT
public:
    MainMenu(const QString &formName, const QString &edition);

    QMenuBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    // Every action of the menu bar and the toolbar carrying the given tool key.
    QList<QAction *> toolActions(const QString &key) const;

    // Runs the action of the chosen tool.
    void ActiveBar21_ToolClick(const QString &key);

protected:
    void resetForm() override;
    void Form_Load() override;

private:
    QAction *addTool(QWidget *band, const QString &key, const QString &caption);
    void buildMenuBar();
    void buildToolBar();

    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_product = nullptr;
};

} // namespace tas
