// The main menu: its bands, captions, separators and toolbar, the dispatch of every
// tool to its window, the administrator's tools, the help pages and the exit tool.
#include "recorders.h"
#include "shell/windows/caidan.h"
#include "shell/windows/caista.h"
#include "core/files.h"
#include "core/globals.h"
#include "shell/windows/help_viewer.h"
#include "shell/windows/main_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using tas::MainMenu;

// Records which windows the menu asks for, without loading them: the windows
// themselves are tested where they are built.
class OpenedWindows
{
public:
    // The handler records each form name and returns 0 without loading the window. The destructor
    // removes it, so each instance records only what is triggered during its lifetime.
    OpenedWindows()
    {
        tas::setWindowHandler([this](tas::TasDialog *w) {
            names << w->formName();
            return 0;
        });
    }
    ~OpenedWindows() { tas::setWindowHandler({}); }
    QStringList names;
};

// A fresh menu window, loaded as the given user.
std::unique_ptr<MainMenu> loadedMenu(const QString &user)
{
    // g_user is set before load() because load decides which administrator tools are enabled.
    tas::g_user = user;
    auto menu = std::make_unique<tas::caista>();
    menu->load();
    return menu;
}

// The tools of a band as the user sees them: captions, "-" for a separator,
// "<caption>>" for an entry that opens a sub-menu.
QStringList bandCaptions(const QMenu *band)
{
    QStringList out;
    for (QAction *a : band->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->text() + QStringLiteral(">");
        else
            out << a->text();
    }
    return out;
}

// Tools of the menu (not the toolbar) that act when chosen.
QList<QAction *> menuLeafTools(const MainMenu &menu)
{
    // Walks every QMenu child, sub-menus such as Band10 and SBCX included, and skips separators
    // and entries that only open a sub-menu. Toolbar actions are reached only through menus that
    // contain them.
    QList<QAction *> out;
    for (QMenu *m : menu.findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (!a->isSeparator() && !a->menu())
                out << a;
    return out;
}

const QList<QPair<QString, QString>> kWindowTools = {
    {"a_csb", "csb"},           {"a_grjbxx", "grb"},         {"b_ylsysb", "sb"},       {"b_elsb", "sb_el"},
    {"a_bglx", "csb_bglx"},     {"B_JSTZ", "jstz"},          {"b_bybg", "ylgrbg"},     {"b_bgdele", "bg_dele"},
    {"b_yljjsq", "yljjsq"},     {"a_ydcsh", "xtcs"},         {"a_user", "USER"},       {"a_bmh", "bmh"},
    {"b_bghz", "bgtj"},         {"b_bj", "bjb"},             {"d_querysb", "query_sb"}, {"d_querysb2", "query_el"},
    {"c_bjjsq", "bjjsq"},       {"c_lljsq", "lljsq"},        {"o_ndqs", "ndqs"},       {"o_output", "output"},
    {"a_dwgl", "DWGL"},         {"a_dwje", "DWJE"},          {"o_gjj", "gjj"},         {"o_sbmx", "sb_mx"},
    {"o_sbmxcx", "SBBMX_CX"},   {"o_zhmx", "ZH_MX"},         {"c_jgylj", "jgylj"},     {"q_ly", "qy_grbfz"},
    {"chaxun", "query"},        {"d_querygr", "query_gr"},
};

TEST(MainMenu, EveryMenuToolOpensItsWindow)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    QStringList seen;
    for (QAction *a : menuLeafTools(*menu)) {
        const QString key = a->objectName();
        seen << key;
        if (key == QLatin1String("e_exit") || key == QLatin1String("e_gybxt") || key == QLatin1String("e_help"))
            continue;
        // A fresh recorder for each tool, so names holds only the window this tool asked for.
        OpenedWindows opened;
        a->trigger();
        auto row = std::find_if(kWindowTools.begin(), kWindowTools.end(), [&](auto &r) { return r.first == key; });
        ASSERT_NE(row, kWindowTools.end()) << "tool without a window: " << key.toStdString();
        EXPECT_EQ(opened.names, QStringList{row->second}) << key.toStdString();
        // Every window the menu opens must have a caption from menuWindowCaption.
        EXPECT_FALSE(tas::menuWindowCaption(row->second).isEmpty()) << row->second.toStdString();
    }
    // Every window of the table is reachable from the menu, b_js through its sub-menu.
    for (auto &[key, form] : kWindowTools)
        EXPECT_TRUE(seen.contains(key)) << key.toStdString();
    for (const char *key : {"e_exit", "e_gybxt", "e_help"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(key))) << key;
}

TEST(MainMenu, KeysAreComparedExactly)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    OpenedWindows opened;
    // Near misses that open nothing: a wrong case, a trailing space, a band key, a sub-menu key, a
    // separator's name, and an empty key.
    for (const char *key : {"b_jstz", "A_CSB", "b_bybg ", "bgjs", "d_sbcx", "miSeparator", "Tool62", ""})
        menu->ActiveBar21_ToolClick(QString::fromUtf8(key));
    EXPECT_TRUE(opened.names.isEmpty()) << opened.names.join(',').toStdString();
    menu->ActiveBar21_ToolClick(QStringLiteral("B_JSTZ"));
    EXPECT_EQ(opened.names, QStringList{"jstz"});
}

TEST(MainMenu, SettlementOnTheToolbarOpensTheDeclarationDirectly)
{
    // A non-administrator, so the check does not depend on the administrator tools.
    auto menu = loadedMenu(QStringLiteral("张三"));
    QAction *onToolbar = nullptr;
    for (QAction *a : menu->toolBar()->actions())
        if (a->objectName() == QLatin1String("b_js"))
            onToolbar = a;
    ASSERT_NE(onToolbar, nullptr);
    // On the toolbar, b_js is a plain action with no sub-menu, so triggering it opens the
    // declaration window "sb" directly.
    EXPECT_EQ(onToolbar->menu(), nullptr);
    OpenedWindows opened;
    onToolbar->trigger();
    EXPECT_EQ(opened.names, QStringList{"sb"});

    // In the menu "变更结算" the same key opens the sub-menu of the two declarations.
    auto *band2 = menu->findChild<QMenu *>(QStringLiteral("PopupBand2"));
    QAction *inMenu = nullptr;
    for (QAction *a : band2->actions())
        if (a->objectName() == QLatin1String("b_js"))
            inMenu = a;
    ASSERT_NE(inMenu, nullptr);
    ASSERT_NE(inMenu->menu(), nullptr);
    EXPECT_EQ(inMenu->menu()->objectName(), QStringLiteral("Band10"));
}

struct UserCase {
    const char *user;
    bool administrator;
};

TEST(MainMenu, AdministratorToolsOnlyForSystem)
{
    // Only "SYSTEM" after trimming counts as administrator. A different letter case, an empty name
    // or any other name does not.
    const UserCase cases[] = {
        {"SYSTEM", true}, {"  SYSTEM ", true}, {"system", false}, {"System", false}, {"", false}, {"张三", false},
    };
    for (const UserCase &c : cases) {
        SCOPED_TRACE(c.user);
        auto menu = loadedMenu(QString::fromUtf8(c.user));
        for (QAction *a : menuLeafTools(*menu)) {
            // a_csb and a_ydcsh are the only tools disabled for non-administrators; every other
            // leaf tool stays enabled.
            const bool adminTool = a->objectName() == QLatin1String("a_csb") || a->objectName() == QLatin1String("a_ydcsh");
            EXPECT_EQ(a->isEnabled(), adminTool ? c.administrator : true) << a->objectName().toStdString();
        }
        OpenedWindows opened;
        // Calling the dispatcher directly still opens nothing for a non-administrator, so the
        // check does not rely on the disabled actions alone.
        menu->ActiveBar21_ToolClick(QStringLiteral("a_csb"));
        menu->ActiveBar21_ToolClick(QStringLiteral("a_ydcsh"));
        const QStringList expected = c.administrator ? QStringList{"csb", "xtcs"} : QStringList{};
        EXPECT_EQ(opened.names, expected);
    }
}

TEST(MainMenu, AdministratorToolsAreSetAtLoadAndDispatchChecksTheUserAgain)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    // The user changes after load: the action stays enabled, yet triggering it opens nothing
    // because dispatch reads g_user again.
    tas::g_user = QStringLiteral("张三");
    EXPECT_TRUE(menu->toolActions(QStringLiteral("a_csb")).first()->isEnabled());
    OpenedWindows opened;
    menu->toolActions(QStringLiteral("a_csb")).first()->trigger();
    EXPECT_TRUE(opened.names.isEmpty());

    // The next load decides afresh.
    menu->load();
    EXPECT_FALSE(menu->toolActions(QStringLiteral("a_ydcsh")).first()->isEnabled());
    tas::g_user = QStringLiteral("SYSTEM");
    menu->load();
    EXPECT_TRUE(menu->toolActions(QStringLiteral("a_ydcsh")).first()->isEnabled());
}

TEST(MainMenu, MenuBarBandsCaptionsAndSeparators)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    QStringList bar, barKeys;
    for (QAction *a : menu->menuBar()->actions()) {
        bar << a->text();
        barKeys << a->objectName();
    }
    EXPECT_EQ(bar, (QStringList{"变更结算(&S)", "计算器(&J)", "查询(&Q)", "其它(&T)", "系统维护(&W)", "帮助(&H)"}));
    // The band keys do not all follow the captions: some are short names and some are the caption
    // without the ampersand.
    EXPECT_EQ(barKeys, (QStringList{"bgjs", "计算器(J)", "查询(Q)", "qt", "xtwh", "帮助"}));

    // "-" marks a separator and a trailing ">" marks an entry that opens a sub-menu. Trailing
    // spaces in a caption are part of the expected text.
    const QList<QPair<QString, QStringList>> bands = {
        {"PopupBand2", {"本月变更", "基数调整", "补缴", "-", "变更汇总      ", "结算>", "变更撤消", "退出"}},
        {"Band10", {"养老失业保险申报", "医疗保险申报"}},
        {"PopupBand3", {"个人补缴计算器", "账户历年利息计算器", "-", "养老金计算器(企业)", "养老金计算器(机关事业)"}},
        {"Band9", {"职工基本情况查询", "个人历月缴费查询", "查询历史变更", "结算查询>"}},
        {"SBCX", {"养老失业结算查询", "医疗结算查询"}},
        {"qtcx", {"年度清算", "数据导出", "-", "公积金", "-", "分摊至个人", "-", "结算（各单位）", "结算查询（各单位）"}},
        {"PopupBand1",
         {"参数表", "部门号修改", "变更类型", "月度初始化", "-", "个人基本信息", "-", "用户管理", "-", "单位管理",
          "单位预付帐管理", "-"}},
        {"PopupBand5", {"关于本系统", "使用帮助 help"}},
    };
    for (auto &[name, captions] : bands) {
        auto *band = menu->findChild<QMenu *>(name);
        ASSERT_NE(band, nullptr) << name.toStdString();
        EXPECT_EQ(bandCaptions(band), captions) << name.toStdString();
    }
    EXPECT_EQ(menu->toolActions(QStringLiteral("d_sbcx")).first()->menu()->objectName(), QStringLiteral("SBCX"));
}

TEST(MainMenu, AltWithTheUnderlinedLetterOpensItsMenu)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    // Alt shortcuts reach the menu bar only when the window is shown and active.
    menu->show();
    menu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu.get()));
    const QList<QPair<Qt::Key, QString>> keys = {
        {Qt::Key_S, "PopupBand2"}, {Qt::Key_J, "PopupBand3"}, {Qt::Key_Q, "Band9"},
        {Qt::Key_T, "qtcx"},       {Qt::Key_W, "PopupBand1"}, {Qt::Key_H, "PopupBand5"},
    };
    for (auto &[key, band] : keys) {
        QTest::keyClick(menu.get(), key, Qt::AltModifier);
        auto *popup = menu->findChild<QMenu *>(band);
        // Waits up to 1000 ms for the popup. Hiding it keeps only one menu open before the next
        // key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 1000)) << band.toStdString();
        popup->hide();
    }
}

TEST(MainMenu, ToolbarCaptionsTipsAndIcons)
{
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    QStringList rows;
    for (QAction *a : menu->toolBar()->actions()) {
        if (a->isSeparator()) {
            // Separators are listed with their object name, so their positions are checked.
            rows << QStringLiteral("-") + a->objectName();
            continue;
        }
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        // The tooltip differs from the caption for some tools, such as b_bybg, b_js and b_bj.
        // b_bghz keeps trailing spaces in its caption but not in its tip.
        rows << a->objectName() + QLatin1Char('|') + a->text() + QLatin1Char('|') + a->toolTip();
    }
    EXPECT_EQ(rows, (QStringList{
                        "a_grjbxx|个人基本信息|个人基本信息",
                        "b_bgdele|变更撤消|变更撤消",
                        "a_bglx|变更类型|变更类型",
                        "c_bjjsq|个人补缴计算器|个人补缴计算器",
                        "b_bybg|本月变更|当月变更",
                        "-Tool62",
                        "b_bghz|变更汇总      |变更汇总",
                        "b_js|结算|申报结算",
                        "e_exit|退出|退出",
                        "-Tool63",
                        "b_bj|补缴|个人补缴",
                    }));
}

TEST(MainMenu, CaptionsNameProductVersionAndEdition)
{
    // Built without load(), so the titles are set when the windows are constructed.
    tas::caista local;
    tas::caidan network;
    for (tas::TasDialog *w : {static_cast<tas::TasDialog *>(&local), static_cast<tas::TasDialog *>(&network)}) {
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral(TAS_PROGRAM_TITLE)));
        EXPECT_TRUE(w->windowTitle().contains(QString::fromLatin1(tas::kProgramVersion)));
    }
    EXPECT_TRUE(local.windowTitle().contains(QStringLiteral("单机版")));
    EXPECT_TRUE(network.windowTitle().contains(QStringLiteral("网络版")));
}

TEST(MainMenu, ExitClosesTheMenuFromMenuAndToolbar)
{
    for (int i = 0; i < 2; ++i) {
        auto menu = loadedMenu(QStringLiteral("SYSTEM"));
        // On the toolbar, e_exit is at index 8: five tools, the separator Tool62, then b_bghz and
        // b_js come before it.
        QAction *exit = i == 0 ? menu->findChild<QMenu *>(QStringLiteral("PopupBand2"))->actions().last()
                               : menu->toolBar()->actions().at(8);
        ASSERT_EQ(exit->objectName(), QStringLiteral("e_exit"));
        bool stillOpen = true;
        // The zero-delay timer fires only once the modal loop of showWindow is running, so
        // stillOpen shows that the menu was open when exit was triggered.
        QTimer::singleShot(0, menu.get(), [&] {
            stillOpen = menu->isVisible();
            exit->trigger();
        });
        // Shown modally as the login shows it; the exit tool ends the modal run.
        tas::showWindow(menu.get());
        EXPECT_TRUE(stillOpen);
        EXPECT_FALSE(menu->isVisible());
    }
}

class HelpPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Help pages are read from the "help" subfolder of the program folder, so the temporary
        // folder stands in for it.
        tas::setProgramFolder(dir.path());
    }
    void TearDown() override { tas::setProgramFolder(QString()); }
    // The page's <title> becomes the viewer's window title, and the body text is the title
    // followed by a fixed suffix, so each page can be told apart.
    void writePage(const QString &name, const QString &title)
    {
        QDir(dir.path()).mkpath(QStringLiteral("help"));
        QFile f(dir.filePath(QStringLiteral("help/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("<html><head><title>") + title + QStringLiteral("</title></head><body><p>") + title +
                 QStringLiteral("正文</p></body></html>"))
                    .toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(HelpPages, HelpToolsShowTheirPageEachTimeAnew)
{
    writePage(QStringLiteral("help.html"), QStringLiteral("关于"));
    writePage(QStringLiteral("readme.html"), QStringLiteral("使用帮助"));
    auto menu = loadedMenu(QStringLiteral("张三"));
    QStringList shown;
    tas::test::MessageRecorder messages;
    tas::test::WindowRecorder windows([&](tas::TasDialog *w) {
        auto *browser = w->findChild<QTextBrowser *>(QStringLiteral("helpText"));
        shown << w->windowTitle() + QLatin1Char('|') + browser->toPlainText();
        return 0;
    });
    // Triggering e_gybxt again after e_help must show its own page again, not the last page
    // loaded.
    for (const char *key : {"e_gybxt", "e_help", "e_gybxt"})
        menu->toolActions(QString::fromUtf8(key)).first()->trigger();
    EXPECT_EQ(windows.opened(), (QStringList{"help_viewer", "help_viewer", "help_viewer"}));
    EXPECT_EQ(shown, (QStringList{"关于|关于正文", "使用帮助|使用帮助正文", "关于|关于正文"}));
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(HelpPages, MissingPageIsNamedInAWarning)
{
    // Only help.html exists, so e_help cannot find help/readme.html.
    writePage(QStringLiteral("help.html"), QStringLiteral("关于"));
    auto menu = loadedMenu(QStringLiteral("张三"));
    tas::test::MessageRecorder messages;
    tas::test::WindowRecorder windows;
    menu->ActiveBar21_ToolClick(QStringLiteral("e_help"));
    EXPECT_TRUE(windows.opened().isEmpty());
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().icon, tas::MsgIcon::Exclamation);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("help/readme.html"))) << messages.last().text.toStdString();
}

TEST_F(HelpPages, ShippedPagesLoad)
{
    // The pages as staged into the program folder of the build tree.
    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
    if (!QDir(stage).exists())
        GTEST_SKIP() << "no staged program folder";
    tas::setProgramFolder(stage);
    auto menu = loadedMenu(QStringLiteral("SYSTEM"));
    QStringList titles;
    tas::test::MessageRecorder messages;
    tas::test::WindowRecorder windows([&](tas::TasDialog *w) {
        auto *browser = w->findChild<QTextBrowser *>(QStringLiteral("helpText"));
        // More than 500 characters shows that a real page loaded, not an empty or error page.
        EXPECT_GT(browser->toPlainText().size(), 500);
        titles << w->windowTitle();
        return 0;
    });
    menu->ActiveBar21_ToolClick(QStringLiteral("e_gybxt"));
    menu->ActiveBar21_ToolClick(QStringLiteral("e_help"));
    EXPECT_TRUE(messages.messages().isEmpty());
    ASSERT_EQ(titles.size(), 2);
    // The two tools must show different pages.
    EXPECT_NE(titles[0], titles[1]);
}

} // namespace
