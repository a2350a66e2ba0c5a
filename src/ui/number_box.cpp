#include "ui/number_box.h"

#include "core/numbers.h"
#include "ui/messages.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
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

// The one reader of the key boxes: reads a key as the number boxes read a number
// (full-width digits, points, signs and blanks in their ASCII form) and drops the
// blanks (any kind of space) before and after it, as typedKeyText does. The longest
// key the box takes counts the key read, not what was typed: "　００７" is a code of
// three characters. What goes beyond it is refused as a box's own length limit
// refuses it: the characters just entered, before the cursor.
class KeyValidator : public QValidator
{
public:
    KeyValidator(QObject *parent, int longest) : QValidator(parent), m_longest(longest) {}
    int longest() const { return m_longest; }
    void setLongest(int longest) { m_longest = longest; }
    State validate(QString &input, int &pos) const override
    {
        input = typedNumberText(input); // same length: the cursor stays where it was
        qsizetype begin = 0, end = input.size();
        while (begin < end && input[begin].isSpace())
            ++begin;
        while (end > begin && input[end - 1].isSpace())
            --end;
        // A box of blanks only (as a window leaves it after a key not found) holds no key.
        if (begin < end && (begin > 0 || end < input.size())) {
            input = input.mid(begin, end - begin);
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

private:
    int m_longest;
};

} // namespace

void keyBox(QLineEdit *box, int longest)
{
    // A length limit of the box itself would cut what is typed (a leading ideographic
    // blank would cost the last digit): the reader takes it over.
    if (longest <= 0 && box->maxLength() < kNoLengthLimit)
        longest = box->maxLength();
    box->setMaxLength(kNoLengthLimit);
    if (auto *v = dynamic_cast<KeyValidator *>(const_cast<QValidator *>(box->validator()))) {
        if (longest > 0)
            v->setLongest(longest);
    } else {
        box->setValidator(new KeyValidator(box, std::max(longest, 0)));
    }
    // The text the box already holds is read too (a text set again unchanged is not).
    QString text = box->text();
    int pos = int(text.size());
    box->validator()->validate(text, pos);
    if (text != box->text())
        box->setText(text);
}

int keyLength(const QLineEdit *box)
{
    const auto *v = dynamic_cast<const KeyValidator *>(box->validator());
    return v ? v->longest() : -1;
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
