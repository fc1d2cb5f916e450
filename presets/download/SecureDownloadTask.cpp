/*
 * Downloads one URL into a file on its own thread within DownloadLimits. fetch follows redirects
 * one hop at a time so that each address passes vl::isAllowedDownloadAddress, and receive writes
 * the body while enforcing the size limit. requestStop may be called from another thread:
 * streamLock guards currentStream so the live connection can be cancelled. run reports the outcome
 * once through the listener, from the download thread, after deleting any partial file.
 */
#include "presets/download/SecureDownloadTask.h"

namespace vl
{
bool isAllowedDownloadAddress (const juce::URL& address, bool allowPlainHttp)
{
    const auto scheme = address.getScheme().toLowerCase();
    const auto schemeAllowed = scheme == "https" || (allowPlainHttp && scheme == "http");
    return schemeAllowed && address.getDomain().isNotEmpty();
}

juce::URL redirectTarget (const juce::URL& from, const juce::String& location)
{
    const auto trimmed = location.trim();

    if (trimmed.startsWithIgnoreCase ("https://") || trimmed.startsWithIgnoreCase ("http://"))
        return juce::URL (trimmed);

    if (trimmed.startsWithChar ('/') && ! trimmed.startsWith ("//"))
        return juce::URL (from.getScheme() + "://" + from.getDomain()
                          + (from.getPort() > 0 ? ":" + juce::String (from.getPort()) : juce::String())
                          + trimmed);

    // Protocol-relative "//…" and relative paths give an empty URL, which has no scheme and is
    // refused as the next hop's address.
    return {};
}

SecureDownloadTask::SecureDownloadTask (const juce::URL& addressToFetch, const juce::File& target,
                                        juce::URL::DownloadTaskListener& listenerToTell, const DownloadLimits& limitsToKeep)
    : juce::Thread ("Factory content download"),
      address (addressToFetch),
      listener (listenerToTell),
      limits (limitsToKeep)
{
    // Set before startThread, because run may start reading it at once.
    targetLocation = target;
    startThread();
}

SecureDownloadTask::~SecureDownloadTask()
{
    requestStop();
    // Waits without limit. requestStop has cancelled the stream, so a blocked connect or read
    // returns.
    waitForThreadToExit (-1);
}

void SecureDownloadTask::requestStop()
{
    // The flag is set before the lock is taken, and useStream re-checks the flag under the same
    // lock. Whichever comes second cancels the stream, so a stop is never missed.
    signalThreadShouldExit();

    const juce::ScopedLock held (streamLock);

    if (currentStream != nullptr)
        currentStream->cancel();
}

bool SecureDownloadTask::hasEnded() const
{
    return ! isThreadRunning();
}

void SecureDownloadTask::useStream (juce::WebInputStream* stream)
{
    const juce::ScopedLock held (streamLock);
    currentStream = stream;

    // A stop asked for before the stream existed still reaches it.
    if (stream != nullptr && threadShouldExit())
        stream->cancel();
}

void SecureDownloadTask::run()
{
    auto outcome = fetch();

    // Any failure removes what was written, including a file cut off mid-download.
    if (outcome != DownloadFailure::none)
        targetLocation.deleteFile();

    // Once a stop was asked, every failure is reported as cancelled, even a write error it caused.
    if (outcome != DownloadFailure::none && threadShouldExit())
        outcome = DownloadFailure::cancelled;

    failure = outcome;
    error = outcome != DownloadFailure::none;
    finished = true;
    listener.finished (this, ! error);
}

DownloadFailure SecureDownloadTask::fetch()
{
    // Keeps the stream reachable by requestStop for exactly as long as it exists.
    struct StreamInUse
    {
        StreamInUse (SecureDownloadTask& t, juce::WebInputStream& stream) : task (t) { task.useStream (&stream); }
        ~StreamInUse() { task.useStream (nullptr); }
        SecureDownloadTask& task;
    };

    auto current = address;

    for (int redirects = 0;; ++redirects)
    {
        if (! isAllowedDownloadAddress (current, limits.allowPlainHttp))
            return DownloadFailure::addressRefused;

        juce::WebInputStream stream (current, false);
        // Redirects are never followed by the stream itself, so every hop passes the address check
        // above.
        stream.withConnectionTimeout (limits.timeoutMs).withNumRedirectsToFollow (0);
        const StreamInUse inUse (*this, stream);

        const auto connected = stream.connect (nullptr) && ! stream.isError();
        httpCode = stream.getStatusCode();

        if (threadShouldExit())
            return DownloadFailure::cancelled;

        // A status of zero or less means no answer came at all.
        if (httpCode <= 0)
            return DownloadFailure::unreachable;

        const auto location = stream.getResponseHeaders()["Location"];

        // Once redirects reaches maxRedirects, a further 3xx falls through and fails as
        // httpStatus. With maxRedirects = 5, the sixth redirect answer ends the download.
        if (httpCode >= 300 && httpCode < 400 && location.isNotEmpty() && redirects < limits.maxRedirects)
        {
            current = redirectTarget (current, location);
            continue;
        }

        if (httpCode != 200)
            return DownloadFailure::httpStatus;

        // An answer came, but the transfer broke before the body could be read.
        return connected ? receive (stream) : DownloadFailure::incomplete;
    }
}

DownloadFailure SecureDownloadTask::receive (juce::WebInputStream& stream)
{
    // A length of -1 means unknown. It passes this check, and the running total below enforces the
    // limit instead.
    contentLength = stream.getTotalLength();

    if (contentLength > limits.maxBytes)
        return DownloadFailure::tooLarge;

    // A link or anything else of that name goes first: the download never writes through it.
    if (! targetLocation.deleteFile() || targetLocation.exists())
        return DownloadFailure::cannotWrite;

    juce::FileOutputStream out (targetLocation);

    if (out.failedToOpen())
        return DownloadFailure::cannotWrite;

    constexpr int chunkSize = 32768;
    juce::HeapBlock<char> buffer (chunkSize);
    downloaded = 0;
    // An early report of zero bytes, before the first chunk arrives.
    listener.progress (this, downloaded, contentLength);

    while (! stream.isExhausted())
    {
        if (threadShouldExit())
            return DownloadFailure::cancelled;

        const auto got = stream.read (buffer, chunkSize);

        // A read of zero or less ends the loop. Whether the body was whole is judged after it.
        if (got <= 0)
            break;

        downloaded += got;

        if (downloaded > limits.maxBytes)
            return DownloadFailure::tooLarge;

        if (! out.write (buffer, (size_t) got))
            return DownloadFailure::cannotWrite;

        listener.progress (this, downloaded, contentLength);
    }

    if (threadShouldExit())
        return DownloadFailure::cancelled;

    // An unknown length skips the count comparison, leaving only the stream's error flag to catch
    // a truncated body.
    if (stream.isError() || (contentLength >= 0 && downloaded != contentLength))
        return DownloadFailure::incomplete;

    // The write counts as done only if the flush leaves the output stream's status ok.
    out.flush();
    return out.getStatus().wasOk() ? DownloadFailure::none : DownloadFailure::cannotWrite;
}
} // namespace vl
