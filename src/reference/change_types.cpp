#include "reference/change_types.h"

namespace tas::reference {

namespace {

// A flag box passes with exactly one character after trimming, and its first
// character must be "0" or "1" (a leading blank fails).
bool isFlagText(const QString &text)
{
    return text.trimmed().size() == 1 && (text.at(0) == u'0' || text.at(0) == u'1');
}

} // namespace

QString changeTypeProblem(ChangeTypeField field, const QString &text)
{
    switch (field) {
    case kTypeCode: {
        // A blank or a Chinese character in either place fails: the code compares
        // character codes, and both lie outside the ranges.
        bool ok = text.trimmed().size() == 2 && text.at(0) >= u'0' && text.at(0) <= u'9' && text.at(1) >= u'A' &&
                  text.at(1) <= u'z';
        return ok ? QString() : QStringLiteral("变更类型   第一位 数字，第二位 字母");
    }
    case kTypeDescription:
        return text.trimmed().size() <= 5 ? QString() : QStringLiteral("变更说明 应少于等于5个字");
    case kTypeContributes:
        return isFlagText(text) ? QString() : QStringLiteral("是否缴费  1 表示缴费  0 表示不缴费");
    case kTypeNewPerson:
        return isFlagText(text) ? QString() : QStringLiteral("是否是人员新增  1 表示是  0 表示否");
    case kTypeValid:
        return isFlagText(text) ? QString() : QStringLiteral("是否为有效变更  1 表示是  0 表示否");
    default:
        return QString();
    }
}

QString storedFlag(const QString &text)
{
    return text.trimmed();
}

ResultSet loadChangeTypes(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT rid, bglx, bgsm, jfbz, xzbz, bz FROM BGLX_T ORDER BY rid"));
}

TypeAdded addChangeType(const QSqlDatabase &db, const ChangeType &t, int *failedField)
{
    const QString texts[kTypeFieldCount] = {t.bglx, t.bgsm, t.jfbz, t.xzbz, t.bz};
    if (failedField)
        *failedField = -1;
    for (int i = 0; i < kTypeFieldCount; ++i) {
        if (!changeTypeProblem(ChangeTypeField(i), texts[i]).isEmpty()) {
            if (failedField)
                *failedField = i;
            return TypeAdded::FieldRefused;
        }
    }
    // The table keeps codes unique.
    const Inserted r = insertRow(db, QStringLiteral("INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES (?, ?, ?, ?, ?)"),
                                 {t.bglx, t.bgsm, storedFlag(t.jfbz), storedFlag(t.xzbz), storedFlag(t.bz)});
    return r == Inserted::Row ? TypeAdded::Added : TypeAdded::CodeTaken;
}

ValiditySaved setChangeTypeValidity(const QSqlDatabase &db, qint64 rid, const QString &readValue,
                                    const QString &newValue, QString *current)
{
    const QString flag = newValue.trimmed();
    if (flag != u"0" && flag != u"1")
        return ValiditySaved::NotAFlag;
    // A value read as NULL shows as an empty cell; the row is unchanged only if it
    // still holds what was read.
    QSqlQuery q = readValue.isEmpty()
                      ? exec(db, QStringLiteral("UPDATE BGLX_T SET bz = ? WHERE rid = ? AND COALESCE(bz, '') = ''"),
                             {flag, rid})
                      : exec(db, QStringLiteral("UPDATE BGLX_T SET bz = ? WHERE rid = ? AND bz = ?"),
                             {flag, rid, readValue});
    if (q.numRowsAffected() == 1)
        return ValiditySaved::Saved;
    if (current)
        *current = scalar(db, QStringLiteral("SELECT bz FROM BGLX_T WHERE rid = ?"), {rid}).toString();
    return ValiditySaved::ChangedMeanwhile;
}

} // namespace tas::reference
