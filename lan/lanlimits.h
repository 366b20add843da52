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
// Larger announced files are refused (project files are far smaller).
constexpr qint64 kMaxFileSize = qint64(64) << 30;

// Received bytes a link holds before it has parsed them (its own buffer and
// the socket's each): past that the peer waits, through TCP's flow control.
constexpr qint64 kMaxBufferedBytes = 1024 * 1024;

// Bytes of a file handed to the kernel directly in one turn of the event
// loop, so that frames from the peer are still read in between.
constexpr qint64 kDirectBytesPerTurn = 8 * 1024 * 1024;

// The socket may hold this many unsent bytes before the next chunk is read.
constexpr qint64 kSendWatermark = 512 * 1024;

// A blocking transfer fails when its link has shown no progress for this long.
constexpr int kTransferWaitBoundMs = 30000;
// ...and when it has not completed within its total bound: the time its size
// takes at the slowest rate a local network is allowed, never less than the
// floor (a peer that trickles a byte now and then ends there too).
constexpr int kTransferTotalFloorMs = 60000;
constexpr qint64 kTransferMinBytesPerSecond = 256 * 1024;

constexpr quint16 kDiscoveryPort = 45000;
constexpr int kBroadcastIntervalMs = 2000;
// Links a player keeps at once; further announcers and sockets are refused.
constexpr int kMaxLinks = 32;

} // namespace Lan
