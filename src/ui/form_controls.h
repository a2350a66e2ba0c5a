#pragma once
// Small constructors for the controls of the windows: each control carries its form
// control name, so the windows' tests find it by that name. A window's labelled boxes
// come from a table of fields (addFields).
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>

class QGridLayout;

namespace tas::controls {

// The widest a text may make a label or a list box, in multiples of the height of its
// font (about one Chinese character each): a longer text is elided, so that no text
// pushes a window wider than the screen.
inline constexpr int kLongestText = 40;
// How far a window narrower than its texts may squeeze such a label before it stops.
inline constexpr int kNarrowestLongText = 16;
int longestTextWidth(const QWidget *w);

// A label whose one-line plain text is elided ("…") where it is wider than the label,
// the full text then shown as its tool tip; text() always holds the full text. Word-
// wrapped and rich-text labels behave as plain labels.
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool elides() const;
    bool m_ownTip = false; // the tool tip is ours: the full text of a cut label
};

inline QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new ElidingLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The large heading at the top of a window.
inline QLabel *title(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *l = label(parent, name, text);
    QFont big = l->font();
    big.setPointSize(big.pointSize() + 6);
    l->setFont(big);
    return l;
}

inline QLineEdit *box(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

inline QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    return f;
}

// Gives a box a background colour of its own while it is enabled; disabled, it shows
// the window's colour like any disabled box, so that open and closed boxes differ.
void tintBox(QWidget *box, const QColor &base);

// A box that hides what is typed (passwords), showing "*" for each character.
QLineEdit *passwordBox(QWidget *parent, const QString &name);

// One labelled box of a window's field table.
struct Field {
    QLineEdit **box;   // receives the box; a box created already (*box set) is only laid out
    QString name;      // the box's control name
    QString caption;   // the label's text
    QString labelName; // the label's control name
    int maxLength = 0; // 0: no limit
    bool password = false;
    QLabel **label = nullptr; // receives the label, when the window keeps it
};

// Where addFields puts the table: from row and column on, perRow label-and-box pairs
// a row, each box spanning boxSpan columns.
struct Placement {
    int row = 0;
    int column = 0;
    int perRow = 1;
    int boxSpan = 1;
};

// Creates a label and a box for every field (in parent, the grid's widget) and lays
// them out left to right, top to bottom. Returns the first row after the table.
int addFields(QGridLayout *grid, QWidget *parent, const QList<Field> &fields, Placement at = {});

// The name of element i of a control array, as in "Text1(0)".
inline QString element(const char *array, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i);
}

} // namespace tas::controls

namespace tas {

// The notice after a grid query, with the full number of rows found (cx_count).
void cx_count(QWidget *window, long long n);

} // namespace tas
