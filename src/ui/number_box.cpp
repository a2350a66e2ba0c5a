#include "ui/number_box.h"

#include "core/numbers.h"
#include "ui/messages.h"

#include <QEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <optional>
#include <cmath>

namespace tas::controls {

namespace {

// QLineEdit's own "no limit" (its default maxLength).
constexpr int kNoLengthLimit = 32767;

// Refuses nothing: it only rewrites the text the box is about to hold.
class TypedNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = typedNumberText(input); // same length: the cursor stays where it was
        return Acceptable;
    }
};

// The reader of the key boxes: the one key reader (typedKeyText) applied as the user
// types. The longest key the box takes counts the key read, not what was typed:
// "　００７" is a code of three characters. What goes beyond it is refused as a box's own
// length limit refuses it: the characters just entered, before the cursor ("007" full,
// "1" typed before it: still "007", the cursor where it was).
//
// The box's own length limit stays lifted: it would cut what is typed before the
// reader sees it ("　００７" would lose its last digit). A limit set on the box after it
// became a key box (setMaxLength) is lifted again before the next key, input-method
// text, paste or drop reaches the box, so that the key's limit stays the one the key
// box was given.
class KeyValidator : public QValidator
{
public:
    KeyValidator(QLineEdit *box, int longest, KeyKind kind) : QValidator(box), m_box(box), m_longest(longest), m_kind(kind)
    {
        box->installEventFilter(this);
    }
    int longest() const { return m_longest; }
    void setLongest(int longest) { m_longest = longest; }
    KeyKind kind() const { return m_kind; }
    void setKind(KeyKind kind) { m_kind = kind; }
    State validate(QString &input, int &pos) const override
    {
        input = typedKeyCharacters(input, m_kind); // same length: the cursor stays where it was
        const QString key = typedKeyText(input, m_kind);
        // A box of blanks only (as a window leaves it after a key not found) holds no key.
        if (!key.isEmpty() && key.size() < input.size()) {
            // The key starts at its first character: only blanks stand before it.
            const qsizetype begin = input.indexOf(key);
            input = key;
            pos = int(qBound<qsizetype>(0, pos - begin, input.size()));
        }
        if (m_longest > 0 && input.size() > m_longest) {
            const qsizetype over = input.size() - m_longest;
            const qsizetype from = qMax<qsizetype>(0, qMin<qsizetype>(pos, input.size()) - over);
            input.remove(from, over);
            pos = int(from);
        }
        return Acceptable;
    }
    // Lifts the box's own length limit again, keeping the cursor, the selection and
    // whether the text was edited.
    void liftBoxLimit() const
    {
        if (m_box->maxLength() == kNoLengthLimit)
            return;
        const bool modified = m_box->isModified();
        const int cursor = m_box->cursorPosition();
        const int start = m_box->selectionStart();
        const int length = int(m_box->selectedText().size());
        m_box->setMaxLength(kNoLengthLimit);
        if (start < 0)
            m_box->setCursorPosition(cursor);
        else if (cursor == start)
            m_box->setSelection(start + length, -length);
        else
            m_box->setSelection(start, length);
        m_box->setModified(modified);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && m_box->validator() == this) {
            switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::InputMethod:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::DragEnter:
            case QEvent::Drop:
                liftBoxLimit();
                break;
            default:
                break;
            }
        }
        return QValidator::eventFilter(watched, event);
    }

private:
    QLineEdit *m_box;
    int m_longest;
    KeyKind m_kind;
};

KeyValidator *keyValidator(const QLineEdit *box)
{
    return dynamic_cast<KeyValidator *>(const_cast<QValidator *>(box->validator()));
}

// Makes the box a key box of the kind given, or of the kind it is already.
void makeKeyBox(QLineEdit *box, int longest, std::optional<KeyKind> kind)
{
    // A length limit of the box itself would cut what is typed (a leading ideographic
    // blank would cost the last digit): the reader takes it over. Set after the box
    // became a key box, it is no key's limit (see KeyValidator).
    KeyValidator *v = keyValidator(box);
    if (longest <= 0 && !v && box->maxLength() < kNoLengthLimit)
        longest = box->maxLength();
    if (v) {
        v->liftBoxLimit();
        if (longest > 0)
            v->setLongest(longest);
        if (kind)
            v->setKind(*kind);
    } else {
        box->setMaxLength(kNoLengthLimit);
        box->setValidator(new KeyValidator(box, std::max(longest, 0), kind.value_or(KeyKind::Code)));
    }
    // The text the box already holds is read too (a text set again unchanged is not).
    QString text = box->text();
    int pos = int(text.size());
    box->validator()->validate(text, pos);
    if (text != box->text())
        box->setText(text);
}

} // namespace

void keyBox(QLineEdit *box, int longest)
{
    makeKeyBox(box, longest, std::nullopt);
}

void idNumberBox(QLineEdit *box, int longest)
{
    makeKeyBox(box, longest, KeyKind::IdNumber);
}

int keyLength(const QLineEdit *box)
{
    const KeyValidator *v = keyValidator(box);
    return v ? v->longest() : -1;
}

std::optional<KeyKind> keyKind(const QLineEdit *box)
{
    const KeyValidator *v = keyValidator(box);
    return v ? std::optional(v->kind()) : std::nullopt;
}

void numberBox(QLineEdit *box)
{
    if (dynamic_cast<const TypedNumberValidator *>(box->validator()))
        return;
    box->setValidator(new TypedNumberValidator(box));
    box->setText(box->text());
}

void textBox(QLineEdit *box)
{
    const QValidator *v = box->validator();
    if (!dynamic_cast<const TypedNumberValidator *>(v))
        return;
    box->setValidator(nullptr);
    delete v;
}

namespace {
const char kCaptionProperty[] = "tasAmountCaption";
const char kLeadingBlankProperty[] = "tasAmountLeadingBlank";
const char kMaxMonthsProperty[] = "tasAmountMaxMonths";

QString outcomeText(Refused what)
{
    return what == Refused::NotSaved ? QStringLiteral("未保存！") : QStringLiteral("未计算！");
}

// The warning for what the box holds, by the kind of box it is.
QString boxWarning(const QLineEdit *box, Refused what)
{
    const QVariant maxMonths = box->property(kMaxMonthsProperty);
    if (maxMonths.isValid())
        return typedMonthsWarning(amountCaption(box), box->text(), maxMonths.toInt(), what);
    return typedAmountWarning(amountCaption(box), box->text(), what);
}
} // namespace

void monthsBox(QLineEdit *box, const QString &caption, int maxMonths)
{
    amountBox(box, caption);
    box->setProperty(kMaxMonthsProperty, maxMonths);
}

void amountBox(QLineEdit *box, const QString &caption, StoredForm form)
{
    numberBox(box);
    box->setProperty(kCaptionProperty, caption);
    box->setProperty(kLeadingBlankProperty, form == StoredForm::LeadingBlank);
}

QString storedAmountText(const QLineEdit *box)
{
    QString plain;
    double value = 0;
    const TypedAmount t = readTypedAmount(box->text(), &plain, &value);
    if (t == TypedAmount::Empty)
        return QStringLiteral("");
    if (t != TypedAmount::Number) // refused before any save: never reached by a checked box
        return box->text();
    return box->property(kLeadingBlankProperty).toBool() ? amountText(value) : plain;
}

QString amountCaption(const QLineEdit *box)
{
    return box->property(kCaptionProperty).toString();
}

QString typedAmountWarning(const QString &caption, QStringView text, Refused what)
{
    const QString outcome = outcomeText(what);
    switch (readTypedAmount(text)) {
    case TypedAmount::Number:
    case TypedAmount::Empty:
        return {};
    case TypedAmount::NotANumber:
        return caption + QStringLiteral("必须是数字（可带负号），") + outcome;
    case TypedAmount::TooLarge:
        return caption + QStringLiteral("数值过大（须小于1000000000000），") + outcome;
    }
    return {};
}

QString typedMonthsWarning(const QString &caption, QStringView text, int maxMonths, Refused what)
{
    double months = 0;
    const TypedAmount t = readTypedAmount(text, nullptr, &months);
    if (t == TypedAmount::Empty)
        return {};
    if (t == TypedAmount::Number && months >= 0 && months <= maxMonths && months == std::floor(months))
        return {};
    return caption + QStringLiteral("必须是0至%1的整数月数，").arg(maxMonths) + outcomeText(what);
}

bool typedAmountsOk(QWidget *window, const QList<QLineEdit *> &boxes, const QString &title, Refused what)
{
    for (QLineEdit *box : boxes) {
        const QString problem = boxWarning(box, what);
        if (problem.isEmpty())
            continue;
        warning(window, problem, title);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return false;
    }
    return true;
}

} // namespace tas::controls
