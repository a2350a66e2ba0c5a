// The unit code and name pair over the units' name look-up, and the result-count
// notice.
#include "reference/units.h"
#include "recorders.h"
#include "test_database.h"
#include "ui/form_controls.h"
#include "ui/unit_pair.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tas;

// A test fixture over DbTest's database; TAS_BOTH_ENGINES below instantiates it.
class UnitLookup : public tas::test::DbTest {};

TEST_P(UnitLookup, ComparesTheCodeWithoutBlanksAndMovesOnEitherWay)
{
    // Unit '002' has an empty name, so a found unit can still show an empty name, which differs
    // from the not-found text.
    exec(db(), QStringLiteral("INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '第一分公司'), ('002', '')"));
    QWidget w;
    UnitCodePair pair(&w, reference::unitName);
    QLineEdit *code = pair.code();
    QLineEdit *name = pair.name();
    // A button for lookUp to take as the widget after the pair.
    auto *next = new QPushButton(&w);
    w.show();
    struct Case { const char *code; bool found; const char *shown; };
    // Blanks around "001" still find it; an empty code and a code holding quotes find nothing and
    // show the not-found text.
    const Case cases[] = {
        {"001", true, "第一分公司"}, {" 001 ", true, "第一分公司"}, {"", false, "     没有该单位！！！！"},
        {"002", true, ""},          {"1' OR '1'='1", false, "     没有该单位！！！！"},
    };
    for (const auto &c : cases) {
        code->setText(QString::fromUtf8(c.code));
        code->setFocus();
        EXPECT_EQ(pair.lookUp(next), c.found) << c.code;
        EXPECT_EQ(name->text(), QString::fromUtf8(c.shown)) << c.code;
    }
}

TAS_BOTH_ENGINES(UnitLookup);

TEST(CxCount, ReportsEveryDigitOfTheCount)
{
    tas::test::MessageRecorder rec;
    // A count of zero gives the not-found text; 40000 checks that all five digits reach the
    // message, trailing blanks included.
    cx_count(nullptr, 0);
    cx_count(nullptr, 40000);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("找不到符合条件的数据！请重新查询 "));
    EXPECT_EQ(rec.messages()[1].text, QStringLiteral("共找到符合条件的数据40000 条     "));
    EXPECT_EQ(rec.messages()[1].title, QStringLiteral("提示"));
    EXPECT_EQ(rec.messages()[1].icon, MsgIcon::Question);
}
