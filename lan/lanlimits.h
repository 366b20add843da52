#pragma once

#include <QDataStream>
#include <QtGlobal>

// Limits and constants of the player-to-player link.
namespace Lan {

// Payloads are written with a fixed data-stream version so that the bytes on
// the wire never change with the Qt version (QString and qint64 encode the
// same way in every version since Qt 4).
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

constexpr int kChunkSize = 10240;   // bytes of a file read per chunk
constexpr int kChunksPerWrite = 64; // chunks handed to the socket in one write
constexpr int kRetryMs = 10;        // a frame still arriving is looked at again after this
constexpr int kConnectTimeoutMs = 30000;

// The largest real payload is "SFILE": 4 + 2 x path length + 8 bytes; 64 KiB
// holds any path a file system accepts.
constexpr qint64 kMaxPayloadLength = 64 * 1024;
// Larger announced files are refused (project files are far smaller), and
// so is any file that the staging folder's file system has no room for.
constexpr qint64 kMaxFileSize = qint64(64) << 30;

// Received bytes a link holds before it has parsed them (its own buffer and
// the socket's each): past that the peer waits, through TCP's flow control.
constexpr qint64 kMaxBufferedBytes = 1024 * 1024;

// Bytes of a file handed to the kernel directly in one turn of the event
// loop, so that frames from the peer are still read in between.
constexpr qint64 kDirectBytesPerTurn = 8 * 1024 * 1024;

// The socket may hold this many unsent bytes before the next chunk is read.
constexpr qint64 kSendWatermark = 512 * 1024;

// A file on a link moves at least this fast over every window of
// kRateWindowMs: a blocking transfer whose link falls below it fails, and a
// file arriving from a peer that falls below it ends the link. A peer holds
// the player no longer than the bytes it really sends need, plus a window.
constexpr qint64 kTransferMinBytesPerSecond = 256 * 1024;
constexpr int kRateWindowMs = 5000;
// ...and a blocking transfer has not completed within the time its size
// takes at that rate, never less than the floor, however busy the link is
// with other files.
constexpr int kTransferTotalFloorMs = 60000;

// A link whose peer has not named itself this long after the socket is up
// is closed (both directions).
constexpr int kNameTimeoutMs = 5000;

constexpr quint16 kDiscoveryPort = 45000;
constexpr int kBroadcastIntervalMs = 2000;
// Links a player keeps at once; further announcers and sockets are refused.
constexpr int kMaxLinks = 32;
// ...and of those, at most this many with any one peer address.
constexpr int kMaxLinksPerAddress = 4;

} // namespace Lan
