#include "monthly/windows/xtcs.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "monthly/period.h"
#include "monthly/month_end_close.h"
#include "ui/application.h"
#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tas {

namespace {

const QString kTitle = QStringLiteral("系统初始");

// The design-time captions: what the close will do, shown before it starts.
const char *const kDesignCaptions[11] = {
    "月度初始化 将完成以下任务               ", "备份本月变更记录", "备份本月补缴记录", "备份本月基数调整记录",
    "个人缴费月度结帐", "备份本月结算数据", "备份本月结算数据（各单位）", "", "", "", ""};

} // namespace

xtcs::xtcs() : TasDialog(QStringLiteral("xtcs"))
{
    setWindowTitle(QStringLiteral("月度初始化(单位)"));
    QGroupBox *Frame1 = controls::frame(this, QStringLiteral("Frame1"), QStringLiteral("月度系统初始化"));
    lll = controls::label(Frame1, QStringLiteral("lll"), QStringLiteral("当前年月："));
    old = controls::label(Frame1, QStringLiteral("old"), QString());
    auto *grid = new QGridLayout(Frame1);
    grid->addWidget(lll, 0, 0);
    grid->addWidget(old, 0, 1);
    for (int i = 0; i < 11; ++i) {
        Label[i] = controls::label(Frame1, QStringLiteral("Label%1").arg(i + 7), QString());
        Label[i]->setMinimumHeight(20);
        grid->addWidget(Label[i], i + 1, 0, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    Command1 = controls::button(this, QStringLiteral("Command1"), QStringLiteral("确认"));
    Command2 = controls::button(this, QStringLiteral("Command2"), QStringLiteral("结束"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addLayout(buttons);
    resize(420, 400);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, &xtcs::Command1_Click));
    exitButton(Command2);
    // Enter presses the button that has the focus.
    for (QPushButton *b : {Command1, Command2})
        onEnter(b, [b] { b->click(); });
}

void xtcs::resetForm()
{
    old->clear();
    for (int i = 0; i < 11; ++i) {
        Label[i]->setText(QString::fromUtf8(kDesignCaptions[i]));
        Label[i]->setEnabled(true);
    }
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    m_running = false;
}

void xtcs::Form_Load()
{
    // The close changes every table: only the administrator may start it, whoever
    // opened the window.
    m_refused = !isAdministrator();
    if (m_refused) {
        warning(this, QStringLiteral("只有系统管理员才能进行月度初始化！"), kTitle);
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    try {
        old->setText(monthly::currentPeriod(g_conn()).value_or(QString()));
    } catch (const DbError &e) {
        logFailure(e);
        warning(this, QStringLiteral("无法读取当前年月。"), kTitle);
        Command1->setEnabled(false);
    }
    Command1->setFocus();
}

void xtcs::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}

void xtcs::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    TasDialog::closeEvent(event);
}

void xtcs::markUndone()
{
    // What the lines reported was rolled back with the rest of the close.
    for (int i = 0; i < 11; ++i) {
        if (i < m_reported) {
            Label[i]->setText(Label[i]->text() + QStringLiteral("（已撤销）"));
            Label[i]->setEnabled(false);
        } else {
            Label[i]->clear();
        }
    }
}

void xtcs::Command1_Click()
{
    if (m_refused || !isAdministrator())
        return;
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    for (QLabel *l : Label)
        l->clear();
    const QString shown = old->text();
    // Every press ends with the copy of the month shown at load, unless there is one
    // already: also when the close does not run, so an office can keep a copy of the
    // month without closing it.
    auto finish = [this, &shown](bool copy = true) {
        m_running = false;
        Command2->setEnabled(true);
        Command2->setFocus();
        if (copy)
            takeMonthCopy(shown);
    };

    // Every question and notice comes before the transaction.
    if (!question(this, QStringLiteral("确实需要月度初始化吗？"), kTitle)) {
        finish();
        return;
    }
    int changes = 0;
    try {
        changes = monthly::changeRecordCount(g_conn());
    } catch (const DbError &e) {
        logFailure(e);
        warning(this, QStringLiteral("无法读取本月变更记录。月度初始化没有执行。"), kTitle);
        finish();
        return;
    }
    if (changes == 0) {
        if (!question(this, QStringLiteral("当前月无变更记录，确实需要月度初始化吗？"),
                      QStringLiteral("你的初始化选择，确认无误？"))) {
            finish();
            return;
        }
        Label[0]->setText(QStringLiteral("系统正在初始化，请稍候....."));
    }
    if (monthly::isDecember(shown))
        plain(this, QStringLiteral("当前月份是") + shown + QStringLiteral("将生成年度工资总额清算表！"),
              QStringLiteral("特别提示"));

    m_running = true;
    monthly::MonthEndClose close(g_conn());
    m_reported = 0;
    close.setProgress([this](int line, const QString &text) {
        Label[line - 1]->setText(text);
        m_reported = line;
        // Paint the line; user input waits until the close is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const monthly::CloseOutcome out = close.run(shown, true);
    m_running = false;

    if (out.status == monthly::CloseOutcome::Status::Closed) {
        notice(this, QStringLiteral("月度初始化已完成。\n本月数据库已备份至：") + QDir::toNativeSeparators(out.backupPath),
               kTitle);
    } else {
        markUndone();
        // The cause is shown, whether or not the log can be written.
        warning(this, out.technical.isEmpty() ? out.message : withLogNote(out.message, out.technical), kTitle);
    }
    // A copy that has just failed, or of a database found damaged, is not tried again.
    finish(out.status != monthly::CloseOutcome::Status::BackupFailed
           && out.status != monthly::CloseOutcome::Status::Damaged);
}

void xtcs::takeMonthCopy(const QString &period)
{
    if (!monthly::validPeriod(period))
        return;
    const QString folder = programPath(QString::fromLatin1(kDataFolder));
    try {
        monthly::takeMonthCopy(g_conn(), folder, period);
    } catch (const DbError &e) {
        QString text = QStringLiteral("无法备份数据库到 %1。").arg(QDir::toNativeSeparators(folder));
        // Why, unless the database gave no more than that it failed.
        if (e.message() != causeText(DbCause::Other))
            text += QLatin1Char('\n') + e.message();
        warning(this, withLogNote(text, e.technical()), kTitle);
    }
}

} // namespace tas
