#pragma once
// The users database: who may use the program. A file of its own in the program
// folder (apart from the main database) holding the table USER with the columns
// USER (name) and PASSWD, its rows kept in stored order. PASSWD never holds a
// password: it holds an argon2id hash of the trimmed password. The whole file is
// encrypted and authenticated with a key derived from the installation's password,
// so that without that password it can be neither read nor altered. While a
// UsersDatabase object exists it holds the file for exclusive use.
#include "core/files.h"

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace tas::shell::users {

// The settings file of the installation in the program folder, and the environment
// variable that overrides it.
inline constexpr const char *kSettingsFile = "tas.conf";
inline constexpr const char *kPasswordVariable = kUsersPasswordVariable;
inline constexpr const char *kPasswordKey = "users_password";
// The administrator: the only user who may add users.
inline constexpr const char *kAdministrator = "SYSTEM";

// A users database or settings file that cannot be used; the message says why and
// what to do.
class UsersError : public std::runtime_error
{
public:
    explicit UsersError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Cost of the password hashes and of the key derivation for files written from now
// on. Interactive is the installation's cost; Minimum keeps tests fast. Existing
// hashes and files carry their own cost.
enum class HashCost { Interactive, Minimum };
void setHashCost(HashCost cost);

// Path of the users database / the settings file in a program folder.
QString usersDatabasePath(const QString &folder);
QString settingsFilePath(const QString &folder);

// The installation's password: the environment variable TAS_USERS_PASSWORD, else the
// entry users_password of the settings file tas.conf in the folder. Throws
// UsersError when neither gives one, or when the settings file can be read by anyone
// but its owner.
QByteArray installationPassword(const QString &folder);
// Whether the environment or the settings file provides the password (without
// checking the settings file's permissions).
bool installationPasswordConfigured(const QString &folder);
// Writes a new settings file (owner read/write only) holding a freshly generated
// random password. Throws UsersError when the file exists or cannot be written.
void createSettingsFile(const QString &folder);

// An argon2id hash of the trimmed password.
QByteArray hashPassword(const QString &password);
// Whether the trimmed typed text is the password of the hash (case counts).
bool verifyPassword(const QByteArray &hash, const QString &typed);

struct UserRow {
    QString name;      // USER, as stored
    QByteArray hash;   // PASSWD: the hash of the trimmed password
};

// An open users database, held for exclusive use until destroyed.
class UsersDatabase
{
public:
    ~UsersDatabase();
    UsersDatabase(const UsersDatabase &) = delete;
    UsersDatabase &operator=(const UsersDatabase &) = delete;

    // Opens an existing file. Throws UsersError: missing file, file in use,
    // wrong installation password or damaged file.
    static std::unique_ptr<UsersDatabase> open(const QString &path, const QByteArray &password);
    // Creates a new file with these rows. Throws UsersError when it exists already.
    static std::unique_ptr<UsersDatabase> create(const QString &path, const QByteArray &password,
                                                 const QList<UserRow> &rows);

    QList<UserRow> &rows() { return m_rows; }
    const QList<UserRow> &rows() const { return m_rows; }
    // Writes the rows back: all or nothing, the old file stays whole until the new
    // one has been written completely. Throws UsersError.
    void save();

private:
    UsersDatabase(const QString &path);
    void lock();
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    unsigned char m_key[32] = {};
    QByteArray m_header; // the file's header; a new nonce is drawn at every save
    QList<UserRow> m_rows;
};

// The user list as the login and the maintenance window see it: the names in stored
// order and, behind them, the stored hashes to verify a typed password against the
// entry at the same index.
class UserList
{
public:
    UserList() = default;
    explicit UserList(const QList<UserRow> &rows);
    const QStringList &names() const { return m_names; }
    // False for an index outside the list.
    bool verify(int index, const QString &typed) const;

private:
    QStringList m_names;
    QList<QByteArray> m_hashes;
};

// The users database of a program folder, opened with the installation's password.
std::unique_ptr<UsersDatabase> openUsersDatabase(const QString &folder);

// Reads the user list of the program folder. Throws UsersError.
UserList loadUsers(const QString &folder);
// Sets the password of every row whose name equals the name exactly; returns the
// number of rows changed (0 when there is none, and nothing is written).
int changePassword(const QString &folder, const QString &name, const QString &newPassword);
// The longest user name, trimmed, in characters: a name the login list and the
// messages show on one line.
inline constexpr int kLongestUserName = 20;
// Appends a user with the trimmed name and the hash of the trimmed password. Only the
// administrator may: throws UsersError when currentUser, trimmed, is not "SYSTEM", and
// when the trimmed name is longer than kLongestUserName.
void addUser(const QString &folder, const QString &currentUser, const QString &name, const QString &password);

} // namespace tas::shell::users
