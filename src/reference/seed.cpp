#include "reference/seed.h"

#include "db/db.h"

#include <QDate>

namespace tas::reference {

namespace {

struct Row {
    const char *key;
    const char *a;
    const char *b;
};

// The parameters in the order the parameter window pages through them. The period
// and the year are set from the date of the installation; `qymc` names the employer.
const Row kParameters[] = {
    {"ny", "当前年月", nullptr},
    {"nd", "当前年度", nullptr},
    {"ylgr", "个人养老保险缴费比例(%)", "8"},
    {"elgr", "个人医疗保险缴费比例(%)", "2"},
    {"sygr", "个人失业保险缴费比例(%)", "0.5"},
    {"ylgrjz", "个人养老保险记入个人帐户比例(%)", "8"},
    {"maxpjgz", "社会保险缴费基数上限(元)", "18000"},
    {"minpjgz", "社会保险缴费基数下限(元)", "3600"},
    {"pjgz", "社会平均工资(元)", "6000"},
    {"pjgz2", "住房公积金平均工资(元)", "6000"},
    {"maxpjgz2", "住房公积金缴费基数上限(元)", "18000"},
    {"minpjgz2", "住房公积金缴费基数下限(元)", "2000"},
    {"dwgjj", "单位住房公积金缴费比例(%)", "12"},
    {"grgjj", "个人住房公积金缴费比例(%)", "12"},
    // The employer rates: the declaration sheets and the apportionment of the employer
    // contributions to the persons both take them from here.
    {"dwyl", "单位养老保险统筹比例(%)", "22.5"},
    {"dwel1", "单位医疗保险统筹比例(%)", "2"},
    {"dwel2", "单位地方补充医疗保险比例(%)", "10"},
    {"dwsy", "单位失业保险统筹比例(%)", "2"},
    {"qymc", "企业名称", "本企业"},
};

// Change types: code, description, then the flags jfbz and xzbz; all valid (bz "1").
struct ChangeType {
    const char *bglx;
    const char *bgsm;
    const char *jfbz;
    const char *xzbz;
};
const ChangeType kChangeTypes[] = {
    {"1A", "新参保", "1", "1"}, {"1B", "调入", "1", "1"},  {"2A", "恢复缴费", "1", "0"},
    {"3A", "停保", "0", "0"},   {"3B", "调出", "0", "0"},  {"3C", "退休", "0", "0"},
    {"3D", "死亡", "0", "0"},
};

// Exportable employee columns: a column of GRB and its heading.
const Row kFields[] = {
    {"dwbm", "单位编码", nullptr},     {"dwmc", "单位名称", nullptr},     {"gh", "工号", nullptr},
    {"xm", "姓名", nullptr},           {"sfzh", "身份证号", nullptr},     {"CJGZNY", "参加工作年月", nullptr},
    {"gl92", "92年底前工龄", nullptr}, {"pjgz", "缴费基数", nullptr},     {"yl", "个人养老", nullptr},
    {"yl2", "养老记帐", nullptr},      {"el", "个人医疗", nullptr},       {"sy", "个人失业", nullptr},
    {"LJJFY", "累计缴费月", nullptr},  {"LJJFZE", "累计缴费总额", nullptr}, {"LJGRJF", "累计个人缴费", nullptr},
    {"dnjfy", "当年缴费月", nullptr},  {"dnjfze", "当年缴费总额", nullptr}, {"dngrjf", "当年个人缴费", nullptr},
    {"sybz", "上月标志", nullptr},     {"bybz", "本月标志", nullptr},     {"bm", "部门", nullptr},
    {"gjjpjgz", "公积金基数", nullptr}, {"dwgjj", "单位公积金", nullptr},  {"grgjj", "个人公积金", nullptr},
    {"lxdh", "联系电话", nullptr},     {"lxdz", "联系地址", nullptr},     {"yzbm", "邮政编码", nullptr},
};

QString u(const char *s) { return QString::fromUtf8(s); }

// Adds the row unless a row with the same key is there already.
void addMissing(const QSqlDatabase &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList casts;
    for (qsizetype i = 0; i < columns.size(); ++i)
        casts << QStringLiteral("CAST(? AS TEXT)");
    QVariantList bound = values;
    bound << values.first();
    exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4 = ?)")
                 .arg(table, columns.join(QStringLiteral(", ")), casts.join(QStringLiteral(", ")), columns.first()),
         bound);
}

} // namespace

void seedInstallation(const QSqlDatabase &db)
{
    seedInstallation(db, QDate::currentDate());
}

void seedInstallation(const QSqlDatabase &db, const QDate &today)
{
    TransactionGuard tx(db);
    const QStringList csb = {QStringLiteral("cs"), QStringLiteral("sm"), QStringLiteral("Val")};
    for (const Row &r : kParameters) {
        QString value = r.b ? u(r.b) : QString();
        if (qstrcmp(r.key, "ny") == 0)
            value = today.toString(QStringLiteral("yyyyMM"));
        else if (qstrcmp(r.key, "nd") == 0)
            value = today.toString(QStringLiteral("yyyy"));
        addMissing(db, QStringLiteral("CSB"), csb, {u(r.key), u(r.a), value});
    }
    addMissing(db, QStringLiteral("bma"),
               {QStringLiteral("bm"), QStringLiteral("BMsm1"), QStringLiteral("bmsm2"), QStringLiteral("bmsm3"),
                QStringLiteral("bmsm4"), QStringLiteral("bmsm5")},
               {QStringLiteral("00"), QStringLiteral("未分部门"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});
    for (const ChangeType &t : kChangeTypes) {
        addMissing(db, QStringLiteral("BGLX_T"),
                   {QStringLiteral("bglx"), QStringLiteral("bgsm"), QStringLiteral("jfbz"), QStringLiteral("xzbz"),
                    QStringLiteral("bz")},
                   {u(t.bglx), u(t.bgsm), u(t.jfbz), u(t.xzbz), QStringLiteral("1")});
    }
    for (const Row &r : kFields)
        addMissing(db, QStringLiteral("FIELD_LIST"), {QStringLiteral("field_name"), QStringLiteral("sm")},
                   {u(r.key), u(r.a)});
    tx.commit();
}

} // namespace tas::reference
