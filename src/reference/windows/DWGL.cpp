#include "reference/windows/DWGL.h"

#include "ui/form_controls.h"
#include "reference/units.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

DWGL::DWGL() : TasDialog(QStringLiteral("DWGL"))
{
    setWindowTitle(QStringLiteral("单位信息修改"));
    resize(520, 420);

    struct Field { QLineEdit **box; const char *name; const char *caption; int maxLength; };
    const Field fields[] = {
        {&Textdwbm, "Textdwbm", "单位编码", kUnitCodeLength}, {&Textdwmc, "Textdwmc", "单位名称", 38},
        {&lxr, "lxr", "联系人", 18},   {&lxdh, "lxdh", "联系电话", 20}, {&lxdz, "lxdz", "联系地址", 40},
        {&yzbm, "yzbm", "邮政编码", 6}, {&jfrs, "jfrs", "缴费人数", 6},   {&bz, "bz", "备注", 45},
    };
    auto *form = new QGridLayout;
    int row = 0;
    for (const Field &f : fields) {
        *f.box = box(this, QLatin1String(f.name), f.maxLength);
        form->addWidget(label(this, QStringLiteral("Label_%1").arg(QLatin1String(f.name)), QString::fromUtf8(f.caption)),
                        row, 0);
        form->addWidget(*f.box, row, 1);
        ++row;
    }
    numberBox(jfrs);

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("存盘"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("继续"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("退出"));
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("列表查询"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Command1, Command2, Command4, Command3})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    Textdwbm->installEventFilter(this);
    connect(Textdwbm, &QLineEdit::textEdited, this, &DWGL::codeEdited);
    enterMovesTo(Textdwmc, lxr);
    enterMovesTo(lxr, lxdh);
    enterMovesTo(lxdh, lxdz);
    enterMovesTo(lxdz, yzbm);
    enterMovesTo(yzbm, bz);
    // Enter in the remark goes to "存盘" only when it is enabled; otherwise it stays.
    onEnter(bz, [this] {
        if (Command1->isEnabled())
            Command1->setFocus(Qt::TabFocusReason);
    });
    connect(Command1, &QPushButton::clicked, this, &DWGL::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DWGL::Command2_Click);
    exitButton(Command3);
    connect(Command4, &QPushButton::clicked, this, &DWGL::Command4_Click);
}

QList<QLineEdit *> DWGL::allBoxes() const
{
    return {Textdwbm, Textdwmc, lxr, lxdh, lxdz, yzbm, jfrs, bz};
}

void DWGL::resetForm()
{
    for (QLineEdit *e : allBoxes()) {
        e->clear();
        e->setEnabled(true);
    }
    Command1->setEnabled(false);
    m_lookedUp = false;
    m_code.clear();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

bool DWGL::eventFilter(QObject *watched, QEvent *event)
{
    // A message box opening over the window does not move the focus out of the code box.
    if (watched == Textdwbm && event->type() == QEvent::FocusOut
        && !focusReturnsToWindow(static_cast<QFocusEvent *>(event)))
        Textdwbm_LostFocus();
    return TasDialog::eventFilter(watched, event);
}

void DWGL::codeEdited()
{
    m_lookedUp = false;
    Command1->setEnabled(false);
}

void DWGL::Textdwbm_KeyPress()
{
    const QString code = Textdwbm->text();
    const UnitRows found = findUnit(g_conn(), code);
    ADD_NEW = QStringLiteral("NO");
    m_code = code;
    m_lookedUp = false;
    if (found.rows == 0) {
        // Answering No still settles on the code: a save then reports that there is
        // no such unit to change.
        m_lookedUp = true;
        if (question(this, QStringLiteral("无此单位，需要增加新的单位吗？"), QStringLiteral("提示"))) {
            Textdwbm->setEnabled(false);
            ADD_NEW = QStringLiteral("YES");
            Textdwmc->setFocus(Qt::OtherFocusReason);
        } else {
            Textdwbm->setFocus(Qt::OtherFocusReason);
        }
    } else if (found.rows == 1) {
        const Unit &u = found.unit;
        Textdwmc->setText(u.dwmc);
        lxr->setText(u.lxr);
        lxdh->setText(u.lxdh);
        bz->setText(u.bz);
        lxdz->setText(u.lxdz);
        yzbm->setText(u.yzbm);
        jfrs->setText(u.jfrs);
        m_lookedUp = true;
        Textdwbm->setEnabled(false);
        Textdwmc->setFocus(Qt::OtherFocusReason);
    }
    if (!Textdwbm->isEnabled())
        Textdwbm_LostFocus();
}

void DWGL::Textdwbm_LostFocus()
{
    // "存盘" serves the unit looked up; a code typed since then has to be looked up first.
    if (m_lookedUp && Textdwbm->text() == m_code)
        Command1->setEnabled(true);
}

void DWGL::Command1_Click()
{
    if (m_lookedUp && Textdwbm->text() == m_code && !ADD_NEW.isEmpty()) {
        Unit u{m_code,        Textdwmc->text(), lxr->text(),  lxdh->text(),
               lxdz->text(),  yzbm->text(),     jfrs->text(), bz->text()};
        const bool adding = ADD_NEW == u"YES";
        const bool saved = adding ? addUnit(g_conn(), u) : updateUnit(g_conn(), u);
        if (saved) {
            notice(this, QStringLiteral("保存成功！"), QStringLiteral("提示："));
            // The unit exists now: a further save changes it instead of adding it again.
            ADD_NEW = QStringLiteral("NO");
        } else {
            notice(this, QStringLiteral("保存时发现错误！请核准输入的数据！"), QStringLiteral("提示："));
        }
    }
    Textdwbm->setEnabled(true);
    Command1->setEnabled(false);
    Command2->setFocus(Qt::OtherFocusReason);
}

void DWGL::Command2_Click()
{
    for (QLineEdit *e : allBoxes())
        e->clear();
    // The boxes no longer show the unit looked up: no save until the next look-up.
    codeEdited();
    Textdwbm->setEnabled(true);
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void DWGL::Command4_Click()
{
    showWindow(QStringLiteral("dw_query"));
}

} // namespace tas
