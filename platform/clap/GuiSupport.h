#pragma once

namespace vl::clap
{
/** The process-wide count of JUCE's GUI support, with the semantics of
    juce::ScopedJuceInitialiser_GUI: the first count creates the message manager on the
    calling thread, giving back the last count deletes the objects registered for deletion at
    shutdown and then the message manager. The plug-in factory holds one count while it
    creates an instance, and each live instance holds one. Any thread: the factory creates
    instances on whichever thread the host calls it, and the host destroys them on its main
    thread. */
namespace GuiSupport
{
    void acquire();
    void release();
    int count();
} // namespace GuiSupport

/** Holds one GUI-support count for its lifetime. */
class ScopedGuiSupport
{
public:
    ScopedGuiSupport() { GuiSupport::acquire(); }
    ~ScopedGuiSupport() { GuiSupport::release(); }

    ScopedGuiSupport (const ScopedGuiSupport&) = delete;
    ScopedGuiSupport& operator= (const ScopedGuiSupport&) = delete;
};
} // namespace vl::clap
