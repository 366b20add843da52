/*
 * Wraps one sendfile() in a per-thread SIGPIPE block and hands back its result and errno.
 */
#include "lan/kernelsend.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/sendfile.h>

namespace Lan {

ssize_t sendFileToSocket(int socketFd, int fileFd, off_t *offset, size_t count)
{
    sigset_t pipeOnly, before;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    // A SIGPIPE already pending was not caused here and must stay pending.
    const bool wasPending = [&] {
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }();
    const ssize_t n = ::sendfile(socketFd, fileFd, offset, count);
    // The calls below can overwrite errno, which the caller reads after a failure.
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        // The signal is directed at this thread: take it back before the
        // old mask would deliver it.
        const timespec now{0, 0};
        // The zero timeout polls without waiting; only an interrupted call is repeated.
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return n;
}

}
#endif
