#pragma once

// Feeds an input from memory to an object that reads a socket: the object
// takes one end of a socket pair, the input is written to the other end in
// the caller's thread while the event loop turns. No network, no threads.

#include "fuzzcommon.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Fuzz {

class SocketFeed
{
public:
    // Turns of the event loop one input may take.
    static constexpr int kMaxTurns = 20000;

    SocketFeed()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            pair[0] = pair[1] = -1;
        else
            ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    }
    ~SocketFeed()
    {
        if (pair[1] >= 0)
            ::close(pair[1]);
    }
    SocketFeed(const SocketFeed &) = delete;
    SocketFeed &operator=(const SocketFeed &) = delete;

    bool isOpen() const { return pair[0] >= 0; }
    // The end the object under test adopts (and then closes).
    int objectEnd() const { return pair[0]; }

    // Writes the input and turns the event loop until `stop()` holds, or
    // until the input is all in, the object's end has nothing left to read,
    // nothing came back and `busy()` is false, for a few turns in a row.
    // What the object writes back is read and dropped.
    template <typename Busy, typename Stop> void run(const uint8_t *data, size_t size, Busy busy, Stop stop)
    {
        size_t sent = 0;
        int idle = 0;
        char sink[65536];
        for (int turn = 0; turn < kMaxTurns; ++turn) {
            if (sent < size) {
                const ssize_t n = ::send(pair[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0)
                    sent += size_t(n);
            }
            bool answered = false;
            while (::recv(pair[1], sink, sizeof sink, MSG_DONTWAIT) > 0)
                answered = true;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (stop())
                return;
            int waiting = 0;
            ::ioctl(pair[0], FIONREAD, &waiting);
            const bool quiet = sent == size && !answered && waiting == 0 && !busy();
            idle = quiet ? idle + 1 : 0;
            if (idle > 3)
                return;
        }
    }

private:
    int pair[2] = {-1, -1};
};

} // namespace Fuzz
