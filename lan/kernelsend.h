#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/types.h>

namespace Lan {

// sendfile() to a socket whose peer has gone: the kernel raises SIGPIPE,
// which ends the whole program unless it is caught. This sends with the
// signal held back for the calling thread and drops the one it caused, so a
// closed link is only an error (EPIPE) in errno. Otherwise as sendfile().
ssize_t sendFileToSocket(int socketFd, int fileFd, off_t *offset, size_t count);

}
#endif
