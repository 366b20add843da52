#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Makes a short clip with an alpha channel with GStreamer's own tools:
// 160x120 at 10 frames a second, the left half fully transparent and the
// right half opaque green (0, 192, 0), PNG frames in a QuickTime file.
// Returns the path, or an empty string with the reason in *why.
inline QString makeAlphaClip(const QString &folder, int frames, QString *why)
{
    const QString tool = QStandardPaths::findExecutable("gst-launch-1.0");
    if (tool.isEmpty()) {
        *why = "gst-launch-1.0 is not installed";
        return {};
    }
    const QString path = QDir(folder).filePath(QStringLiteral("alpha-%1.mov").arg(frames));
    if (QFileInfo(path).size() > 0)
        return path;
    const QString pipeline =
        QStringLiteral("videotestsrc num-buffers=%1 pattern=solid-color foreground-color=0xff00c000 "
                       "! video/x-raw,width=80,height=120,framerate=10/1 "
                       "! compositor background=transparent sink_0::xpos=80 "
                       "! video/x-raw,format=ARGB,width=160,height=120 "
                       "! videoconvert ! pngenc ! qtmux ! filesink location=%2")
            .arg(frames)
            .arg(path);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, QStringList{"-q", "-e"} + QProcess::splitCommand(pipeline));
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || QFileInfo(path).size() == 0) {
        *why = "could not make the clip: " + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    return path;
}
