#include "FolderLock.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "IoError.h"

namespace {

std::string span(std::chrono::milliseconds t)
{
    return t.count() % 1000 == 0 ? std::to_string(t.count() / 1000) + " s" : std::to_string(t.count()) + " ms";
}

} // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait)
    : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        throw IoError(folder, "lock", errnoText(errno));
    // Polled rather than blocking, so that the wait has an end: a holder that
    // was stopped (not ended) would otherwise keep this program from ending.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            throw IoError(folder, "lock", err == EWOULDBLOCK ? "another program held it for " + span(wait) : errnoText(err));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FolderLock::~FolderLock()
{
    ::close(m_fd); // releases the lock
}
