// The users database: stored order, hashed passwords, encryption under the
// installation's password, exclusive use and all-or-nothing writing.
#include "users_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tas::test {
namespace {

using shell::users::UserList;
using shell::users::UsersDatabase;
using shell::users::UsersError;

// Uses EXPECT rather than ASSERT because the helper returns a value; if the file cannot be opened
// it returns an empty array and the test goes on.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Truncate makes sure a shorter content fully replaces the old file. The ASSERT only returns from
// this helper, not from the calling test.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Returns the UsersError message, or an empty string when the open succeeds. Exceptions of any
// other type pass through to the test.
QString openError(const QString &path, const QByteArray &password)
{
    try {
        UsersDatabase::open(path, password);
    } catch (const UsersError &e) {
        return e.message();
    }
    return QString();
}

class UsersDatabaseTest : public UsersFolder {};

// The rows include two rows with the same name and one with an empty password. Typed passwords
// match after trimming at both ends but only with the same case, and a prefix does not match. The
// two "bob" rows are told apart by index, not by name. An index outside the list (-1 or 4) gives
// false rather than an error.
TEST_F(UsersDatabaseTest, RoundTripKeepsStoredOrderAndChecksTrimmedPasswordsWithCase)
{
    makeUsers({{"SYSTEM", "Adm1n"}, {"bob", "pw"}, {"bob", "other"}, {"empty", ""}});
    UserList list = shell::users::loadUsers(folder());
    EXPECT_EQ(list.names(), QStringList({"SYSTEM", "bob", "bob", "empty"}));

    struct Case { int index; const char *typed; bool right; };
    const Case cases[] = {
        {0, "Adm1n", true}, {0, "  Adm1n ", true}, {0, "adm1n", false}, {0, "Adm1", false},
        {1, "pw", true}, {1, "other", false}, {2, "other", true}, {2, "pw", false},
        {3, "", true}, {3, "   ", true}, {3, "x", false},
        {-1, "", false}, {4, "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.verify(c.index, QString::fromUtf8(c.typed)), c.right) << c.index << " '" << c.typed << "'";
}

// The hash is an argon2id string. Its input had two leading spaces, yet it verifies against the
// bare secret, so the spaces are trimmed before hashing. None of the clear strings, not even the
// hash prefix, may appear in the file, so the whole table must be stored encrypted.
TEST_F(UsersDatabaseTest, NeitherHashNorFileShowsAPasswordOrAName)
{
    const QString secret = QStringLiteral("Geheim-口令-42");
    QByteArray hash = shell::users::hashPassword(QStringLiteral("  ") + secret);
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.constData();
    EXPECT_FALSE(hash.contains(secret.toUtf8()));
    EXPECT_TRUE(shell::users::verifyPassword(hash, secret));

    makeUsers({{"SYSTEM", secret}, {"张三", secret}});
    QByteArray file = readAll(usersPath());
    for (const QByteArray &clear : {secret.toUtf8(), QByteArray("SYSTEM"), QStringLiteral("张三").toUtf8(),
                                    QByteArray("argon2id"), QByteArray(kTestInstallationPassword)})
        EXPECT_FALSE(file.contains(clear)) << clear.constData();
}

// A wrong installation password gets the same wording as a damaged file. loadUsers takes the
// password from the environment variable, so changing that variable is enough to make it throw.
TEST_F(UsersDatabaseTest, WrongInstallationPasswordIsRefusedClearly)
{
    makeUsers({{"SYSTEM", "x"}});
    QString error = openError(usersPath(), "another password");
    EXPECT_TRUE(error.contains(QStringLiteral("wrong installation password or damaged file"))) << error.toStdString();

    qputenv(shell::users::kPasswordVariable, "another password");
    EXPECT_THROW(shell::users::loadUsers(folder()), UsersError);
}

// Flipping the lowest bit of any one byte in the header, the nonce, the encrypted table or the tag
// must be reported as damage. Cutting the file to 0 bytes, 10 bytes or one byte short must give
// some error. Writing the good bytes back at the end shows that each refusal came from the change.
TEST_F(UsersDatabaseTest, AlteredOrCutFileIsRefused)
{
    makeUsers({{"SYSTEM", "x"}, {"bob", "y"}});
    const QByteArray good = readAll(usersPath());
    // Offsets: the format version, the key derivation's cost, its salt, the nonce,
    // the encrypted table and its authentication tag.
    for (int offset : {8, 9, 20, 30, 60, int(good.size()) / 2 + 40, int(good.size()) - 1}) {
        QByteArray bad = good;
        bad[offset] = char(bad[offset] ^ 0x01);
        writeAll(usersPath(), bad);
        QString error = openError(usersPath(), kTestInstallationPassword);
        EXPECT_TRUE(error.contains(QStringLiteral("damaged file"))) << offset << ": " << error.toStdString();
    }
    for (int size : {0, 10, int(good.size()) - 1}) {
        writeAll(usersPath(), good.left(size));
        EXPECT_FALSE(openError(usersPath(), kTestInstallationPassword).isEmpty()) << size;
    }
    writeAll(usersPath(), good);
    EXPECT_TRUE(openError(usersPath(), kTestInstallationPassword).isEmpty());
}

// Worked example: ops 4 puts 0x04 in byte 9 and zeros in bytes 10 to 16. Memory 1<<30 is
// 0x40000000, so byte 17+3 = 20 becomes 0x40 and the other memory bytes are zero. The version in
// byte 8 is left alone.
TEST_F(UsersDatabaseTest, AForgedKeyDerivationCostIsRefusedBeforeAnyWork)
{
    makeUsers({{"SYSTEM", "x"}});
    const QByteArray good = readAll(usersPath());
    // The cost sits after the eight-byte mark and the format version: operations, then
    // memory in bytes, each eight bytes, least significant first.
    auto withCost = [&](quint64 ops, quint64 mem) {
        QByteArray forged = good;
        for (int i = 0; i < 8; ++i) {
            forged[9 + i] = char((ops >> (8 * i)) & 0xff);
            forged[17 + i] = char((mem >> (8 * i)) & 0xff);
        }
        return forged;
    };
    const std::pair<quint64, quint64> forged[] = {
        {4, quint64(1) << 30},           // seconds and a gigabyte per opening
        {quint64(1) << 40, 8192},        // absurd work
        {1, quint64(1) << 50},           // absurd memory
        {0, 8192},                       // no work at all
    };
    // Each forged cost, whether too high, absurd or zero, must be rejected with the out-of-range
    // message and also be reported as damage.
    for (const auto &[ops, mem] : forged) {
        writeAll(usersPath(), withCost(ops, mem));
        const QString error = openError(usersPath(), kTestInstallationPassword);
        EXPECT_TRUE(error.contains(QStringLiteral("密钥导出参数超出"))) << ops << " " << mem << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("damaged file")));
    }
}

// While the first handle is alive, a second open fails with the in-use message and changePassword
// throws. Once the handle goes out of scope, opening works again and the password is still "x", so
// the refused change wrote nothing.
TEST_F(UsersDatabaseTest, OpenFileIsHeldForExclusiveUse)
{
    makeUsers({{"SYSTEM", "x"}});
    {
        auto first = shell::users::openUsersDatabase(folder());
        QString error = openError(usersPath(), kTestInstallationPassword);
        EXPECT_TRUE(error.contains(QStringLiteral("正被另一个程序使用"))) << error.toStdString();
        EXPECT_THROW(shell::users::changePassword(folder(), "SYSTEM", "y"), UsersError);
    }
    EXPECT_TRUE(openError(usersPath(), kTestInstallationPassword).isEmpty());
    EXPECT_TRUE(shell::users::loadUsers(folder()).verify(0, "x"));
}

// A hundred extra rows with their hashes push the new content past the 1000-byte limit. Afterwards
// the old file must be byte-identical and no temporary or hidden file may be left in the folder.
TEST_F(UsersDatabaseTest, FailedWriteLeavesTheOldFileWhole)
{
    makeUsers({{"SYSTEM", "x"}});
    const QByteArray before = readAll(usersPath());
    auto db = shell::users::openUsersDatabase(folder());
    for (int i = 0; i < 100; ++i)
        db->rows().append({QStringLiteral("user%1").arg(i), shell::users::hashPassword("p")});

    // The disk takes no more than 1000 bytes per file: the new content cannot be
    // written completely.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE. Ignoring it makes such
    // a write fail with EFBIG instead, which save has to turn into a UsersError.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so setting it back to the old value later stays within the
    // hard limit.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        db->save();
    } catch (const UsersError &) {
        threw = true;
    }
    // The limit and the handler are restored before any check, so that reading the file and the
    // fixture's teardown are not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    // Releases the exclusive hold; otherwise loadUsers would be refused, as the exclusive-use test
    // shows.
    db.reset();

    EXPECT_EQ(readAll(usersPath()), before);
    EXPECT_EQ(shell::users::loadUsers(folder()).names(), QStringList({"SYSTEM"}));
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("tas.users"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// The new password "  new " is trimmed, and both "bob" rows change (count 2). Names are matched
// exactly: " carol" with its leading space does not match "carol". A change that matches no row
// returns 0 and leaves the file byte-identical.
TEST_F(UsersDatabaseTest, PasswordChangeTouchesEveryRowOfTheNameAndOnlyThose)
{
    makeUsers({{"bob", "a"}, {" carol", "c"}, {"bob", "b"}});
    EXPECT_EQ(shell::users::changePassword(folder(), "bob", "  new "), 2);
    UserList list = shell::users::loadUsers(folder());
    EXPECT_TRUE(list.verify(0, "new"));
    EXPECT_TRUE(list.verify(2, "new"));
    EXPECT_TRUE(list.verify(1, "c"));

    const QByteArray before = readAll(usersPath());
    EXPECT_EQ(shell::users::changePassword(folder(), "carol", "z"), 0);
    EXPECT_EQ(readAll(usersPath()), before);
}

// Only the exact name SYSTEM, after trimming, may add users: "bob", an empty name, lowercase
// "system" and "SYSTEMX" all throw and leave the file unchanged. The new name is stored trimmed
// and added at the end of the list.
TEST_F(UsersDatabaseTest, OnlyTheAdministratorAddsUsers)
{
    makeUsers({{"SYSTEM", "x"}, {"bob", "y"}});
    const QByteArray before = readAll(usersPath());
    for (const char *who : {"bob", "", "system", "SYSTEMX"})
        EXPECT_THROW(shell::users::addUser(folder(), who, "eve", "e"), UsersError) << who;
    EXPECT_EQ(readAll(usersPath()), before);

    shell::users::addUser(folder(), " SYSTEM ", "  eve ", " e1 ");
    UserList list = shell::users::loadUsers(folder());
    EXPECT_EQ(list.names(), QStringList({"SYSTEM", "bob", "eve"}));
    EXPECT_TRUE(list.verify(2, "e1"));
}

// The environment variable comes first, the settings file second. Without either, the password
// counts as not configured and reading it throws. createSettingsFile writes a mode-0600 file
// holding a generated password of at least 40 bytes, and refuses to overwrite an existing file.
TEST_F(UsersDatabaseTest, InstallationPasswordComesFromTheEnvironmentOrAPrivateSettingsFile)
{
    const QString conf = shell::users::settingsFilePath(folder());
    EXPECT_EQ(shell::users::installationPassword(folder()), QByteArray(kTestInstallationPassword));

    qunsetenv(shell::users::kPasswordVariable);
    EXPECT_FALSE(shell::users::installationPasswordConfigured(folder()));
    EXPECT_THROW(shell::users::installationPassword(folder()), UsersError);

    shell::users::createSettingsFile(folder());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(conf).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray generated = shell::users::installationPassword(folder());
    EXPECT_GE(generated.size(), 40);
    EXPECT_THROW(shell::users::createSettingsFile(folder()), UsersError);
    EXPECT_EQ(shell::users::installationPassword(folder()), generated);

    // A hand-written file: comments and blanks around the entry.
    writeAll(conf, "# settings\n\n  users_password = hand written \n");
    EXPECT_EQ(shell::users::installationPassword(folder()), QByteArray("hand written"));

    // The environment wins over the file.
    qputenv(shell::users::kPasswordVariable, "from-env");
    EXPECT_EQ(shell::users::installationPassword(folder()), QByteArray("from-env"));
    qunsetenv(shell::users::kPasswordVariable);

    // Group read (0640), other read (0604) and both (0644) are each refused with the chmod 600
    // advice rather than read.
    for (mode_t mode : {0640, 0604, 0644}) {
        ::chmod(QFile::encodeName(conf).constData(), mode);
        try {
            shell::users::installationPassword(folder());
            ADD_FAILURE() << "mode " << std::oct << mode << " accepted";
        } catch (const UsersError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("chmod 600"))) << e.message().toStdString();
        }
    }
    ::chmod(QFile::encodeName(conf).constData(), 0600);
    // After the mode is set back to 0600, the same hand-written value comes back, so the refusals
    // did not change the file.
    EXPECT_EQ(shell::users::installationPassword(folder()), QByteArray("hand written"));
}

} // namespace
} // namespace tas::test
