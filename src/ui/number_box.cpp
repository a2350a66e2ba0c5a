#include "ui/number_box.h"

#include "core/numbers.h"

#include <QLineEdit>
#include <QValidator>

namespace tas::controls {

namespace {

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

} // namespace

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

} // namespace tas::controls
