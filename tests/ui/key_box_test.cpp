// Key boxes: every box that takes a key (a unit code, a staff number, an ID number)
// reads it through the one key reader, so that a key typed through a Chinese input
// method (full-width digits, letters and signs, ideographic blanks) is the ASCII key, an
// ID number's check letter is the capital X, and a box's length limit counts the key
// read, not what was typed. Checked on a box of its own and on every registered window,
// opened through the window seam and driven by keys.
#include "app/registration.h"
#include "code_window_driver.h"
#include "keyboard_walk.h"
#include "recorders.h"
#include "ui/form_controls.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tas;
using namespace tas::test;

namespace {

// The digits in their full-width form, as a Chinese input method types them.
QString fullWidth(const QString &digits)
{
    QString out = digits;
    for (QChar &c : out)
        if (c.isDigit())
            c = QChar(u'０' + (c.unicode() - u'0'));
    return out;
}

// The first n characters of a long key, and the same typed in full width after an
// ideographic blank: one character more than n.
QString digits(int n)
{
    return QStringLiteral("007123456789012345678901234567890").left(n);
}

QString typedLonger(int n)
{
    return QStringLiteral("　") + fullWidth(digits(n));
}

// A window shown active with one box in it, for the keys to reach the box.
class OneBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    QWidget window;
    QLineEdit *box = nullptr;
};

} // namespace

TEST(KeyBox, ReadsTheKeyTypedAndCountsItsLengthOnTheKeyRead)
{
    struct Case {
        const char *what;
        int longest;
        QString typed, read;
    };
    const Case cases[] = {
        {"full width after an ideographic blank", 3, QStringLiteral("　００７"), QStringLiteral("007")},
        {"blanks around", 0, QStringLiteral(" 7　"), QStringLiteral("7")},
        {"beyond the longest key: the rest is refused", 3, QStringLiteral("００７１"), QStringLiteral("007")},
        {"an ID number after an ideographic blank", 18, typedLonger(18), digits(18)},
        {"a key of blanks only", 3, QStringLiteral("　"), QStringLiteral(" ")},
    };
    QWidget window;
    auto *box = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        box->setValidator(nullptr);
        box->clear();
        box->setMaxLength(c.longest > 0 ? c.longest : 32767);
        controls::keyBox(box); // takes the box's own limit over
        EXPECT_EQ(controls::keyLength(box), c.longest);
        EXPECT_EQ(box->maxLength(), 32767);
        box->setFocus();
        typeText(c.typed);
        EXPECT_EQ(box->text(), c.read);
        box->clear();
        commitText(c.typed);
        EXPECT_EQ(box->text(), c.read);
        // Set by a window, the same text is the same key.
        box->setText(c.typed);
        EXPECT_EQ(box->text(), c.read);
    }
    // A text typed before the box became a key box is read too.
    auto *late = new QLineEdit(&window);
    late->setText(QStringLiteral("　００７"));
    controls::keyBox(late);
    EXPECT_EQ(late->text(), "007");
    EXPECT_EQ(controls::keyLength(late), 0);
    EXPECT_EQ(controls::keyLength(new QLineEdit(&window)), -1);
}

// A character typed into a full box is refused where it was typed, as a box's own limit
// refuses it: the key stays whole and the cursor where it was.
TEST_F(OneBox, ACharacterTypedIntoAFullBoxIsRefusedWhereItWasTyped)
{
    controls::keyBox(box, 3);
    for (int cursor : {0, 1, 3}) {
        SCOPED_TRACE(cursor);
        box->setText(QStringLiteral("007"));
        box->setCursorPosition(cursor);
        QTest::keyClick(box, Qt::Key_1);
        EXPECT_EQ(box->text(), "007");
        EXPECT_EQ(box->cursorPosition(), cursor);
    }
}

// The key's limit is the one the key box was given, whatever length limit is set on the
// box afterwards: a smaller one does not cut what is typed in full width, a larger one
// or none does not lift it. A field table that sets a key box's limit sets the key's.
TEST_F(OneBox, KeepsItsKeyLimitWhateverLimitIsSetOnTheBoxLater)
{
    controls::idNumberBox(box, 3);
    for (int later : {1, 2, 3, 4, 32767}) {
        SCOPED_TRACE(later);
        box->clear();
        box->setMaxLength(later);
        typeText(QStringLiteral("　００７"));
        EXPECT_EQ(box->text(), "007");
        box->clear();
        box->setMaxLength(later);
        commitText(QStringLiteral("　００７１"));
        EXPECT_EQ(box->text(), "007");
        // Typed in the middle of a shorter key, the character lands where it was typed.
        box->clear();
        box->setMaxLength(later);
        typeText(QStringLiteral("07"));
        QTest::keyClick(box, Qt::Key_Left);
        typeText(QStringLiteral("ｘ"));
        EXPECT_EQ(box->text(), "0X7");
        EXPECT_EQ(controls::keyLength(box), 3);
        EXPECT_EQ(controls::keyKind(box), KeyKind::IdNumber);
    }
    QLineEdit *code = box;
    QGridLayout grid;
    controls::addFields(&grid, &window, {{&code, "Text1", "单位编码", "Label1", 5}});
    EXPECT_EQ(controls::keyLength(box), 5);
    EXPECT_EQ(controls::keyKind(box), KeyKind::IdNumber);
    EXPECT_EQ(box->maxLength(), 32767);
    controls::keyBox(box); // as a key look-up over the box does: the kind and the limit stay
    EXPECT_EQ(controls::keyLength(box), 5);
    EXPECT_EQ(controls::keyKind(box), KeyKind::IdNumber);
}

namespace {

// The boxes that take a key, by window: each reads its key through the key reader.
const std::map<QString, QStringList> kKeyBoxes = {
    {QStringLiteral("DWGL"), {QStringLiteral("Textdwbm")}},
    {QStringLiteral("DWJE"), {QStringLiteral("Textdwbm")}},
    {QStringLiteral("SBBMX_CX"), {QStringLiteral("Textdwbm")}},
    {QStringLiteral("bg_dele"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1")}},
    {QStringLiteral("bjb"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1(1)")}},
    {QStringLiteral("bjjsq"), {QStringLiteral("TextDWBM"), QStringLiteral("Text1(0)")}},
    {QStringLiteral("bmh"), {QStringLiteral("Text1(0)")}},
    {QStringLiteral("dw_query"), {QStringLiteral("Textdwbm")}},
    {QStringLiteral("gjj"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1")}},
    {QStringLiteral("grb"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1"), QStringLiteral("Text5")}},
    {QStringLiteral("jstz"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1")}},
    {QStringLiteral("query"), {QStringLiteral("Textdwbm")}},
    {QStringLiteral("query_gr"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1(0)"), QStringLiteral("Text1(2)")}},
    {QStringLiteral("qy_grbfz"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1(0)"), QStringLiteral("Text1(2)")}},
    {QStringLiteral("ryadd"), {QStringLiteral("Text1(4)")}},
    {QStringLiteral("ylgrbg"), {QStringLiteral("Textdwbm"), QStringLiteral("Text1")}},
};

// The key boxes that take an ID number: its check letter is read as the capital X.
const std::map<QString, QStringList> kIdNumberBoxes = {
    {QStringLiteral("grb"), {QStringLiteral("Text5")}},
    {QStringLiteral("query_gr"), {QStringLiteral("Text1(2)")}},
    {QStringLiteral("qy_grbfz"), {QStringLiteral("Text1(2)")}},
    {QStringLiteral("ryadd"), {QStringLiteral("Text1(4)")}},
};

// What a key box of n characters at most reads: "　００７" as "007", a key one character
// longer than its limit in what is typed (an ideographic blank, then the key in full
// width) as the whole key, full-width letters and signs as ASCII, the letter x as a code
// keeps it and as an ID number's check letter reads it.
std::vector<std::pair<QString, QString>> keysTyped(int n, KeyKind kind)
{
    const QString x = kind == KeyKind::IdNumber ? QStringLiteral("X") : QStringLiteral("x");
    return {{QStringLiteral("　００７"), QStringLiteral("007")},
            {typedLonger(n), digits(n)},
            {QStringLiteral("　") + QStringLiteral("Ａ－ｂ＿").left(n), QStringLiteral("A-b_").left(n)},
            {fullWidth(digits(n - 1)) + QStringLiteral("ｘ"), digits(n - 1) + x},
            {digits(n - 1) + QStringLiteral("x"), digits(n - 1) + x}};
}

} // namespace

class EveryWindowKeyBox : public InstallationTest
{
protected:
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

// In every window, every key box reads the keys of keysTyped: typed by keys where the box
// is open at opening, set by the window where it is not. Only the ID boxes read the
// letter x as the capital X.
TEST_P(EveryWindowKeyBox, ReadsFullWidthKeysWholeAsTheirASCIIForm)
{
    const QStringList forms = windowsWithADatabase();
    ASSERT_FALSE(forms.isEmpty());
    std::map<QString, QStringList> found, idNumbers;
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        MessageRecorder rec;
        throughTheSeam(form.toLatin1().constData(), [&](TasDialog *w) {
            for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
                const int longest = controls::keyLength(box);
                if (longest < 0)
                    continue;
                found[form] << box->objectName();
                const KeyKind kind = controls::keyKind(box).value();
                if (kind == KeyKind::IdNumber)
                    idNumbers[form] << box->objectName();
                SCOPED_TRACE(box->objectName().toStdString());
                const int n = longest > 0 ? longest : 3;
                for (const auto &[typed, read] : keysTyped(n, kind)) {
                    SCOPED_TRACE(typed.toStdString());
                    if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) {
                        box->setText(typed);
                        EXPECT_EQ(box->text(), read);
                        continue;
                    }
                    box->setFocus(Qt::TabFocusReason);
                    for (bool byKeys : {true, false}) {
                        box->selectAll();
                        QTest::keyClick(box, Qt::Key_Delete);
                        if (byKeys)
                            typeText(typed);
                        else
                            commitText(typed);
                        EXPECT_EQ(box->text(), read) << (byKeys ? "typed key by key" : "committed at once");
                    }
                }
            }
        });
    }
    for (const auto &[form, boxes] : kKeyBoxes)
        for (const QString &box : boxes)
            EXPECT_TRUE(found[form].contains(box)) << form.toStdString() << " " << box.toStdString() << " is no key box";
    EXPECT_EQ(idNumbers, kIdNumberBoxes);
}

TAS_BOTH_ENGINES(EveryWindowKeyBox);
