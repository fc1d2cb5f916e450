/*
 * Stores what the download task reports from its own thread in atomics, which the message thread
 * then reads on its timer.
 */
#include "presets/download/vl_PresetManagerDownloadListener.h"

float downloadShare (juce::int64 bytesReceived, juce::int64 totalLength) noexcept
{
    // An unknown length of -1, or a length of 0, gives a share of 0 instead of a division.
    if (totalLength <= 0)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (float) bytesReceived / (float) totalLength);
}

void vl_PresetManagerDownloadListener::finished (juce::URL::DownloadTask*, bool success)
{
    succeeded = success;
    done = true;
}

void vl_PresetManagerDownloadListener::progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded,
                                                 juce::int64 totalLength)
{
    bytes = bytesDownloaded;
    share = downloadShare (bytesDownloaded, totalLength);
    // Set last, after the bytes and the share have been stored.
    started = true;
}
