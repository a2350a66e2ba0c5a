#pragma once
// What the two declaration sheets and their two history viewers share: the heading,
// the frame of numbered lines (caption label beside a box), the buttons that Enter
// presses, the written and printed workbook, and the report of a failure through the
// message seam.
#include "ui/windows.h"

#include <QList>
#include <QStringList>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tas {

class Worksheet;

class DeclarationForm : public TasDialog
{
    Q_OBJECT
public:
    explicit DeclarationForm(const QString &formName);

protected:
    // One line of a sheet: its caption and the name of its box.
    struct Line {
        const char *caption;
        const char *box;
    };
    // The pension-and-unemployment lines 1 to 18 and the medical lines 1 to 10.
    static const Line kPensionLines[18];
    static const Line kMedicalLines[10];

    // The heading "Label1" with "Label3" at its right, then the period label "ny".
    void addHeading(QVBoxLayout *main, const QString &heading, const QString &form, bool largePeriod);
    // A frame of lines: element i of the label array "Label2" captions line i + 1;
    // lines first..last go into the given grid column pair of the frame's grid.
    QGroupBox *addFrame(QVBoxLayout *main);
    void addLines(const Line *lines, int first, int last, int gridColumn, int firstRow = 0);
    // A button of the bottom row; Enter on it presses it.
    QPushButton *addButton(const QString &name, const QString &caption);
    void addButtonRow(QVBoxLayout *main, const QList<QPushButton *> &order);

    // The texts of the boxes of lines 1 to n, and setting them.
    QStringList texts(int n) const;
    void setTexts(const QStringList &lines);
    void clearBoxes();

    // Writes the shown sheet into its workbook (template and output of the same name)
    // through the export sequence; the user is told where it went or why it failed.
    // Returns the path written, empty after a failure.
    QString exportWorkbook(const char *workbook, void (*fill)(Worksheet &, const QString &, const QStringList &),
                        const QStringList &lines);
    // 报表输出: writes the workbook as above and, once it is written, prints it. A print
    // that cannot be made is reported by the printing itself and nothing follows it.
    void exportAndPrint(const char *workbook, void (*fill)(Worksheet &, const QString &, const QStringList &),
                        const QStringList &lines);

    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *ny = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGridLayout *m_lines = nullptr;
    QList<QLineEdit *> m_boxes; // in line order
    QList<QLabel *> Label2;
};

} // namespace tas
