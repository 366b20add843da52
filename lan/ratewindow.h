#pragma once

#include <QtGlobal>
#include <deque>

namespace Lan {

// Judges whether a stream keeps a minimum rate over every window of a given
// length, from samples of its running byte count. One slow stretch is
// enough to fall short: a peer cannot bank time with an early burst.
class RateWindow
{
public:
    // Samples are taken at least this often per window.
    static constexpr int kSamplesPerWindow = 5;

    void start(qint64 nowMs, qint64 bytes, int windowMs, qint64 minBytesPerSecond)
    {
        window = qMax(1, windowMs);
        required = qMax<qint64>(1, minBytesPerSecond * window / 1000);
        samples.clear();
        samples.push_back({nowMs, bytes});
    }

    int sampleIntervalMs() const { return qMax(1, window / kSamplesPerWindow); }
    int windowMs() const { return window; }
    qint64 requiredBytes() const { return required; }

    // Records a sample; true when the last whole window moved fewer bytes
    // than the rate asks for.
    bool fallsShort(qint64 nowMs, qint64 bytes)
    {
        samples.push_back({nowMs, bytes});
        // Keep the newest sample that is at least one window old as the base.
        while (samples.size() > 1 && samples[1].at <= nowMs - window)
            samples.pop_front();
        const Sample &base = samples.front();
        if (nowMs - base.at < window)
            return false;
        return bytes - base.bytes < required;
    }

private:
    struct Sample
    {
        qint64 at;
        qint64 bytes;
    };
    std::deque<Sample> samples;
    int window = 1;
    qint64 required = 1;
};

} // namespace Lan
