#pragma once
// Makes SQLite's file layer fail for the copy of the database being written (its
// temporary ".part" file and the journal beside it) as a full disk or a read-only
// medium would, also for a test running as root: the system calls SQLite makes for
// those files fail with ENOSPC (every write) or EROFS (every opening for writing).
// SQLite then reports what it reports on such a disk. Other files are not touched.
// Undone when destroyed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

namespace tas::test {

class FailingCopyFiles
{
public:
    enum class Failure { DiskFull, ReadOnly };

    explicit FailingCopyFiles(Failure failure) : m_vfs(sqlite3_vfs_find(nullptr))
    {
        if (failure == Failure::ReadOnly) {
            s_open = m_vfs->xGetSystemCall(m_vfs, "open");
            m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&refusedOpen));
        } else {
            for (const char *name : {"write", "pwrite", "pwrite64"}) {
                if (sqlite3_syscall_ptr real = m_vfs->xGetSystemCall(m_vfs, name)) {
                    writes()[slot(name)] = real;
                    m_vfs->xSetSystemCall(m_vfs, name, fullWrite(name));
                }
            }
        }
    }
    ~FailingCopyFiles()
    {
        for (const char *name : {"open", "write", "pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, name, nullptr); // back to the real call
    }
    FailingCopyFiles(const FailingCopyFiles &) = delete;
    FailingCopyFiles &operator=(const FailingCopyFiles &) = delete;

private:
    static bool isCopy(const char *path) { return path && std::strstr(path, ".part"); }
    static bool isCopy(int fd)
    {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n < 0)
            return false;
        target[n] = 0;
        return isCopy(target);
    }
    static int refusedOpen(const char *path, int flags, int mode)
    {
        if (isCopy(path) && (flags & (O_WRONLY | O_RDWR))) {
            errno = EROFS;
            return -1;
        }
        return reinterpret_cast<int (*)(const char *, int, int)>(s_open)(path, flags, mode);
    }
    static int slot(const char *name) { return std::strcmp(name, "write") == 0 ? 0 : std::strcmp(name, "pwrite") == 0 ? 1 : 2; }
    static sqlite3_syscall_ptr *writes()
    {
        static sqlite3_syscall_ptr real[3] = {};
        return real;
    }
    static ssize_t fullPlainWrite(int fd, const void *data, size_t n)
    {
        if (isCopy(fd))
            return errno = ENOSPC, -1;
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(writes()[0])(fd, data, n);
    }
    static ssize_t fullPositionedWrite(int fd, const void *data, size_t n, off_t at)
    {
        if (isCopy(fd))
            return errno = ENOSPC, -1;
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(writes()[1])(fd, data, n, at);
    }
    static ssize_t fullPositionedWrite64(int fd, const void *data, size_t n, off_t at)
    {
        if (isCopy(fd))
            return errno = ENOSPC, -1;
        return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(writes()[2])(fd, data, n, at);
    }
    static sqlite3_syscall_ptr fullWrite(const char *name)
    {
        switch (slot(name)) {
        case 0: return reinterpret_cast<sqlite3_syscall_ptr>(&fullPlainWrite);
        case 1: return reinterpret_cast<sqlite3_syscall_ptr>(&fullPositionedWrite);
        default: return reinterpret_cast<sqlite3_syscall_ptr>(&fullPositionedWrite64);
        }
    }

    sqlite3_vfs *m_vfs;
    inline static sqlite3_syscall_ptr s_open = nullptr;
};

} // namespace tas::test
