/*
 * Runs the factory-content download from the message thread. start() checks the address, the
 * checksum and the folder, then hands the fetch to a SecureDownloadTask, whose listener the timer
 * reads every tickMs. When the task ends without a failure, an InstallJob checks and unpacks the
 * package on its own thread, and followInstall watches it the same way. A failure goes through
 * fail(), which removes leftovers and keeps the reason shown for failureShownMs before onFinished.
 * A cancel or timeout goes through stopWith() and waits in the stopping stage until both threads
 * have ended.
 */
#include "presets/download/vl_PresetManagerDownload.h"

namespace
{
// Timer period in milliseconds for advance().
constexpr int tickMs = 10;

// The cancelled and none cases fall through to the shared "Download cancelled" text below the
// switch.
juce::String describe (vl::DownloadFailure failure, int statusCode)
{
    switch (failure)
    {
        case vl::DownloadFailure::addressRefused: return TRANS ("Failed: the address is not HTTPS");
        case vl::DownloadFailure::unreachable:    return TRANS ("Failed: the server cannot be reached");
        case vl::DownloadFailure::httpStatus:     return TRANS ("Failed: the server answered") + " "
                                                         + juce::String (statusCode);
        case vl::DownloadFailure::tooLarge:       return TRANS ("Failed: the package is too large");
        case vl::DownloadFailure::incomplete:     return TRANS ("Failed: the download was cut short");
        case vl::DownloadFailure::cannotWrite:    return TRANS ("Failed: the package cannot be saved");
        case vl::DownloadFailure::cancelled:
        case vl::DownloadFailure::none:           break;
    }

    return TRANS ("Download cancelled");
}

juce::String describe (vl::PackageFailure failure)
{
    switch (failure)
    {
        case vl::PackageFailure::checksumMismatch: return TRANS ("Failed: the package does not match its checksum");
        case vl::PackageFailure::cannotUnpack:     return TRANS ("Failed: the package cannot be unpacked");
        case vl::PackageFailure::noFactoryContent: return TRANS ("Failed: the package holds no factory presets");
        case vl::PackageFailure::cannotInstall:    return TRANS ("Failed: the presets cannot be installed");
        case vl::PackageFailure::cancelled:
        case vl::PackageFailure::none:             break;
    }

    return TRANS ("Download cancelled");
}
} // namespace

/** Checks and installs the downloaded package on a thread of its own. */
class vl_PresetManagerDownload::InstallJob : private juce::Thread
{
public:
    // The thread starts in the body, after the initialiser list has set every member that run()
    // reads.
    InstallJob (const juce::File& packageToInstall, const juce::String& sha256, const juce::File& folder,
                const vl::SafeZipOptions& limitsToKeep)
        : juce::Thread ("Factory content install"),
          package (packageToInstall),
          expectedSha256 (sha256),
          presetsFolder (folder),
          limits (limitsToKeep)
    {
        startThread();
    }

    // Waits with no time limit, so installFactoryPackage has to return after it sees the stop.
    ~InstallJob() override
    {
        requestStop();
        waitForThreadToExit (-1);
    }

    void requestStop() { signalThreadShouldExit(); }
    bool hasEnded() const { return ! isThreadRunning(); }
    vl::PackageFailure getOutcome() const noexcept { return outcome.load(); }

private:
    void run() override
    {
        // The lambda lets installFactoryPackage poll for the stop request while it works.
        outcome = vl::installFactoryPackage (package, expectedSha256, presetsFolder, limits,
                                             [this] { return threadShouldExit(); });
    }

    const juce::File package;
    const juce::String expectedSha256;
    const juce::File presetsFolder;
    const vl::SafeZipOptions limits;
    // Stays cancelled until run() stores the real result.
    std::atomic<vl::PackageFailure> outcome { vl::PackageFailure::cancelled };
};

vl_PresetManagerDownload::vl_PresetManagerDownload (vl_AudioProcessor& p, const juce::File& folder)
    : vl_PresetManagerDownload (p, folder, Options())
{
}

vl_PresetManagerDownload::vl_PresetManagerDownload (vl_AudioProcessor& p, const juce::File& folder, const Options& o)
    : processor (p), presetsFolder (folder), options (o)
{
}

vl_PresetManagerDownload::~vl_PresetManagerDownload()
{
    // The timer is stopped first so that advance() cannot run while the members are torn down.
    stopTimer();
    // Read before the resets, because leftovers are removed only for a run cut short here;
    // succeed() and fail() have already removed them for a run that ended.
    const auto wasRunning = isRunning();

    // Each stops and waits for its thread; the task goes before the listener it calls.
    task.reset();
    installJob.reset();
    listener.reset();

    if (wasRunning)
        removeLeftovers();
}

bool vl_PresetManagerDownload::isOffered (const vl_AudioProcessor& p)
{
    return p.factoryContentMissing && ! p.factoryContentUrl.isEmpty();
}

bool vl_PresetManagerDownload::isRunning() const noexcept
{
    // The stopping stage counts as running, so start() is refused until both threads have ended.
    return stage == Stage::contacting || stage == Stage::downloading || stage == Stage::unarchiving
        || stage == Stage::stopping;
}

juce::File vl_PresetManagerDownload::getPackageFile() const
{
    return presetsFolder.getChildFile ("fact.zip");
}

void vl_PresetManagerDownload::start()
{
    if (isRunning())
        return;

    // Each download gets a fresh listener whose flags start false, so nothing from a previous run
    // is read.
    listener = std::make_unique<vl_PresetManagerDownloadListener>();
    expectedSha256 = processor.factoryContentSha256;
    stopReason.clear();
    lastBytes = 0;
    lastActivity = juce::Time::getMillisecondCounterHiRes();
    finishedTold = false;
    shownText.clear();
    // Starting at -1 means the first report, with progress 0, always passes the repeat filter in
    // report().
    shownProgress = -1.0f;
    stage = Stage::contacting;
    report (TRANS ("CONTACTING SERVER"), 0.0f, false);
    // The timer starts before the checks, so a failure found here still gets its failureShownMs
    // display stepped by advance().
    startTimer (tickMs);

    if (! vl::isAllowedDownloadAddress (processor.factoryContentUrl, options.download.allowPlainHttp))
        return fail (describe (vl::DownloadFailure::addressRefused, 0));

    if (! vl::isSha256Text (expectedSha256))
        return fail (TRANS ("Failed: no checksum is known for the package"));

    if (presetsFolder.createDirectory().failed())
        return fail (describe (vl::DownloadFailure::cannotWrite, 0));

    task = std::make_unique<vl::SecureDownloadTask> (processor.factoryContentUrl, getPackageFile(), *listener,
                                                     options.download);
}

void vl_PresetManagerDownload::cancel()
{
    // Has no effect while stopping, failed, installed or idle.
    if (stage == Stage::contacting || stage == Stage::downloading || stage == Stage::unarchiving)
        stopWith (describe (vl::DownloadFailure::cancelled, 0));
}

void vl_PresetManagerDownload::advance()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    switch (stage)
    {
        case Stage::contacting:
        case Stage::downloading:  followDownload (now); break;
        case Stage::unarchiving:  followInstall(); break;
        case Stage::stopping:     finishStopping(); break;
        case Stage::failed:
            // After a failure, waits until failureShownMs has passed (5000 ms by default) and then
            // tells onFinished once; on the next tick finishedTold stops the timer.
            if (finishedTold)
                stopTimer();
            else if (now - failedAt >= options.failureShownMs)
                tellFinished (false);
            break;
        case Stage::idle:
        case Stage::installed:    stopTimer(); break;
    }
}

void vl_PresetManagerDownload::followDownload (double now)
{
    const auto bytes = listener->getBytesReceived();

    // The timeout counts from the last sign of life: a change in the byte count, or the first
    // progress while still contacting. For example, with timeoutMs 30000, a byte count that stays
    // the same for 30 s leads to stopWith().
    if (bytes != lastBytes || (stage == Stage::contacting && listener->hasStarted()))
    {
        lastBytes = bytes;
        lastActivity = now;
    }

    if (listener->hasStarted())
    {
        stage = Stage::downloading;
        report (TRANS ("Downloading"), listener->getProgress(), false);
    }

    // Both conditions are needed: the listener's finished flag comes before the task's thread has
    // fully ended, and the task's getters are valid only after hasEnded().
    if (listener->hasFinished() && task->hasEnded())
    {
        const auto failure = task->getFailure();
        const auto statusCode = task->statusCode();
        // The task is released before the install starts, so only one of the two pointers is set
        // outside the stopping stage.
        task.reset();

        if (failure == vl::DownloadFailure::none)
            startInstall();
        else
            fail (describe (failure, statusCode));
    }
    else if (now - lastActivity > options.download.timeoutMs)
    {
        stopWith (TRANS ("Failed: the server stopped answering"));
    }
}

void vl_PresetManagerDownload::startInstall()
{
    stage = Stage::unarchiving;
    // Progress 1 with the finished flag set makes the panel show "Unarchiving".
    report (TRANS ("Downloading"), 1.0f, true);
    installJob = std::make_unique<InstallJob> (getPackageFile(), expectedSha256, presetsFolder, options.unpacking);
}

void vl_PresetManagerDownload::followInstall()
{
    if (! installJob->hasEnded())
        return;

    const auto outcome = installJob->getOutcome();
    installJob.reset();

    if (outcome == vl::PackageFailure::none)
        succeed();
    else
        fail (describe (outcome));
}

void vl_PresetManagerDownload::stopWith (const juce::String& reason)
{
    stopReason = reason;
    stage = Stage::stopping;
    report (reason, 0.0f, false);

    // requestStop() does not wait; finishStopping() checks on later ticks whether the threads have
    // ended.
    if (task != nullptr)
        task->requestStop();

    if (installJob != nullptr)
        installJob->requestStop();
}

void vl_PresetManagerDownload::finishStopping()
{
    if ((task != nullptr && ! task->hasEnded()) || (installJob != nullptr && ! installJob->hasEnded()))
        return;

    // The installation may have finished its moves before it saw the stop.
    const auto installed = installJob != nullptr && installJob->getOutcome() == vl::PackageFailure::none;
    task.reset();
    installJob.reset();

    if (installed)
        succeed();
    else
        fail (stopReason);
}

void vl_PresetManagerDownload::succeed()
{
    removeLeftovers();
    // The "User" folder is ensured on success and on failure alike.
    presetsFolder.getChildFile ("User").createDirectory();
    // The flag is cleared before the rescan, so the rescan sees the factory content as present.
    processor.factoryContentMissing = false;
    processor.rescanPresetFolder();
    stage = Stage::installed;
    tellFinished (true);
}

void vl_PresetManagerDownload::fail (const juce::String& reason)
{
    removeLeftovers();
    presetsFolder.getChildFile ("User").createDirectory();
    stage = Stage::failed;
    failedAt = juce::Time::getMillisecondCounterHiRes();
    report (reason, 0.0f, false);

    // With a zero or negative display time, onFinished is called at once instead of from
    // advance().
    if (options.failureShownMs <= 0)
        tellFinished (false);
}

void vl_PresetManagerDownload::tellFinished (bool installed)
{
    stopTimer();
    finishedTold = true;

    if (onFinished)
        onFinished (installed);
}

void vl_PresetManagerDownload::removeLeftovers() const
{
    getPackageFile().deleteFile();
    vl::factoryStagingFolder (presetsFolder).deleteRecursively (false);
}

void vl_PresetManagerDownload::report (const juce::String& text, float progress, bool finished)
{
    // Repeated identical status is dropped, so onStatus fires only when the text, the progress or
    // the flag changes.
    if (text == shownText && progress == shownProgress && finished == shownFinished)
        return;

    shownText = text;
    shownProgress = progress;
    shownFinished = finished;

    if (onStatus)
        onStatus (text, progress, finished);
}
