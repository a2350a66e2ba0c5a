// The key look-up helper: the save is offered only for the key settled on, and any
// other text in a key box withdraws it until the next look-up.
#include "ui/form_controls.h"
#include "ui/key_lookup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;

namespace {

struct Form {
    QWidget window;
    QLineEdit *unit = new QLineEdit(&window);
    QLineEdit *person = new QLineEdit(&window);
    QLineEdit *name = new QLineEdit(&window);
    QPushButton *save = new QPushButton(&window);
    KeyLookup lookup{{unit, person}, save};

    void lookUp(KeyLookup::Mode mode)
    {
        unit->setText(QStringLiteral("001"));
        person->setText(QStringLiteral("7"));
        lookup.settle(mode);
    }
};

} // namespace

TEST(KeyLookup, SaveIsOfferedForTheSettledKeyOnly)
{
    Form f;
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_FALSE(f.lookup.offerSave());
    EXPECT_FALSE(f.save->isEnabled());

    f.lookUp(KeyLookup::Mode::Edit);
    EXPECT_TRUE(f.save->isEnabled());
    EXPECT_TRUE(f.lookup.ready());
    EXPECT_EQ(f.lookup.key(), (QStringList{QStringLiteral("001"), QStringLiteral("7")}));
    EXPECT_FALSE(f.lookup.adding());

    // A box other than a key changes freely.
    f.name->setText(QStringLiteral("张三"));
    EXPECT_TRUE(f.save->isEnabled());

    // After a save the button is withdrawn but the key stays settled: it may be offered
    // again while the boxes show it.
    f.lookup.withdrawSave();
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_TRUE(f.lookup.offerSave());
    EXPECT_TRUE(f.save->isEnabled());
}

TEST(KeyLookup, AnyOtherTextInAKeyBoxWithdrawsTheSaveUntilTheNextLookUp)
{
    struct Case { int box; const char *text; bool withdrawn; };
    const Case cases[] = {
        {0, "001", false}, {1, "7", false}, // the same text again
        {1, "7 ", false},                   // the same key: the box drops the blank
        {0, "002", true},  {1, "8", true},  {0, "", true},
    };
    for (const Case &c : cases) {
        Form f;
        f.lookUp(KeyLookup::Mode::Edit);
        QLineEdit *box = c.box == 0 ? f.unit : f.person;
        box->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(f.save->isEnabled(), !c.withdrawn) << c.box << c.text;
        EXPECT_EQ(f.lookup.settled(), !c.withdrawn) << c.box << c.text;
        // Typing the settled key back does not bring the save back: only a look-up does.
        f.unit->setText(QStringLiteral("001"));
        f.person->setText(QStringLiteral("7"));
        EXPECT_EQ(f.lookup.offerSave(), !c.withdrawn) << c.box << c.text;
        EXPECT_EQ(f.save->isEnabled(), !c.withdrawn) << c.box << c.text;
    }

    // Typed by the user, key by key, as well.
    Form f;
    f.lookUp(KeyLookup::Mode::Edit);
    f.person->setFocus();
    QTest::keyClick(f.person, Qt::Key_Backspace);
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_TRUE(f.lookup.key().isEmpty());
}

TEST(KeyLookup, AWindowMayOfferTheSaveLaterAndAnAddedRowIsEditedAfterwards)
{
    Form f;
    f.unit->setText(QStringLiteral("005"));
    f.lookup.settle(KeyLookup::Mode::Add, false);
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_TRUE(f.lookup.adding());
    EXPECT_EQ(f.lookup.code(), QStringLiteral("005"));
    EXPECT_TRUE(f.lookup.offerSave());
    f.lookup.added();
    EXPECT_EQ(f.lookup.mode(), KeyLookup::Mode::Edit);
    f.lookup.forget();
    EXPECT_EQ(f.lookup.mode(), KeyLookup::Mode::None);
    EXPECT_FALSE(f.save->isEnabled());
    EXPECT_FALSE(f.lookup.offerSave());
}

TEST(KeyLookup, KeyBoxesReadFullWidthDigitsAndDropTheBlanksAroundAKey)
{
    Form f;
    // Typed or set, with ASCII, tab or ideographic blanks: the key is the same.
    f.person->setText(QStringLiteral(" 7\u3000"));
    EXPECT_EQ(f.person->text(), QStringLiteral("7"));
    f.person->clear();
    f.person->setFocus();
    QTest::keyClicks(f.person, QStringLiteral(" 1 "));
    EXPECT_EQ(f.person->text(), QStringLiteral("1"));
    f.unit->setText(QStringLiteral("\t001 "));
    EXPECT_EQ(f.unit->text(), QStringLiteral("001"));
    f.lookup.settle(KeyLookup::Mode::Edit);
    EXPECT_EQ(f.lookup.key(), (QStringList{QStringLiteral("001"), QStringLiteral("1")}));
    // A blank typed after the key settled changes nothing: the save stays offered.
    QTest::keyClicks(f.person, QStringLiteral(" "));
    EXPECT_TRUE(f.lookup.ready());
    EXPECT_TRUE(f.save->isEnabled());
    // Full-width digits, typed or set, are the ASCII key, as in a number box.
    f.person->setText(QStringLiteral("３１"));
    EXPECT_EQ(f.person->text(), QStringLiteral("31"));
    f.unit->clear();
    QTest::sendKeyEvent(QTest::Click, f.unit, Qt::Key_unknown, QStringLiteral("　"), Qt::NoModifier);
    for (QChar ch : QStringLiteral("００１"))
        QTest::sendKeyEvent(QTest::Click, f.unit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(f.unit->text(), QStringLiteral("001"));
    // Other boxes keep their blanks and their full-width characters.
    f.name->setText(QStringLiteral("１号"));
    EXPECT_EQ(f.name->text(), QStringLiteral("１号"));
    f.name->setText(QStringLiteral(" 张三 "));
    EXPECT_EQ(f.name->text(), QStringLiteral(" 张三 "));
}

TEST(FieldTable, BuildsNamedLabelsAndBoxesInRowsAndColumns)
{
    QWidget w;
    auto *grid = new QGridLayout(&w);
    QLineEdit *code = nullptr, *name = nullptr, *secret = nullptr;
    QLabel *codeLabel = nullptr;
    auto *existing = new QLineEdit(&w);
    QLineEdit *kept = existing;
    const int next = controls::addFields(grid, &w,
                                         {{.box = &code, .name = "Textdwbm", .caption = "单位编码", .labelName = "Label1",
                                           .maxLength = 3, .label = &codeLabel},
                                          {.box = &name, .name = "Textdwmc", .caption = "单位名称", .labelName = "Label2"},
                                          {.box = &secret, .name = "Text1", .caption = "密码", .labelName = "Label3",
                                           .password = true},
                                          {.box = &kept, .name = "ignored", .caption = "已有", .labelName = "Label4"}},
                                         {.row = 2, .column = 1, .perRow = 2});
    EXPECT_EQ(next, 4);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->objectName(), QStringLiteral("Textdwbm"));
    EXPECT_EQ(code->maxLength(), 3);
    EXPECT_EQ(codeLabel->text(), QStringLiteral("单位编码"));
    EXPECT_EQ(codeLabel->objectName(), QStringLiteral("Label1"));
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    EXPECT_EQ(name->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(kept, existing); // a box made before is laid out, not replaced
    struct Place { QWidget *widget; int row; int column; };
    const Place places[] = {{codeLabel, 2, 1}, {code, 2, 2}, {name, 2, 4}, {secret, 3, 2}, {existing, 3, 4}};
    for (const Place &p : places) {
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(p.widget), &row, &column, &rows, &columns);
        EXPECT_EQ(row, p.row) << p.widget->objectName().toStdString();
        EXPECT_EQ(column, p.column) << p.widget->objectName().toStdString();
    }
}
