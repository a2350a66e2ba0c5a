/*
 * Shows two sets of totals one above the other: the declaration's pension, individual, medical and
 * unemployment figures, and the sums over the unit settlements. The constructor lays out a grid of
 * captioned boxes plus fixed notes explaining each set. Form_Load fills the boxes from
 * declarationTotals and settlementTotals, and resetForm clears every box.
 */
#include "settlement/windows/zhdb.h"

#include "core/globals.h"
#include "settlement/comparison.h"
#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace settlement;

zhdb::zhdb() : TasDialog(QStringLiteral("zhdb"))
{
    setWindowTitle(QStringLiteral("对比"));
    resize(620, 420);
    // Each entry pairs the field to set with the box's object name and with its caption label's
    // name and text. Captions go in row 0 and their boxes beneath them in row 1, one column per
    // entry.
    auto boxesIn = [this](QGroupBox *f, QList<std::pair<QLineEdit **, std::pair<const char *, std::pair<const char *, const char *>>>> boxes) {
        auto *g = new QGridLayout(f);
        int c = 0;
        for (auto &b : boxes) {
            g->addWidget(label(f, QString::fromLatin1(b.second.second.first), QString::fromUtf8(b.second.second.second)), 0, c);
            *b.first = box(f, QString::fromLatin1(b.second.first));
            (*b.first)->setStyleSheet(QStringLiteral("background: palette(button);"));
            g->addWidget(*b.first, 1, c++);
        }
    };
    auto *frame3 = frame(this, QStringLiteral("Frame3"), QStringLiteral("社保总帐"));
    boxesIn(frame3, {{&qvr_yl, {"qvr_yl", {"Label1", "养老合计"}}},
                     {&gryl, {"gryl", {"Label12", "其中个人"}}},
                     {&qvr_el, {"qvr_el", {"Label2", "医疗合计"}}},
                     {&qvr_sy, {"qvr_sy", {"Label3", "失业合计"}}}});
    auto *frame2 = frame(this, QStringLiteral("Frame2"), QStringLiteral("各单位明细帐合计"));
    boxesIn(frame2, {{&my_yl, {"my_yl", {"Label6", "养老合计"}}},
                     {&my_el, {"my_el", {"Label5", "医疗合计"}}},
                     {&my_sy, {"my_sy", {"Label4", "失业合计"}}}});
    auto *notes = new QFrame(this);
    notes->setFrameShape(QFrame::Box);
    auto *notesLayout = new QGridLayout(notes);
    const char *texts[][4] = {
        {"Label8", "社保总帐", "Label9",
         "是指将所有子单位合并成一个总单位，在社保经办机构开立一个总帐户，按养老、医疗、失业保险计算的结果。"},
        {"Label10", "各单位明细帐合计", "Label11",
         "是指按照社保经办机构的计算规则，将每个子单位作为一个独立的参保单位计算的结果（含经手工调节的数据）"}};
    for (int i = 0; i < 2; ++i) {
        notesLayout->addWidget(label(notes, QString::fromLatin1(texts[i][0]), QString::fromUtf8(texts[i][1])), i, 0,
                               Qt::AlignTop);
        QLabel *text = label(notes, QString::fromLatin1(texts[i][2]), QString::fromUtf8(texts[i][3]));
        text->setWordWrap(true);
        notesLayout->addWidget(text, i, 1);
    }
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("退出"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(title(this, QStringLiteral("Label7"), QStringLiteral("总帐与各单位明细帐对比")), 0, Qt::AlignHCenter);
    main->addWidget(frame3);
    main->addWidget(frame2);
    main->addWidget(notes);
    main->addWidget(Command1, 0, Qt::AlignRight);
    exitButton(Command1);
}

void zhdb::resetForm()
{
    // Every box is cleared, so neither side keeps figures from an earlier showing when its data is
    // missing.
    for (QLineEdit *b : {qvr_yl, gryl, qvr_el, qvr_sy, my_yl, my_el, my_sy})
        b->clear();
    Command1->setFocus(Qt::OtherFocusReason);
}

void zhdb::Form_Load()
{
    const QString appTitle = QString::fromUtf8(TAS_PROGRAM_TITLE);
    // Without a declaration, its four boxes stay empty and a plain notice reports it, but the unit
    // totals are still filled below.
    if (const auto d = declarationTotals(g_conn())) {
        qvr_yl->setText(d->pension);
        gryl->setText(d->individual);
        qvr_sy->setText(d->unemployment);
        qvr_el->setText(d->medical);
    } else {
        plain(this, QStringLiteral("未申报"), appTitle);
    }
    const SettlementTotals s = settlementTotals(g_conn());
    // The unit boxes stay empty only when all three sums are empty; if any one has text, all three
    // boxes are set.
    if (s.pension.isEmpty() && s.medical.isEmpty() && s.unemployment.isEmpty())
        return;
    my_yl->setText(s.pension);
    my_sy->setText(s.unemployment);
    my_el->setText(s.medical);
}

} // namespace tas
