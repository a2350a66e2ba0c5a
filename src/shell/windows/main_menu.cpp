/*
 * Builds the main menu from constant tables: kMenuBar and kBands become a menu bar with nested
 * sub-menus, kToolBar a toolbar, and each tool a QAction whose object name is its key. Every such
 * action sends its key to ActiveBar21_ToolClick, which looks it up in dispatchTable and opens a
 * registered window, shows a help page or closes the menu. One key can sit in both the menu and
 * the toolbar, so toolActions gathers every action with that key; Form_Load greys the
 * administrator's tools and resetForm enables them again.
 */
#include "shell/windows/main_menu.h"

#include "core/globals.h"
#include "shell/windows/help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace tas {

namespace {

// A tool of a band: its key, its caption and the sub-band it opens (if any). A tool
// without caption is a separator.
struct BandTool {
    // Becomes the object name of the action or separator, the key used both for dispatch and by
    // toolActions.
    const char *key;
    const char *caption;
    // Names an entry of kBands; when set, the tool becomes a sub-menu instead of an action.
    const char *opens = nullptr;
};

struct Band {
    const char *name;
    std::initializer_list<BandTool> tools;
};

// The null caption is the only thing that marks a separator, in the menus and on the toolbar
// alike.
constexpr BandTool kSeparator{"miSeparator", nullptr};

// The menu bar, left to right.
const std::initializer_list<BandTool> kMenuBar = {
    {"bgjs", "变更结算(&S)", "PopupBand2"},
    {"计算器(J)", "计算器(&J)", "PopupBand3"},
    {"查询(Q)", "查询(&Q)", "Band9"},
    {"qt", "其它(&T)", "qtcx"},
    {"xtwh", "系统维护(&W)", "PopupBand1"},
    {"帮助", "帮助(&H)", "PopupBand5"},
};

// The menus and sub-menus, top to bottom.
const std::initializer_list<Band> kBands = {
    {"PopupBand2",
     {{"b_bybg", "本月变更"},
      {"B_JSTZ", "基数调整"},
      {"b_bj", "补缴"},
      kSeparator,
      {"b_bghz", "变更汇总      "},
      {"b_js", "结算", "Band10"},
      {"b_bgdele", "变更撤消"},
      {"e_exit", "退出"}}},
    {"Band10", {{"b_ylsysb", "养老失业保险申报"}, {"b_elsb", "医疗保险申报"}}},
    {"PopupBand3",
     {{"c_bjjsq", "个人补缴计算器"},
      {"c_lljsq", "账户历年利息计算器"},
      kSeparator,
      {"b_yljjsq", "养老金计算器(企业)"},
      {"c_jgylj", "养老金计算器(机关事业)"}}},
    {"Band9",
     {{"d_querygr", "职工基本情况查询"},
      {"q_ly", "个人历月缴费查询"},
      {"chaxun", "查询历史变更"},
      {"d_sbcx", "结算查询", "SBCX"}}},
    {"SBCX", {{"d_querysb", "养老失业结算查询"}, {"d_querysb2", "医疗结算查询"}}},
    {"qtcx",
     {{"o_ndqs", "年度清算"},
      {"o_output", "数据导出"},
      kSeparator,
      {"o_gjj", "公积金"},
      kSeparator,
      {"o_zhmx", "分摊至个人"},
      kSeparator,
      {"o_sbmx", "结算（各单位）"},
      {"o_sbmxcx", "结算查询（各单位）"}}},
    {"PopupBand1",
     {{"a_csb", "参数表"},
      {"a_bmh", "部门号修改"},
      {"a_bglx", "变更类型"},
      {"a_ydcsh", "月度初始化"},
      kSeparator,
      {"a_grjbxx", "个人基本信息"},
      kSeparator,
      {"a_user", "用户管理"},
      kSeparator,
      {"a_dwgl", "单位管理"},
      {"a_dwje", "单位预付帐管理"},
      kSeparator}},
    {"PopupBand5", {{"e_gybxt", "关于本系统"}, {"e_help", "使用帮助 help"}}},
};

// The toolbar, left to right: key, caption, tool tip and icon (a separator has no caption).
struct ToolButton {
    const char *key;
    const char *caption;
    const char *tip;
    // Separator rows carry SP_CustomBase, but their icon is never looked up because a null caption
    // skips that step.
    QStyle::StandardPixmap icon;
};

const std::initializer_list<ToolButton> kToolBar = {
    {"a_grjbxx", "个人基本信息", "个人基本信息", QStyle::SP_FileDialogDetailedView},
    {"b_bgdele", "变更撤消", "变更撤消", QStyle::SP_DialogDiscardButton},
    {"a_bglx", "变更类型", "变更类型", QStyle::SP_FileDialogListView},
    {"c_bjjsq", "个人补缴计算器", "个人补缴计算器", QStyle::SP_ComputerIcon},
    {"b_bybg", "本月变更", "当月变更", QStyle::SP_FileDialogNewFolder},
    {"Tool62", nullptr, nullptr, QStyle::SP_CustomBase},
    {"b_bghz", "变更汇总      ", "变更汇总", QStyle::SP_FileDialogInfoView},
    {"b_js", "结算", "申报结算", QStyle::SP_DialogApplyButton},
    {"e_exit", "退出", "退出", QStyle::SP_DialogCloseButton},
    {"Tool63", nullptr, nullptr, QStyle::SP_CustomBase},
    {"b_bj", "补缴", "个人补缴", QStyle::SP_DialogSaveButton},
};

// The dispatch of the tool click: tool key, action, and for a window its form name
// and caption.
struct DispatchRow {
    const char *key;
    MenuToolAction action;
};

// The table is a function-local static built on the first call, so the reference returned here and
// the action pointers menuToolAction hands out stay valid for the program's life.
const std::vector<DispatchRow> &dispatchTable()
{
    using K = MenuToolAction;
    // Window rows turn their UTF-8 literals into QStrings once, when the table is built.
    auto window = [](const char *form, const char *caption) {
        return MenuToolAction{K::Window, QString::fromUtf8(form), QString::fromUtf8(caption)};
    };
    // Two keys may open one form: b_ylsysb and b_js both open sb, and menuWindowCaption takes the
    // first matching row. Menu keys such as bgjs or d_sbcx have no row.
    static const std::vector<DispatchRow> rows = {
        {"a_csb", window("csb", "参数表")},
        {"a_grjbxx", window("grb", "个人基本信息修改")},
        {"b_ylsysb", window("sb", "养老失业保险申报")},
        {"b_elsb", window("sb_el", "医疗保险申报")},
        {"a_bglx", window("csb_bglx", "变更类型")},
        {"B_JSTZ", window("jstz", "个人基数调整")},
        {"b_bybg", window("ylgrbg", "在职职工当月变更")},
        {"b_bgdele", window("bg_dele", "变更撤消")},
        {"b_yljjsq", window("yljjsq", "养老金计算")},
        {"a_ydcsh", window("xtcs", "月度初始化(单位)")},
        {"a_user", window("USER", "用户修改及添加")},
        {"a_bmh", window("bmh", "部门号修改")},
        {"b_bghz", window("bgtj", "变更分类汇总查询")},
        {"b_bj", window("bjb", "个人历月补缴")},
        {"b_js", window("sb", "养老失业保险申报")},
        {"d_querysb", window("query_sb", "养老失业结算查询")},
        {"d_querysb2", window("query_el", "医疗结算查询")},
        {"c_bjjsq", window("bjjsq", "个人补缴计算器")},
        {"c_lljsq", window("lljsq", "帐户历年利息计算")},
        {"o_ndqs", window("ndqs", "年度清算")},
        {"o_output", window("output", "数据导出")},
        {"a_dwgl", window("DWGL", "单位信息修改")},
        {"a_dwje", window("DWJE", "单位预存")},
        {"o_gjj", window("gjj", "公积金")},
        {"o_sbmx", window("sb_mx", "结算（当月各单位）")},
        {"o_sbmxcx", window("SBBMX_CX", "结算查询（按单位）")},
        {"o_zhmx", window("ZH_MX", "个人缴纳分解及调整")},
        {"c_jgylj", window("jgylj", "机关事业养老金")},
        {"q_ly", window("qy_grbfz", "个人历月缴费查询")},
        {"e_gybxt", {K::Help, QStringLiteral("help/help.html"), {}}},
        {"e_help", {K::Help, QStringLiteral("help/readme.html"), {}}},
        {"chaxun", window("query", "历史变更查询")},
        {"d_querygr", window("query_gr", "职工基本情况查询")},
        {"e_exit", {K::Exit, {}, {}}},
    };
    return rows;
}

// The tools that only the administrator may use, and the windows behind them.
const char *const kAdministratorTools[] = {"a_csb", "a_ydcsh"};
// Must stay in step with kAdministratorTools: per dispatchTable, a_csb opens csb and a_ydcsh opens
// xtcs.
const char *const kAdministratorWindows[] = {"csb", "xtcs"};

// Linear search by name; every opens value in the tables names an existing band, and a new opens
// value without a matching band would reach Q_UNREACHABLE.
const Band &band(const char *name)
{
    for (const Band &b : kBands)
        if (qstrcmp(b.name, name) == 0)
            return b;
    Q_UNREACHABLE();
}

} // namespace

// Exact, case-sensitive linear search; for example "e_exit" gives the Exit action, while "qt", a
// menu key, gives nullptr.
const MenuToolAction *menuToolAction(const QString &key)
{
    for (const DispatchRow &row : dispatchTable())
        if (key == QString::fromUtf8(row.key))
            return &row.action;
    return nullptr;
}

// Only Window rows are compared, so a help page path never matches; the first matching row wins.
QString menuWindowCaption(const QString &formName)
{
    for (const DispatchRow &row : dispatchTable())
        if (row.action.kind == MenuToolAction::Window && row.action.target == formName)
            return row.action.caption;
    return {};
}

MainMenu::MainMenu(const QString &formName, const QString &edition) : TasDialog(formName)
{
    const QString product = QStringLiteral(TAS_PROGRAM_TITLE);
    const QString version = QString::fromLatin1(kProgramVersion);
    // The title is the program title, a space, the version, then the edition in full-width
    // parentheses, for example "... V1.0（单机版）" for caista.
    setWindowTitle(product + QLatin1Char(' ') + version + QStringLiteral("（") + edition + QStringLiteral("）"));
    setMinimumSize(760, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MnuBand1"));
    // setMenuBar places the bar above all the layout's items instead of as one of its rows.
    layout->setMenuBar(m_menuBar);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("Band7"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(m_toolBar);

    m_product = new QLabel(product + QStringLiteral("\n") + version, this);
    m_product->setObjectName(QStringLiteral("lblProduct"));
    m_product->setAlignment(Qt::AlignCenter);
    QFont f = m_product->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    m_product->setFont(f);
    // Stretch 1 gives the product label all the height left below the toolbar.
    layout->addWidget(m_product, 1);

    // The actions exist from construction on, so Form_Load and resetForm can find them by key.
    buildMenuBar();
    buildToolBar();
}

QAction *MainMenu::addTool(QWidget *bandWidget, const QString &key, const QString &caption)
{
    // The action's parent is its menu or the toolbar, both below this window, so the recursive
    // findChildren in toolActions reaches it.
    auto *a = new QAction(caption, bandWidget);
    a->setObjectName(key);
    bandWidget->addAction(a);
    // The key is captured by value, so each action dispatches its own key even though addTool is
    // called once per tool.
    connect(a, &QAction::triggered, this, guardedSlot(this, [this, key] { ActiveBar21_ToolClick(key); }));
    return a;
}

void MainMenu::buildMenuBar()
{
    // A band becomes a menu; a tool that opens a sub-band becomes a sub-menu whose
    // menu entry carries the tool's key.
    std::function<QMenu *(const char *, const QString &, const QString &)> buildBand =
        [&](const char *name, const QString &key, const QString &caption) {
            // Every menu, sub-menus included, is parented to the window rather than to its parent
            // menu; addMenu does not reparent it, so findChildren still reaches its actions.
            auto *menu = new QMenu(caption, this);
            menu->setObjectName(QString::fromUtf8(name));
            // The sub-menu's own action carries the opening tool's key, for example b_js on
            // Band10, but it has no triggered connection, so choosing it dispatches nothing.
            menu->menuAction()->setObjectName(key);
            for (const BandTool &t : band(name).tools) {
                // The separator test looks at the caption alone, so any opens on a separator row
                // is ignored.
                if (!t.caption)
                    menu->addSeparator()->setObjectName(QString::fromUtf8(t.key));
                else if (t.opens)
                    menu->addMenu(buildBand(t.opens, QString::fromUtf8(t.key), QString::fromUtf8(t.caption)));
                else
                    addTool(menu, QString::fromUtf8(t.key), QString::fromUtf8(t.caption));
            }
            return menu;
        };
    // Each kMenuBar entry names its band in opens, and its key goes on the top-level menu's
    // action.
    for (const BandTool &t : kMenuBar)
        m_menuBar->addMenu(buildBand(t.opens, QString::fromUtf8(t.key), QString::fromUtf8(t.caption)));
}

void MainMenu::buildToolBar()
{
    // A toolbar tool whose key is also in a menu gets a second QAction; b_bybg, for example,
    // exists in PopupBand2 and on the toolbar.
    for (const ToolButton &b : kToolBar) {
        if (!b.caption) {
            m_toolBar->addSeparator()->setObjectName(QString::fromUtf8(b.key));
            continue;
        }
        QAction *a = addTool(m_toolBar, QString::fromUtf8(b.key), QString::fromUtf8(b.caption));
        a->setToolTip(QString::fromUtf8(b.tip));
        a->setIcon(style()->standardIcon(b.icon));
    }
}

QList<QAction *> MainMenu::toolActions(const QString &key) const
{
    QList<QAction *> found;
    // findChildren searches recursively, so it finds actions in sub-menus and on the toolbar;
    // separators are QActions too, so a separator key such as Tool62 also finds them.
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName() == key)
            found << a;
    return found;
}

void MainMenu::resetForm()
{
    // Enables both administrator tools in the menu and on the toolbar again, so a later Form_Load
    // for another user starts from enabled actions.
    for (const char *key : kAdministratorTools)
        for (QAction *a : toolActions(QString::fromUtf8(key)))
            a->setEnabled(true);
}

void MainMenu::Form_Load()
{
    // The parameter table and the month-end close are for the administrator only;
    // decided once, when the menu opens.
    if (!isAdministrator())
        for (const char *key : kAdministratorTools)
            for (QAction *a : toolActions(QString::fromUtf8(key)))
                a->setEnabled(false);
}

void MainMenu::ActiveBar21_ToolClick(const QString &key)
{
    // Unknown keys, including menu keys without a row, return without a message.
    const MenuToolAction *action = menuToolAction(key);
    if (!action)
        return;
    switch (action->kind) {
    case MenuToolAction::Window:
        // The administrator's windows are refused here as well, not only by the
        // greyed tools.
        for (const char *form : kAdministratorWindows)
            if (action->target == QLatin1String(form) && !isAdministrator())
                return;
        // The table's caption is passed along for a window that is not built yet.
        showWindow(action->target, action->caption);
        break;
    case MenuToolAction::Help:
        // The target is a path under the program folder, for example help/readme.html for e_help;
        // showHelpPage warns when the file is missing.
        showHelpPage(this, action->target);
        break;
    case MenuToolAction::Exit:
        // Closing the menu ends its modal run, after which the login ends the program.
        close();
        break;
    }
}

} // namespace tas
