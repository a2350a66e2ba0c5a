#include "reference/windows/DWGL.h"

#include "reference/units.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

DWGL::DWGL() : TasDialog(QStringLiteral("DWGL"))
{
    setWindowTitle(QStringLiteral("单位信息修改"));
    resize(520, 420);

    auto *form = new QGridLayout;
    addFields(form, this,
              {{&Textdwbm, "Textdwbm", "单位编码", "Label_Textdwbm", reference::kUnitCodeLength},
               {&Textdwmc, "Textdwmc", "单位名称", "Label_Textdwmc", 38},
               {&lxr, "lxr", "联系人", "Label_lxr", 18},
               {&lxdh, "lxdh", "联系电话", "Label_lxdh", 20},
               {&lxdz, "lxdz", "联系地址", "Label_lxdz", 40},
               {&yzbm, "yzbm", "邮政编码", "Label_yzbm", 6},
               {&jfrs, "jfrs", "缴费人数", "Label_jfrs", 6},
               {&bz, "bz", "备注", "Label_bz", 45}});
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

    m_lookup = std::make_unique<KeyLookup>(QList<QLineEdit *>{Textdwbm}, Command1);
    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onFocusLeft(Textdwbm, [this] { Textdwbm_LostFocus(); });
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
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, &DWGL::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, &DWGL::Command2_Click));
    exitButton(Command3);
    connect(Command4, &QPushButton::clicked, this, guardedSlot(this, &DWGL::Command4_Click));
}

QString DWGL::addNew() const
{
    return m_lookup->adding() ? QStringLiteral("YES") : QStringLiteral("NO");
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
    m_lookup->forget();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void DWGL::Textdwbm_KeyPress()
{
    const QString code = Textdwbm->text();
    // Only a code of three characters can name a unit: anything else is refused here,
    // before a new unit is offered.
    if (code.size() != reference::kUnitCodeLength) {
        m_lookup->forget();
        notice(this, QStringLiteral("单位编码必须是%1位！").arg(reference::kUnitCodeLength), QStringLiteral("提示"));
        Textdwbm->selectAll();
        Textdwbm->setFocus(Qt::OtherFocusReason);
        return;
    }
    const reference::UnitRows found = reference::findUnit(g_conn(), code);
    if (found.rows == 0) {
        if (question(this, QStringLiteral("无此单位，需要增加新的单位吗？"), QStringLiteral("提示"))) {
            m_lookup->settle(KeyLookup::Mode::Add, false);
            Textdwbm->setEnabled(false);
            Textdwmc->setFocus(Qt::OtherFocusReason);
        } else {
            // Answering No still settles on the code: a save then reports that there
            // is no such unit to change.
            m_lookup->settle(KeyLookup::Mode::Edit, false);
            Textdwbm->setFocus(Qt::OtherFocusReason);
        }
    } else if (found.rows == 1) {
        const reference::Unit &u = found.unit;
        Textdwmc->setText(u.dwmc);
        lxr->setText(u.lxr);
        lxdh->setText(u.lxdh);
        bz->setText(u.bz);
        lxdz->setText(u.lxdz);
        yzbm->setText(u.yzbm);
        jfrs->setText(u.jfrs);
        m_lookup->settle(KeyLookup::Mode::Edit, false);
        Textdwbm->setEnabled(false);
        Textdwmc->setFocus(Qt::OtherFocusReason);
    } else {
        m_lookup->forget();
    }
    if (!Textdwbm->isEnabled())
        Textdwbm_LostFocus();
}

void DWGL::Textdwbm_LostFocus()
{
    // "存盘" serves the unit looked up; a code typed since then has to be looked up first.
    m_lookup->offerSave();
}

void DWGL::Command1_Click()
{
    if (m_lookup->ready()) {
        reference::Unit u{m_lookup->code(), Textdwmc->text(), lxr->text(),  lxdh->text(),
               lxdz->text(),     yzbm->text(),     jfrs->text(), bz->text()};
        const reference::UnitSaved saved = m_lookup->adding() ? addUnit(g_conn(), u) : updateUnit(g_conn(), u);
        if (saved == reference::UnitSaved::Saved) {
            notice(this, QStringLiteral("保存成功！"), QStringLiteral("提示："));
            // The unit exists now: a further save changes it instead of adding it again.
            m_lookup->added();
            inputSaved();
        } else {
            notice(this, QStringLiteral("保存时发现错误！请核准输入的数据！"), QStringLiteral("提示："));
        }
    }
    Textdwbm->setEnabled(true);
    m_lookup->withdrawSave();
    Command2->setFocus(Qt::OtherFocusReason);
}

void DWGL::Command2_Click()
{
    for (QLineEdit *e : allBoxes())
        e->clear();
    // The boxes no longer show the unit looked up: no save until the next look-up.
    m_lookup->forget();
    Textdwbm->setEnabled(true);
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void DWGL::Command4_Click()
{
    showWindow(QStringLiteral("dw_query"));
}

} // namespace tas
