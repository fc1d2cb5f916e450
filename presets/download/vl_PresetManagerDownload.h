#pragma once

#include "core/processor/vl_AudioProcessor.h"
#include "presets/download/FactoryContentPackage.h"
#include "presets/download/SecureDownloadTask.h"
#include "presets/download/vl_PresetManagerDownloadListener.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** The preset browser's factory-content download (button 6): fetches the package at the
    processor's `factoryContentUrl` into "fact.zip" in the presets folder, checks it against
    `factoryContentSha256`, installs its factory presets (vl::installFactoryPackage), rescans
    the processor's program list and tells the browser.

    A state machine on the message thread, stepped every 10 ms by its own timer: the network
    and the unpacking run on threads of their own, so no step waits. Stages:
    contacting ("CONTACTING SERVER") -> downloading ("Downloading  42%") -> unarchiving
    ("Unarchiving") -> installed, which clears `factoryContentMissing`. Any failure, a cancel
    or the timeout ends in failed instead: the reason becomes the status text, "fact.zip" and
    the staging folder are removed, "Factory" is untouched and `factoryContentMissing` stays set
    so the button offers a retry. Destroying the object stops the download and leaves nothing
    behind: it waits for its threads, which hear the stop at the next piece of the package
    they read and at the next entry they unpack. */
class vl_PresetManagerDownload : private juce::Timer
{
public:
    enum class Stage
    {
        idle,
        contacting,
        downloading,
        unarchiving,
        stopping,    ///< cancelled or timed out: waiting for the threads to end
        installed,
        failed
    };

    struct Options
    {
        vl::DownloadLimits download;
        vl::SafeZipOptions unpacking = vl::factoryPackageLimits();

        /** How long a failure's reason stays on the panel before onFinished. */
        int failureShownMs = 5000;
    };

    vl_PresetManagerDownload (vl_AudioProcessor& processor, const juce::File& presetsFolder);
    vl_PresetManagerDownload (vl_AudioProcessor& processor, const juce::File& presetsFolder, const Options& options);
    ~vl_PresetManagerDownload() override;

    /** Whether the browser lays out and paints button 6: the processor reports its factory
        content missing and a download address is configured. */
    static bool isOffered (const vl_AudioProcessor& processor);

    /** The panel's status (text, share 0..1, finished flag), for its updateDownloadStatus;
        called when it changes. */
    std::function<void (const juce::String& text, float progress, bool finished)> onStatus;

    /** Called once per download when the panel has done its work: at once after the
        installation (true), or once a failure has been shown for failureShownMs (false).
        The browser removes the panel, rebuilds its library, lays itself out and repaints.
        Neither callback may destroy this object. */
    std::function<void (bool installed)> onFinished;

    /** Starts a download; does nothing while one runs. A failure showing its reason may be
        retried. */
    void start();

    /** Stops a running download; it ends as failed with "Download cancelled". */
    void cancel();

    /** One step of the state machine; the timer calls it every 10 ms. */
    void advance();

    Stage getStage() const noexcept { return stage; }
    bool isRunning() const noexcept;

    /** "fact.zip" in the presets folder: where the package lands until it is installed. */
    juce::File getPackageFile() const;

private:
    class InstallJob;

    void timerCallback() override { advance(); }

    void followDownload (double now);
    void followInstall();
    void finishStopping();
    void startInstall();
    void stopWith (const juce::String& reason);
    void succeed();
    void fail (const juce::String& reason);
    void tellFinished (bool installed);
    void removeLeftovers() const;
    void report (const juce::String& text, float progress, bool finished);

    vl_AudioProcessor& processor;
    const juce::File presetsFolder;
    const Options options;

    Stage stage = Stage::idle;
    juce::String expectedSha256;
    juce::String stopReason;
    juce::int64 lastBytes = 0;
    double lastActivity = 0.0;
    double failedAt = 0.0;
    bool finishedTold = false;

    juce::String shownText;
    float shownProgress = -1.0f;
    bool shownFinished = false;

    // The listener is declared first so that it outlives the task, which calls it.
    std::unique_ptr<vl_PresetManagerDownloadListener> listener;
    std::unique_ptr<vl::SecureDownloadTask> task;
    std::unique_ptr<InstallJob> installJob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerDownload)
};
