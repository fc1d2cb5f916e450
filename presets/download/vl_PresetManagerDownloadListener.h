#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The share of a download done: bytes received over the total length, kept within 0..1;
    0 while the length is unknown (-1) or 0. */
float downloadShare (juce::int64 bytesReceived, juce::int64 totalLength) noexcept;

/** Hears the factory-content download's task on the task's thread and keeps what it hears
    for the message thread, which reads it on its timer. Everything here is atomic. */
class vl_PresetManagerDownloadListener : public juce::URL::DownloadTaskListener
{
public:
    void finished (juce::URL::DownloadTask* task, bool success) override;
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    /** The last reported share, 0..1 (downloadShare). */
    float getProgress() const noexcept { return share.load(); }

    /** Bytes received so far. */
    juce::int64 getBytesReceived() const noexcept { return bytes.load(); }

    /** True once the task has connected and reported its first progress. */
    bool hasStarted() const noexcept { return started.load(); }

    /** True once the task has reported its end; hasSucceeded() tells how it ended. */
    bool hasFinished() const noexcept { return done.load(); }
    bool hasSucceeded() const noexcept { return succeeded.load(); }

private:
    std::atomic<float> share { 0.0f };
    std::atomic<juce::int64> bytes { 0 };
    std::atomic<bool> started { false };
    std::atomic<bool> succeeded { false };
    std::atomic<bool> done { false };
};
