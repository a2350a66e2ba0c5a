#include "db/restore_work_folder.h"

#include "db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tas {

namespace {

constexpr char kWorkPrefix[] = "tas-restore-";
// The mark of a restore's folder, made once the folder is locked.
constexpr char kMark[] = ".tas-restore-work";
// What a restore puts into its folder besides the mark: the checked copy and what
// SQLite keeps beside it. The copy comes first.
constexpr const char *kWorkFiles[] = {"copy.sqlite", "copy.sqlite-journal", "copy.sqlite-wal", "copy.sqlite-shm"};

// The folder of the restore running in this process, as plain paths that a signal's
// handler may remove; armed while the folder exists.
struct WorkPaths {
    char folder[PATH_MAX] = {};
    char mark[PATH_MAX] = {};
    char files[std::size(kWorkFiles)][PATH_MAX] = {};
};
WorkPaths g_work;
volatile std::sig_atomic_t g_workArmed = 0;

// Removes the restore's files, then its mark, then the folder when it is empty. Only
// what may be called in a signal's handler; removing twice does no harm.
void removeArmedWork()
{
    if (!g_workArmed)
        return;
    for (const char *file : g_work.files)
        ::unlink(file);
    ::unlink(g_work.mark);
    ::rmdir(g_work.folder);
}

extern "C" void removeWorkAndEnd(int sig)
{
    removeArmedWork();
    // Ended by the signal as it would have been: the default action, once this
    // handler returns (the signal is blocked until then).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Whether the name is one of a restore's folders: the prefix and six letters or digits.
bool isWorkName(const char *name)
{
    const size_t prefix = std::strlen(kWorkPrefix);
    if (std::strncmp(name, kWorkPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')))
            return false;
    return true;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes from the temporary folder what restores killed outright left: in a folder of
// a restore's name, this user's, not a link, marked as a restore's, whose lock is free
// (no restore runs in it), the restore's files and the mark; the folder itself when it
// is then empty.
void clearAbandonedWork(const QString &tempFolder)
{
    const int top = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return;
    const int listed = ::dup(top);
    DIR *d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        ::close(top);
        return;
    }
    while (const dirent *e = ::readdir(d)) {
        if (!isWorkName(e->d_name))
            continue;
        struct stat named {}, opened {}, mark {};
        if (::fstatat(top, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode)
            || named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(top, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fstat(fd, &opened) == 0 && sameInode(named, opened) && ::fstatat(fd, kMark, &mark, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(mark.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            for (const char *file : kWorkFiles)
                ::unlinkat(fd, file, 0);
            ::unlinkat(fd, kMark, 0);
            ::unlinkat(top, e->d_name, AT_REMOVEDIR);
        }
        ::close(fd); // the lock with it
    }
    ::closedir(d);
    ::close(top);
}

[[noreturn]] void cannotMake(int error, const QString &tempFolder)
{
    throw DbError(fileCause(error),
                  QStringLiteral("无法在临时文件夹 %1 中建立恢复用的文件夹（磁盘已满或文件夹不可写）。").arg(QDir::toNativeSeparators(tempFolder)),
                  QString::fromLocal8Bit(std::strerror(error)), QStringLiteral("mkdtemp [%1]").arg(tempFolder));
}

} // namespace

QString restoreTempFolder()
{
    const QString named = qEnvironmentVariable("TMPDIR");
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return QDir(named).absolutePath();
    return QStringLiteral(P_tmpdir);
}

RestoreWorkFolder::RestoreWorkFolder()
{
    const QString tempFolder = restoreTempFolder();
    clearAbandonedWork(tempFolder);
    for (int attempt = 0; attempt < 5 && m_fd < 0; ++attempt) {
        QByteArray path = QFile::encodeName(QDir(tempFolder).filePath(QLatin1String(kWorkPrefix) + QStringLiteral("XXXXXX")));
        if (!::mkdtemp(path.data()))
            cannotMake(errno, tempFolder);
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Locked, and still there: another restore clearing the temporary folder
        // between its making and its lock may have taken it for abandoned (an earlier
        // release cleared unmarked folders too). Marked only then.
        struct stat named {}, opened {};
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 && opened.st_nlink > 0
            && ::lstat(path.constData(), &named) == 0 && sameInode(named, opened)) {
            m_fd = fd;
            m_path = path;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_fd < 0 || size_t(m_path.size()) + 32 >= PATH_MAX)
        cannotMake(ENOENT, tempFolder);
    g_workArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::snprintf(g_work.folder, PATH_MAX, "%s", m_path.constData());
    std::snprintf(g_work.mark, PATH_MAX, "%s/%s", m_path.constData(), kMark);
    for (size_t i = 0; i < std::size(kWorkFiles); ++i)
        std::snprintf(g_work.files[i], PATH_MAX, "%s/%s", m_path.constData(), kWorkFiles[i]);
    // The paths are all written before a handler can see the folder armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_workArmed = 1;
    const int mark = ::openat(m_fd, kMark, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (mark < 0) {
        const int error = errno;
        removeArmedWork();
        g_workArmed = 0;
        ::close(m_fd);
        cannotMake(error, tempFolder);
    }
    ::close(mark);
}

RestoreWorkFolder::~RestoreWorkFolder()
{
    // Armed until all is removed: a signal meanwhile removes the same.
    removeArmedWork();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_workArmed = 0;
    ::close(m_fd);
}

QString RestoreWorkFolder::copyPath() const
{
    return QFile::decodeName(m_path) + QLatin1Char('/') + QLatin1String(kWorkFiles[0]);
}

void removeRestoreWorkOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removeWorkAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaddset(&action.sa_mask, sig);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace tas
