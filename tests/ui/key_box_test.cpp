// Key boxes: every box that takes a key (a unit code, a staff number, an ID number)
// reads it through the one key reader, so that a key typed through a Chinese input
// method (full-width digits, ideographic blanks) is the ASCII key, and a box's length
// limit counts the key read, not what was typed. Checked on a box of its own and on
// every registered window, opened through the window seam and driven by keys.
#include "app/registration.h"
#include "code_window_driver.h"
#include "keyboard_walk.h"
#include "recorders.h"
#include "ui/number_box.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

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

// In every window, every key box reads "　００７" as "007" and a key one character
// longer than its limit in what is typed (an ideographic blank, then the key in full
// width) as the whole key: typed by keys where the box is open at opening, set by the
// window where it is not.
TEST_P(EveryWindowKeyBox, ReadsFullWidthKeysWholeAsTheirASCIIForm)
{
    const QStringList forms = windowsWithADatabase();
    ASSERT_FALSE(forms.isEmpty());
    std::map<QString, QStringList> found;
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        MessageRecorder rec;
        throughTheSeam(form.toLatin1().constData(), [&](TasDialog *w) {
            for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
                const int longest = controls::keyLength(box);
                if (longest < 0)
                    continue;
                found[form] << box->objectName();
                SCOPED_TRACE(box->objectName().toStdString());
                const int n = longest > 0 ? longest : 3;
                for (const auto &[typed, read] : {std::pair{QStringLiteral("　００７"), QStringLiteral("007")},
                                                  std::pair{typedLonger(n), digits(n)}}) {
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
}

TAS_BOTH_ENGINES(EveryWindowKeyBox);
