// The conventions every window shares: Enter on the focused button presses it, the
// focused button shows its focus, and the focus-left rule ignores message boxes.
#include "ui/form_controls.h"
#include "ui/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tas;

namespace {

void openActive(TasDialog &w)
{
    w.load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A window with a box, two buttons and the two focus rules recorded.
class Window : public TasDialog
{
public:
    Window() : TasDialog(QStringLiteral("conventions"))
    {
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("box"));
        ok = new QPushButton(QStringLiteral("存盘"), this);
        other = new QPushButton(QStringLiteral("退出"), this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(ok);
        layout->addWidget(other);
        onFocusLeft(box, [this] { ++left; });
        onFocusArrived(box, [this] { ++arrived; });
    }
    QLineEdit *box;
    QPushButton *ok;
    QPushButton *other;
    int left = 0;
    int arrived = 0;
};

} // namespace

TEST(WindowConventions, EnterOnTheFocusedButtonPressesItAndNoOther)
{
    Window w;
    openActive(w);
    QSignalSpy okPressed(w.ok, &QPushButton::clicked);
    QSignalSpy otherPressed(w.other, &QPushButton::clicked);
    struct Case { Qt::Key key; Qt::KeyboardModifiers modifiers; bool enabled; int presses; };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, true, 1},
        {Qt::Key_Return, Qt::NoModifier, false, 0},
        {Qt::Key_Space, Qt::NoModifier, true, 1}, // as before: Space presses the focused button
    };
    for (const Case &c : cases) {
        okPressed.clear();
        w.ok->setEnabled(c.enabled);
        w.ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.enabled ? static_cast<QWidget *>(w.ok) : &w, c.key, c.modifiers);
        EXPECT_EQ(okPressed.count(), c.presses) << c.key;
        EXPECT_EQ(otherPressed.count(), 0) << c.key;
        EXPECT_TRUE(w.isVisible()) << c.key;
    }
    // Enter in a box with no handler of its own presses no button either.
    w.ok->setEnabled(true);
    okPressed.clear();
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(okPressed.count(), 0);
    EXPECT_EQ(otherPressed.count(), 0);
    EXPECT_FALSE(w.ok->isDefault() || w.ok->autoDefault());
}

TEST(WindowConventions, TheFocusedButtonShowsItsFocus)
{
    Window w;
    openActive(w);
    // The user clicked the box last: the focus frame must not depend on a Tab.
    QTest::mouseClick(w.box, Qt::LeftButton);
    ASSERT_TRUE(w.box->hasFocus());
    const QImage plain = w.ok->grab().toImage();
    // Moved there by a handler (not by Tab), as the Enter chains do.
    w.ok->setFocus(Qt::OtherFocusReason);
    const QImage focused = w.ok->grab().toImage();
    EXPECT_NE(plain, focused);
}

TEST(WindowConventions, FocusRulesIgnoreAMessageBoxOpeningOrClosing)
{
    Window w;
    openActive(w);
    struct Case { Qt::FocusReason reason; bool counts; };
    const Case cases[] = {
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true}, {Qt::MouseFocusReason, true},
        {Qt::OtherFocusReason, true},         {Qt::ShortcutFocusReason, true},
        {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
    };
    for (const Case &c : cases) {
        w.left = w.arrived = 0;
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(w.box, &out);
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(w.box, &in);
        EXPECT_EQ(w.left, c.counts ? 1 : 0) << c.reason;
        EXPECT_EQ(w.arrived, c.counts ? 1 : 0) << c.reason;
    }
    // A real move to the button by Tab counts once.
    w.box->setFocus();
    w.left = 0;
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.left, 1);
}

namespace {

// A window with a text too long for any screen in a label and in a list box, and its
// buttons below them.
class LongTexts : public TasDialog
{
public:
    LongTexts() : TasDialog(QStringLiteral("longTexts"))
    {
        name = controls::label(this, QStringLiteral("name"), QString());
        list = new QComboBox(this);
        save = controls::button(this, QStringLiteral("save"), QStringLiteral("存盘"));
        exit = controls::button(this, QStringLiteral("exit"), QStringLiteral("退出"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(list);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(save);
        buttons->addWidget(exit);
        layout->addLayout(buttons);
    }
    QString text;
    QLabel *name;
    QComboBox *list;
    QPushButton *save, *exit;

protected:
    void resetForm() override { list->clear(); }
    void Form_Load() override
    {
        name->setText(text);
        list->addItem(text);
    }
};

} // namespace

// A user name of ten thousand characters or an amount of forty digits is elided: the
// window stays on the screen with its buttons in reach, the label keeps its whole text
// (shown as its tool tip), and the next opening with a short text is no wider.
TEST(WindowConventions, LongTextsAreElidedAndTheWindowStaysOnTheScreen)
{
    const QStringList longTexts = {QString(10000, QChar(0x738B)),
                                   QStringLiteral("199301-199403年度 ") + QString(40, QLatin1Char('9')) +
                                       QStringLiteral("× 12× 3% = ") + QString(42, QLatin1Char('8'))};
    for (const QString &longText : longTexts) {
        SCOPED_TRACE(longText.left(20).toStdString());
        LongTexts w;
        w.text = longText;
        w.load();
        w.show();
        QApplication::processEvents();
        const QRect room = w.screen()->availableGeometry();
        EXPECT_LE(w.width(), room.width());
        for (QPushButton *b : {w.save, w.exit})
            EXPECT_TRUE(w.rect().contains(QRect(b->mapTo(&w, QPoint(0, 0)), b->size()))) << b->text().toStdString();
        EXPECT_EQ(w.name->text(), longText);
        w.grab(); // paints the label
        if (w.name->width() < w.name->fontMetrics().horizontalAdvance(longText)) {
            EXPECT_EQ(w.name->toolTip(), longText);
        }
        const int width = w.width();
        w.close();
        w.text = QStringLiteral("张伟");
        w.load();
        w.show();
        QApplication::processEvents();
        EXPECT_LE(w.width(), width);
        w.grab();
        EXPECT_EQ(w.name->toolTip(), QString());
        w.close();
    }
}
