#include "app/registration.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tas {

void registerAllWindows()
{
    registerShellWindows();
    registerReferenceWindows();
    registerMonthlyWindows();
    registerDeclarationWindows();
    registerSettlementWindows();
    registerCalculatorWindows();
}

void applyApplicationFont()
{
    // Under a non-Chinese locale Qt picks the Japanese face of the CJK fonts; the
    // Simplified Chinese face draws the characters as a Chinese reader expects.
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(family)) {
        QFont f(family);
        f.setPointSize(QApplication::font().pointSize());
        QApplication::setFont(f);
    }
}

} // namespace tas
