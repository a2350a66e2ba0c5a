#pragma once
// A program folder with a users database of chosen rows, the installation's password
// given through the environment, and the cheapest hashes so that tests stay fast.
#include "core/files.h"
#include "core/globals.h"
#include "shell/users.h"

#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tas::test {

inline constexpr const char *kTestInstallationPassword = "installation-secret-for-tests";

class UsersFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        shell::users::setHashCost(shell::users::HashCost::Minimum);
        qputenv(shell::users::kPasswordVariable, kTestInstallationPassword);
        setProgramFolder(m_dir.path());
        g_user.clear();
        g_menu = QStringLiteral("b");
    }
    void TearDown() override
    {
        qunsetenv(shell::users::kPasswordVariable);
        setProgramFolder(QString());
        g_user.clear();
    }
    QString folder() const { return m_dir.path(); }
    QString usersPath() const { return shell::users::usersDatabasePath(folder()); }

    // Creates the users database with these (name, password) rows, in this order.
    void makeUsers(const QList<QPair<QString, QString>> &rows)
    {
        QList<shell::users::UserRow> out;
        for (const auto &r : rows)
            out.append({r.first, shell::users::hashPassword(r.second)});
        shell::users::UsersDatabase::create(usersPath(), kTestInstallationPassword, out);
    }

    QTemporaryDir m_dir;
};

} // namespace tas::test
