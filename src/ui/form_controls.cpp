/*
 * Builds and lays out the small controls the windows are made of, and shows the count notice after
 * a grid query. ElidingLabel caps its size hints at a multiple of the font height and, when
 * painting, cuts each line to the label's width; while text is cut it keeps the full text as its
 * own tool tip. addFields turns a field table into label-and-box pairs on a grid layout, creating
 * any box not yet made and applying its length limit.
 */
#include "ui/form_controls.h"

#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace tas::controls {

int longestTextWidth(const QWidget *w)
{
    // With a font 16 pixels high this gives 16 × 40 = 640 pixels.
    return w->fontMetrics().height() * kLongestText;
}

bool ElidingLabel::elides() const
{
    // AutoText that Qt guesses to be rich counts as rich, so such a label is painted by QLabel
    // unchanged.
    return !wordWrap() && textFormat() != Qt::RichText && !(textFormat() == Qt::AutoText && Qt::mightBeRichText(text())) &&
           pixmap().isNull() && !text().isEmpty();
}

QSize ElidingLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    // Only a longer text is capped; a shorter one keeps its own width.
    if (elides())
        s.setWidth(qMin(s.width(), longestTextWidth(this)));
    return s;
}

QSize ElidingLabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    if (elides())
        s.setWidth(qMin(s.width(), fontMetrics().height() * kNarrowestLongText));
    return s;
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    if (!elides()) {
        QLabel::paintEvent(event);
        return;
    }
    // Margins come off every side, so each line is cut to the width it is drawn in.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics fm = fontMetrics();
    const QStringList lines = text().split(QLatin1Char('\n'));
    QStringList shown;
    bool cut = false;
    for (const QString &line : lines) {
        const QString e = fm.elidedText(line, Qt::ElideRight, area.width());
        // The label counts as cut when any one of its lines is shortened.
        cut = cut || e != line;
        shown << e;
    }
    // The full text as the tool tip while it is cut (unless the window set one of its
    // own), and no tool tip of ours otherwise.
    if (cut && (m_ownTip || toolTip().isEmpty())) {
        setToolTip(text());
        m_ownTip = true;
    } else if (!cut && m_ownTip) {
        setToolTip(QString());
        m_ownTip = false;
    }
    // The tool tip has been reset above before this plain paint.
    if (!cut) {
        QLabel::paintEvent(event);
        return;
    }
    // QFrame draws only the frame, so the cut lines are not drawn over the full text.
    QFrame::paintEvent(event);
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawItemText(&p, area, QStyle::visualAlignment(layoutDirection(), alignment()), opt.palette, isEnabled(),
                          shown.join(QLatin1Char('\n')), foregroundRole());
}

void tintBox(QWidget *box, const QColor &base)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Active, QPalette::Base, base);
    p.setColor(QPalette::Inactive, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Disabled, QPalette::Window));
    box->setPalette(p);
}

QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    QLineEdit *e = box(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

int addFields(QGridLayout *grid, QWidget *parent, const QList<Field> &fields, Placement at)
{
    // A perRow below 1 is treated as 1, which keeps the division and modulo below valid.
    const int perRow = qMax(1, at.perRow);
    int i = 0;
    for (const Field &f : fields) {
        if (!*f.box)
            *f.box = f.password ? passwordBox(parent, f.name) : box(parent, f.name);
        if (f.maxLength > 0 && keyLength(*f.box) >= 0)
            keyBox(*f.box, f.maxLength); // a key box counts its limit on the key read
        else if (f.maxLength > 0)
            (*f.box)->setMaxLength(f.maxLength);
        const int row = at.row + i / perRow;
        // For example, with perRow 2, boxSpan 1 and column 0, field 3 lands one row down; its
        // label goes in column 2 and its box in column 3.
        const int column = at.column + (i % perRow) * (1 + at.boxSpan);
        QLabel *l = label(parent, f.labelName, f.caption);
        if (f.label)
            *f.label = l;
        grid->addWidget(l, row, column);
        grid->addWidget(*f.box, row, column + 1, 1, at.boxSpan);
        ++i;
    }
    // The result rounds up: five fields at two per row end three rows down. An empty table returns
    // at.row.
    return at.row + (i + perRow - 1) / perRow;
}

} // namespace tas::controls

namespace tas {

void cx_count(QWidget *window, long long n)
{
    if (n == 0)
        notice(window, QStringLiteral("找不到符合条件的数据！请重新查询 "), QStringLiteral("提示"));
    else
        notice(window, QStringLiteral("共找到符合条件的数据%1 条     ").arg(n), QStringLiteral("提示"));
}

} // namespace tas
