/*
 * Keeps the users table in one encrypted file: a header holding magic, version, key-derivation
 * cost, salt and nonce, then an XChaCha20-Poly1305 ciphertext of the table as compact JSON, with
 * the whole header authenticated as associated data. Both open and create take the file's lock
 * first, derive a 32-byte key from the installation password with argon2id, and keep the key,
 * header and rows in the object until it is destroyed. save draws a fresh nonce, encrypts every
 * row again and replaces the file whole. openUsersDatabase, changePassword and addUser each open,
 * change and save within one call, so the lock lasts only for that call.
 */
#include "shell/users.h"

#include "core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>

namespace tas::shell::users {

namespace {

// File layout: magic, format version, the key derivation's cost (operations and
// memory, little endian), its salt, the nonce of this writing; then the encrypted
// and authenticated JSON text of the table. The whole header is authenticated too.
constexpr char kMagic[8] = {'T', 'A', 'S', 'U', 'S', 'E', 'R', 'S'};
// Stored at byte 8, right after the eight magic bytes; open refuses any other value.
constexpr unsigned char kVersion = 1;
constexpr int kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr int kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// With libsodium's 16-byte salt and 24-byte nonce: operations at bytes 9..16, memory at 17..24,
// salt from 25 (9 + 16), nonce from 41, and a 65-byte header.
constexpr int kCostOffset = sizeof(kMagic) + 1;
constexpr int kSaltOffset = kCostOffset + 16;
constexpr int kNonceOffset = kSaltOffset + kSaltBytes;
constexpr int kHeaderBytes = kNonceOffset + kNonceBytes;

// Process-wide and read by opsLimit and memLimit on every hash and every create, so a change
// affects only hashes and files made afterwards.
HashCost g_cost = HashCost::Interactive;

// The highest key-derivation cost this program writes; a header asking for more is
// refused before any work is done.
constexpr quint64 kMaxOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
constexpr quint64 kMaxMemLimit = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;

void ensureSodium()
{
    // sodium_init returns 0 on the first call and 1 when already initialised, so calling it at
    // every entry point costs little; only a negative result is a failure.
    if (sodium_init() < 0)
        throw UsersError(QStringLiteral("无法初始化加密库 libsodium。"));
}

unsigned long long opsLimit()
{
    return g_cost == HashCost::Minimum ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
}

size_t memLimit()
{
    return g_cost == HashCost::Minimum ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
}

// Little endian: byte i holds bits 8i..8i+7, so 0x0102 is written as 02 01 followed by six zeros.
// The caller keeps offset + 8 within b.
void putU64(QByteArray &b, int offset, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xff);
}

// The cast to unsigned char keeps a byte such as 0x80 from being sign-extended and setting all the
// high bits.
quint64 getU64(const QByteArray &b, int offset)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(static_cast<unsigned char>(b[offset + i])) << (8 * i);
    return v;
}

// Overwrites the bytes with zeros before dropping them; an empty array is only cleared.
void wipe(QByteArray &b)
{
    if (!b.isEmpty())
        sodium_memzero(b.data(), size_t(b.size()));
    b.clear();
}

// A wrong password and a damaged file share one message because a failed decryption cannot tell
// them apart.
QString damaged(const QString &path)
{
    return QStringLiteral("无法打开用户数据库 %1：安装密码错误或文件已损坏（wrong installation password or damaged file）。")
        .arg(QDir::toNativeSeparators(path));
}

// Produces {"USER":[{"USER":name,"PASSWD":hash},...]} in row order; argon2id hash strings are
// ASCII, so Latin-1 keeps them byte for byte.
QByteArray serialize(const QList<UserRow> &rows)
{
    QJsonArray table;
    for (const UserRow &r : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("USER"), r.name);
        o.insert(QStringLiteral("PASSWD"), QString::fromLatin1(r.hash));
        table.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("USER"), table);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// False for invalid JSON, a root that is not an object, a USER that is not an array, or any entry
// whose USER or PASSWD is not a string (a non-object entry reads as an empty object and fails
// there). The rows are cleared only after the root checks, so a late failure leaves them partly
// filled.
bool parse(const QByteArray &text, QList<UserRow> *rows)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    QJsonValue table = doc.object().value(QStringLiteral("USER"));
    if (!table.isArray())
        return false;
    rows->clear();
    for (const QJsonValue &v : table.toArray()) {
        QJsonObject o = v.toObject();
        QJsonValue name = o.value(QStringLiteral("USER"));
        QJsonValue hash = o.value(QStringLiteral("PASSWD"));
        if (!name.isString() || !hash.isString())
            return false;
        rows->append({name.toString(), hash.toString().toLatin1()});
    }
    return true;
}

} // namespace

void setHashCost(HashCost cost)
{
    g_cost = cost;
}

QString usersDatabasePath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kUsersDatabaseFile));
}

QString settingsFilePath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kSettingsFile));
}

bool installationPasswordConfigured(const QString &folder)
{
    // Only checks that a source exists: a settings file without users_password still counts as
    // configured, and installationPassword then throws.
    return !qEnvironmentVariableIsEmpty(kPasswordVariable) || QFileInfo::exists(settingsFilePath(folder));
}

QByteArray installationPassword(const QString &folder)
{
    // A non-empty environment value wins over the file and is returned untrimmed.
    if (!qEnvironmentVariableIsEmpty(kPasswordVariable))
        return qgetenv(kPasswordVariable);
    const QString path = settingsFilePath(folder);
    const QString shown = QDir::toNativeSeparators(path);
    struct stat st;
    // stat gives the raw mode bits; any stat failure is reported as a missing settings file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw UsersError(QStringLiteral("没有用户数据库的安装密码：既没有环境变量 %1，也没有设置文件 %2。请运行 tas-setup。")
                             .arg(QString::fromLatin1(kPasswordVariable), shown));
    // Refused when the group or others may read it: mode 0640 or 0604 throws, 0600 passes.
    if (st.st_mode & (S_IRGRP | S_IROTH))
        throw UsersError(QStringLiteral("设置文件 %1 可被其他用户读取，拒绝使用。请执行 chmod 600 %1。").arg(shown));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UsersError(QStringLiteral("无法读取设置文件 %1：%2").arg(shown, f.errorString()));
    QByteArray content = f.readAll();
    QByteArray password;
    // Each line is trimmed; lines starting with '#' are skipped; the key is the text before the
    // first '=', trimmed. Lines without a key are ignored, and a key that appears twice keeps its
    // last value: "  users_password = abc  " yields "abc".
    for (const QByteArray &raw : content.split('\n')) {
        QByteArray line = raw.trimmed();
        if (line.startsWith('#'))
            continue;
        int eq = line.indexOf('=');
        if (eq > 0 && line.left(eq).trimmed() == kPasswordKey)
            password = line.mid(eq + 1).trimmed();
    }
    // The file's text is wiped here; wiping the returned password is left to the caller.
    wipe(content);
    if (password.isEmpty())
        throw UsersError(QStringLiteral("设置文件 %1 中没有 %2。").arg(shown, QString::fromLatin1(kPasswordKey)));
    return password;
}

void createSettingsFile(const QString &folder)
{
    ensureSodium();
    const QString path = settingsFilePath(folder);
    QFile f(path);
    // Created with owner-only permissions from the first byte on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw UsersError(QStringLiteral("无法建立设置文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // 32 random bytes become 43 URL-safe base64 characters without padding; the buffer also holds
    // the terminating NUL.
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    char text[sodium_base64_ENCODED_LEN(sizeof random, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, random, sizeof random, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(random, sizeof random);
    QByteArray content = QByteArrayLiteral("# Installation password of the users database tas.users. Keep this file\n"
                                           "# readable by its owner only (chmod 600).\n");
    content += QByteArray(kPasswordKey) + '=' + QByteArray(text) + '\n';
    sodium_memzero(text, sizeof text);
    // Counts as success only when every byte was written and flushed. A partial file is removed,
    // otherwise the next NewOnly open would refuse to create it again.
    bool ok = f.write(content) == content.size() && f.flush();
    wipe(content);
    f.close();
    if (!ok) {
        f.remove();
        throw UsersError(QStringLiteral("无法写入设置文件 %1。").arg(QDir::toNativeSeparators(path)));
    }
}

QByteArray hashPassword(const QString &password)
{
    ensureSodium();
    // Trimmed exactly as in verifyPassword, so " pw " and "pw" are the same password. The result
    // is a NUL-terminated string carrying algorithm, cost and salt, which QByteArray(out) copies
    // up to the NUL.
    QByteArray clear = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    int rc = crypto_pwhash_str_alg(out, clear.constData(), size_t(clear.size()), opsLimit(), memLimit(),
                                   crypto_pwhash_ALG_ARGON2ID13);
    wipe(clear);
    if (rc != 0)
        throw UsersError(QStringLiteral("无法计算口令的散列值（内存不足）。"));
    return QByteArray(out);
}

bool verifyPassword(const QByteArray &hash, const QString &typed)
{
    ensureSodium();
    // An empty hash matches nothing. The cost is read from the hash string itself, so hashes made
    // at Minimum still verify after a switch to Interactive.
    if (hash.isEmpty())
        return false;
    QByteArray clear = typed.trimmed().toUtf8();
    bool ok = crypto_pwhash_str_verify(hash.constData(), clear.constData(), size_t(clear.size())) == 0;
    wipe(clear);
    return ok;
}

UsersDatabase::UsersDatabase(const QString &path) : m_path(path) {}

UsersDatabase::~UsersDatabase()
{
    // The key is zeroed here; the lock is released when m_lock is destroyed.
    sodium_memzero(m_key, sizeof m_key);
}

void UsersDatabase::lock()
{
    // tryLock(0) returns at once instead of waiting. LockFailedError means another holder has the
    // lock; any other error means the lock file could not be made. m_lock is reset before the
    // throw.
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Held as long as the program has the file open, however long that is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        QString why = m_lock->error() == QLockFile::LockFailedError
                          ? QStringLiteral("它正被另一个程序使用")
                          : QStringLiteral("无法建立锁文件 %1.lock").arg(QDir::toNativeSeparators(m_path));
        m_lock.reset();
        throw UsersError(QStringLiteral("无法打开用户数据库 %1：%2。").arg(QDir::toNativeSeparators(m_path), why));
    }
}

// Once db exists, any throw destroys it, which zeroes the key and releases the lock. The lock is
// taken before reading, so no other UsersDatabase on this path can open or create the file while
// this object lives.
std::unique_ptr<UsersDatabase> UsersDatabase::open(const QString &path, const QByteArray &password)
{
    ensureSodium();
    std::unique_ptr<UsersDatabase> db(new UsersDatabase(path));
    if (!QFileInfo(path).isFile())
        throw UsersError(QStringLiteral("找不到用户数据库 %1。请运行 tas-setup 建立它。").arg(QDir::toNativeSeparators(path)));
    db->lock();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UsersError(QStringLiteral("无法读取用户数据库 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray data = f.readAll();
    f.close();
    // The smallest valid file is the header plus the 16-byte tag, i.e. an empty plaintext.
    // Anything shorter, with other magic or another version is reported as damaged before argon2id
    // runs.
    if (data.size() < kHeaderBytes + int(crypto_aead_xchacha20poly1305_ietf_ABYTES)
        || std::memcmp(data.constData(), kMagic, sizeof kMagic) != 0 || static_cast<unsigned char>(data[8]) != kVersion)
        throw UsersError(damaged(path));
    const quint64 ops = getU64(data, kCostOffset);
    const quint64 mem = getU64(data, kCostOffset + 8);
    // A cost outside what this program ever writes is a damaged or forged header, not
    // a reason to spend seconds and a gigabyte on every opening.
    if (ops < crypto_pwhash_argon2id_OPSLIMIT_MIN || ops > kMaxOpsLimit || mem < crypto_pwhash_argon2id_MEMLIMIT_MIN
        || mem > kMaxMemLimit)
        throw UsersError(QStringLiteral("无法打开用户数据库 %1：文件头中的密钥导出参数超出本程序使用的范围"
                                        "（运算次数 %2，内存 %3 KB；至多 %4 次、%5 KB），文件已损坏或被篡改"
                                        "（damaged file）。请从备份恢复该文件。")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(ops)
                             .arg(mem / 1024)
                             .arg(kMaxOpsLimit)
                             .arg(kMaxMemLimit / 1024));
    // Kept for save: the cost and salt are reused and only the nonce is redrawn, so the key
    // derived below stays valid for every later save.
    db->m_header = data.left(kHeaderBytes);
    const auto *salt = reinterpret_cast<const unsigned char *>(data.constData() + kSaltOffset);
    // Uses the cost stored in the header, not g_cost, so a file written at Minimum is opened at
    // Minimum.
    if (crypto_pwhash(db->m_key, sizeof db->m_key, password.constData(), size_t(password.size()), salt, ops,
                      size_t(mem), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw UsersError(QStringLiteral("无法由安装密码导出密钥（内存不足）。"));
    // Ciphertext length minus the tag is exactly the plaintext length. Decryption checks the tag
    // over the ciphertext and the whole header, so a change to any header byte (cost, salt or
    // nonce) fails as well.
    QByteArray plain(data.size() - kHeaderBytes - int(crypto_aead_xchacha20poly1305_ietf_ABYTES), Qt::Uninitialized);
    unsigned long long plainLen = 0;
    const auto *cipher = reinterpret_cast<const unsigned char *>(data.constData() + kHeaderBytes);
    const auto *header = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *nonce = reinterpret_cast<const unsigned char *>(data.constData() + kNonceOffset);
    int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), &plainLen,
                                                        nullptr, cipher, quint64(data.size() - kHeaderBytes),
                                                        header, kHeaderBytes, nonce, db->m_key);
    if (rc != 0) {
        wipe(plain);
        throw UsersError(damaged(path));
    }
    plain.truncate(int(plainLen));
    bool ok = parse(plain, &db->m_rows);
    wipe(plain);
    if (!ok)
        throw UsersError(damaged(path));
    return db;
}

std::unique_ptr<UsersDatabase> UsersDatabase::create(const QString &path, const QByteArray &password,
                                                     const QList<UserRow> &rows)
{
    ensureSodium();
    std::unique_ptr<UsersDatabase> db(new UsersDatabase(path));
    db->lock();
    // The lock comes before the existence check, so two concurrent creates cannot both find the
    // file missing.
    if (QFileInfo::exists(path))
        throw UsersError(QStringLiteral("用户数据库 %1 已经存在。").arg(QDir::toNativeSeparators(path)));
    // Magic, version, the current cost and a fresh salt; the nonce stays zero here and is filled
    // in by save.
    QByteArray header(kHeaderBytes, '\0');
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    header[8] = char(kVersion);
    putU64(header, kCostOffset, opsLimit());
    putU64(header, kCostOffset + 8, memLimit());
    auto *salt = reinterpret_cast<unsigned char *>(header.data() + kSaltOffset);
    randombytes_buf(salt, kSaltBytes);
    if (crypto_pwhash(db->m_key, sizeof db->m_key, password.constData(), size_t(password.size()), salt, opsLimit(),
                      memLimit(), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw UsersError(QStringLiteral("无法由安装密码导出密钥（内存不足）。"));
    db->m_header = header;
    db->m_rows = rows;
    // The first save writes the file.
    db->save();
    return db;
}

void UsersDatabase::save()
{
    // A fresh nonce for every writing; the key and its salt stay.
    randombytes_buf(m_header.data() + kNonceOffset, kNonceBytes);
    QByteArray plain = serialize(m_rows);
    QByteArray out = m_header;
    // Room for the header copy, then the ciphertext, then the 16-byte tag.
    out.resize(kHeaderBytes + plain.size() + int(crypto_aead_xchacha20poly1305_ietf_ABYTES));
    unsigned long long cipherLen = 0;
    // The associated data is m_header after the new nonce was drawn, so the header written to disk
    // is exactly the one authenticated.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char *>(out.data() + kHeaderBytes), &cipherLen,
        reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()),
        reinterpret_cast<const unsigned char *>(m_header.constData()), kHeaderBytes, nullptr,
        reinterpret_cast<const unsigned char *>(m_header.constData() + kNonceOffset), m_key);
    wipe(plain);
    // The new content goes to a temporary file beside the old one and replaces it
    // only once completely written.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw UsersError(QStringLiteral("无法写入用户数据库 %1：%2").arg(QDir::toNativeSeparators(m_path), f.errorString()));
    // Owner-only permissions, matching the settings file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The explicit flush matters: a commit whose own flush fails half way (a full
    // disk) would still put the cut file in place of the old one.
    if (f.write(out) != out.size() || !f.flush() || f.error() != QFileDevice::NoError)
        f.cancelWriting();
    // After cancelWriting, commit returns false, so every failed write ends here with the old file
    // untouched.
    if (!f.commit())
        throw UsersError(QStringLiteral("无法写入用户数据库 %1：%2；原文件未改变。").arg(QDir::toNativeSeparators(m_path), f.errorString()));
}

// Names and hashes are parallel lists: index i in both refers to the same row.
UserList::UserList(const QList<UserRow> &rows)
{
    for (const UserRow &r : rows) {
        m_names << r.name;
        m_hashes << r.hash;
    }
}

bool UserList::verify(int index, const QString &typed) const
{
    // Covers -1, the index used when no name has been picked.
    if (index < 0 || index >= m_hashes.size())
        return false;
    return verifyPassword(m_hashes[index], typed);
}

std::unique_ptr<UsersDatabase> openUsersDatabase(const QString &folder)
{
    // The password is wiped on both paths; the catch wipes and rethrows whatever open threw.
    QByteArray password = installationPassword(folder);
    try {
        auto db = UsersDatabase::open(usersDatabasePath(folder), password);
        wipe(password);
        return db;
    } catch (...) {
        wipe(password);
        throw;
    }
}

UserList loadUsers(const QString &folder)
{
    // The temporary database is destroyed at the end of this statement, which releases the lock;
    // the UserList keeps copies of names and hashes.
    return UserList(openUsersDatabase(folder)->rows());
}

int changePassword(const QString &folder, const QString &name, const QString &newPassword)
{
    auto db = openUsersDatabase(folder);
    // Hashed once, before the search, so every matching row gets the same hash string, salt
    // included; the hash is computed even when no row matches.
    const QByteArray hash = hashPassword(newPassword);
    int changed = 0;
    for (UserRow &r : db->rows()) {
        if (r.name == name) {
            r.hash = hash;
            ++changed;
        }
    }
    // Nothing is written when no row matched.
    if (changed > 0)
        db->save();
    return changed;
}

void addUser(const QString &folder, const QString &currentUser, const QString &name, const QString &password)
{
    // Exact, case-sensitive comparison of the trimmed current user with "SYSTEM". The length is
    // counted in UTF-16 code units. A name already present is appended again, and changePassword
    // then updates every such row.
    if (currentUser.trimmed() != QLatin1String(kAdministrator))
        throw UsersError(QStringLiteral("只有系统管理员 SYSTEM 可以添加用户。"));
    if (name.trimmed().size() > kLongestUserName)
        throw UsersError(QStringLiteral("用户名不能超过%1个字符，用户未添加！").arg(kLongestUserName));
    auto db = openUsersDatabase(folder);
    db->rows().append({name.trimmed(), hashPassword(password)});
    db->save();
}

} // namespace tas::shell::users
