#pragma once
// A login of the test's PostgreSQL with only the rights a test grants it: a role of
// its own (dropped again at the end) that reaches the test's schema through the data
// source, as a data source whose login may only read.
#include "db/db.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace tas::test {

class LimitedLogin
{
public:
    // owner is the test's own connection, which owns the schema; grants are the GRANT
    // statements for the role, with %1 standing for its name and %2 for the schema.
    LimitedLogin(const QSqlDatabase &owner, const QStringList &grants) : m_owner(owner)
    {
        static int made = 0;
        m_role = QStringLiteral("tas_login_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        const QString password = QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString schema = scalar(owner, QStringLiteral("SELECT current_schema()")).toString();
        exec(owner, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_role, password));
        exec(owner, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, m_role));
        for (const QString &grant : grants)
            exec(owner, grant.arg(m_role, schema));
        // The data source with the role's name and password in place of its own.
        const QString source = QStringLiteral("%1;UID=%2;PWD=%3")
                                   .arg(qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), m_role, password);
        QString error;
        m_db = openOdbc(kName, source, &error);
        EXPECT_TRUE(m_db.isValid()) << error.toStdString();
        if (m_db.isValid())
            exec(m_db, QStringLiteral("SET search_path TO %1").arg(schema));
    }
    ~LimitedLogin()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
        try {
            exec(m_owner, QStringLiteral("DROP OWNED BY %1").arg(m_role));
            exec(m_owner, QStringLiteral("DROP ROLE %1").arg(m_role));
        } catch (const DbError &e) {
            ADD_FAILURE() << e.technical().toStdString();
        }
    }
    LimitedLogin(const LimitedLogin &) = delete;
    LimitedLogin &operator=(const LimitedLogin &) = delete;

    const QSqlDatabase &db() const { return m_db; }
    const QString &role() const { return m_role; }

private:
    inline static const QString kName = QStringLiteral("t_limited_login");
    QSqlDatabase m_owner;
    QSqlDatabase m_db;
    QString m_role;
};

} // namespace tas::test
