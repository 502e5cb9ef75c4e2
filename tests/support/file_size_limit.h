#pragma once

#include <csignal>
#include <sys/resource.h>

namespace merdiva::test {

// While alive, no file this process writes can grow past `bytes`: a write
// beyond fails ("File too large") the way one on a full disk does ("No space
// left on device"), on any machine and without privileges. SIGXFSZ is ignored
// meanwhile, so the write fails instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited { bytes, m_previous.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace merdiva::test
