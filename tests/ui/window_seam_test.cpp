// A window closed through the window seam is destroyed with its data: the next
// opening builds it afresh.
#include "ui/windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tas;

namespace {

// A dialog holding one line edit, whose text shows whether the instance the seam hands out is the
// first one or a new one.
class Window : public TasDialog
{
public:
    Window() : TasDialog(QStringLiteral("seam"))
    {
        // Both the line edit and the layout are given this dialog as parent, so Qt deletes them
        // together with the dialog.
        box = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(box);
    }
    QLineEdit *box;
};

} // namespace

TEST(WindowSeam, AWindowClosedIsDestroyedWithItsData)
{
    registerWindow(QStringLiteral("seam"), [] { return new Window; });
    // A QPointer turns null once its object is deleted, which is how the check after showWindow
    // can see that the first window is gone.
    QPointer<TasDialog> first = windowInstance(QStringLiteral("seam"));
    static_cast<Window *>(first.data())->box->setText(QStringLiteral("一行数据"));
    // Queued before showWindow, because the test expects showWindow to run the window as the
    // active modal widget. The timer fires from that loop and closes the window.
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    showWindow(QStringLiteral("seam"));
    EXPECT_TRUE(first.isNull());
    auto *second = static_cast<Window *>(windowInstance(QStringLiteral("seam")));
    EXPECT_NE(second, nullptr);
    // An empty text shows that the factory built a new Window instead of reusing the one marked
    // above.
    EXPECT_EQ(second->box->text(), "");
    // Destroys the registered windows so that no instance outlives this test.
    destroyAllWindows();
}
