// Every control of the settlement windows is reachable by Tab and Shift+Tab, and one
// Tab leaves a grid.
#include "code_window_driver.h"
#include "app/registration.h"
#include "keyboard_walk.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"

#include <QPushButton>

using namespace tas;
using namespace tas::test;

class SettlementKeyboard : public InstallationTest
{
protected:
    void more() override
    {
        exec(db(), "UPDATE CSB SET Val = '202603' WHERE cs = 'ny'");
        exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '一分厂')");
        exec(db(), "INSERT INTO grb_d (gh, xm, pjgz, bybz, dwbm) VALUES ('1', '张三', '234.5', '1', '001')");
        settlement::rebuildApportionment(db(), "202603");
        settlement::generateSettlements(db(), settlement::readSettlementParameters(db()));
        exec(db(), "INSERT INTO SBBMXBAK (dwbm, bgny) VALUES ('001', '202602')");
        registerSettlementWindows();
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

TEST_P(SettlementKeyboard, TabReachesEveryControlAndLeavesGrids)
{
    struct Form { const char *form; const char *panel; };
    for (const Form form : {Form{"ZH_MX", nullptr}, Form{"DWJE", "Command5"}, Form{"sb_mx", nullptr},
                            Form{"zhdb", nullptr}, Form{"SBBMX_CX", "Command1"}}) {
        SCOPED_TRACE(form.form);
        MessageRecorder rec;
        WindowRecorder windows([&](TasDialog *w) {
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            if (form.panel)
                control<QPushButton>(*w, QString::fromLatin1(form.panel))->click();
            for (bool backwards : {false, true}) {
                EXPECT_GE(reachable(w).size(), 2);
                expectTabReachesEveryControl(w, backwards);
            }
            expectOneTabLeavesGrids(w);
            w->hide();
            return 0;
        });
        showWindow(QString::fromLatin1(form.form));
        EXPECT_EQ(windows.opened(), QStringList{QString::fromLatin1(form.form)});
    }
}

TAS_BOTH_ENGINES(SettlementKeyboard);
