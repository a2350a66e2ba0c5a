/*
 * Builds the tip window as a grid: an information icon, a heading and the tip text on white, and a
 * red closing hint. The text is set only when the window loads and is cleared on reset, so each
 * showing fills it again. The event filter swallows a double click on any of the four labels, and
 * only a double click on the hint closes the window. A double click on the free area reaches
 * mouseDoubleClickEvent, which closes the window as well.
 */
#include "shell/windows/frmTip.h"

#include "ui/form_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace tas {

// Commas after "代表70年1月", "按部门查询" and "打钩" are ASCII, the others full-width.
const QString kEmployeeQueryTip = QStringLiteral(
    "本查询中的不同选项均可单选或复选，姓名查询为模糊查询，输入被查者姓名中任意一个字即可，"
    "出生年月可输入2位数字，或4位数字，2位代表年份，如 70，代表70年，4位代表年月，如7001，"
    "代表70年1月,按部门查询,可在部门列表框中打钩,查询结果可输出至Excel电子表格中");

namespace {

// Gives the label an opaque white background: without autoFillBackground the Window colour set in
// the palette would not be painted.
QLabel *whiteLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = controls::label(parent, name, text);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

} // namespace

frmTip::frmTip() : TasDialog(QStringLiteral("frmTip"))
{
    setWindowTitle(QStringLiteral("I can help you!"));
    resize(460, 300);
    auto *grid = new QGridLayout(this);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    grid->addWidget(Picture1, 0, 0, Qt::AlignTop);

    Label1 = whiteLabel(QStringLiteral("Label1"), QStringLiteral("帮助..."), this);
    grid->addWidget(Label1, 0, 1);

    lblTipText = whiteLabel(QStringLiteral("lblTipText"), QString(), this);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = lblTipText->font();
    f.setPointSize(12);
    lblTipText->setFont(f);
    grid->addWidget(lblTipText, 1, 1);
    // The text row takes all the spare height, so resizing the window grows only the tip text.
    grid->setRowStretch(1, 1);

    Label2 = controls::label(this, QStringLiteral("Label2"), QStringLiteral("双击鼠标退出"));
    QPalette p = Label2->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(p);
    grid->addWidget(Label2, 2, 1, Qt::AlignRight);

    // A double click on the picture, the heading or the text does nothing: the labels
    // keep it from reaching the window.
    for (QLabel *l : {Picture1, Label1, lblTipText, Label2})
        l->installEventFilter(this);
}

void frmTip::resetForm()
{
    lblTipText->clear();
}

void frmTip::Form_Load()
{
    lblTipText->setText(kEmployeeQueryTip);
}

bool frmTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Label2)
            close(); // Label2_DblClick
        // Returning true for every watched label stops the double click there, whether or not it
        // closed the window, so it never reaches mouseDoubleClickEvent.
        return true;
    }
    return TasDialog::eventFilter(watched, event);
}

void frmTip::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Form_DblClick: a double click on the window's free area closes it.
    event->accept();
    close();
}

} // namespace tas
