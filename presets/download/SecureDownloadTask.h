#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vl
{
/** How a download may go: the limits of SecureDownloadTask. */
struct DownloadLimits
{
    /** Longest wait for a connection, and for data once connected. */
    int timeoutMs = 30000;

    /** Largest body accepted, announced or received. */
    juce::int64 maxBytes = juce::int64 (1) << 30;

    /** Redirect answers followed before giving up; each target is checked like the address. */
    int maxRedirects = 5;

    /** Plain "http" besides "https": for tests against a server on the loopback only. */
    bool allowPlainHttp = false;
};

/** Why a download ended without its file. */
enum class DownloadFailure
{
    none,
    addressRefused,   ///< not https (or http where allowed), or no host
    unreachable,      ///< no connection, or no answer before the timeout
    httpStatus,       ///< an answer other than 200 (see statusCode())
    tooLarge,         ///< more than DownloadLimits::maxBytes
    incomplete,       ///< the connection broke, or fewer bytes came than announced
    cannotWrite,      ///< the target file could not be written
    cancelled
};

/** True for an address a download may fetch: "https" with a host, or "http" when plain HTTP
    is allowed. */
bool isAllowedDownloadAddress (const juce::URL& address, bool allowPlainHttp);

/** Where a redirect answer's "Location" points from a given address: an absolute address as
    it stands, a path from the root on the same server; an empty URL for anything else. */
juce::URL redirectTarget (const juce::URL& from, const juce::String& location);

/** A download of one address into one file on a thread of its own, reporting to a
    juce::URL::DownloadTaskListener as JUCE's own download tasks do. Unlike
    juce::URL::downloadToFile, it connects on its thread rather than the caller's (nothing
    waits on the network on the message thread), gives up after a timeout, can be stopped
    while it connects, accepts only a 200 answer, follows redirects only to allowed addresses,
    and caps the size.

    The listener gets progress (bytes received, total length or -1) from the task's thread,
    then finished (success) once, last. The target exists after the end only when the
    download succeeded. The base's getters and getFailure() are valid once hasEnded(). The
    listener must outlive the task. */
class SecureDownloadTask : public juce::URL::DownloadTask,
                           private juce::Thread
{
public:
    /** Starts the download at once. */
    SecureDownloadTask (const juce::URL& address, const juce::File& target,
                        juce::URL::DownloadTaskListener& listener, const DownloadLimits& limits);

    /** Stops the download and waits for its thread. */
    ~SecureDownloadTask() override;

    /** Asks the download to stop, without waiting; it then ends as cancelled. */
    void requestStop();

    /** True once the thread has ended (after the listener's finished). */
    bool hasEnded() const;

    DownloadFailure getFailure() const noexcept { return failure.load(); }

private:
    void run() override;
    DownloadFailure fetch();
    DownloadFailure receive (juce::WebInputStream& stream);
    void useStream (juce::WebInputStream* stream);

    const juce::URL address;
    juce::URL::DownloadTaskListener& listener;
    const DownloadLimits limits;
    std::atomic<DownloadFailure> failure { DownloadFailure::none };

    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;   // with streamLock held

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecureDownloadTask)
};
} // namespace vl
