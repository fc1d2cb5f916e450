#pragma once

#include <juce_core/juce_core.h>

/** Hands a web or mail address to the desktop's default handler. The About page opens its
    links through one; tests give it a fake that records the address. */
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;

    /** False when the address could not be handed over. */
    virtual bool open (const juce::String& address) = 0;
};

/** The desktop's opener (system::openAddress: `xdg-open`, detached from the host, or the
    shell's "open" on Windows). */
LinkOpener& systemLinkOpener();

/** A "mailto:" address (RFC 6068) with a subject and a body. Every value is percent-encoded
    as UTF-8 (all but letters, digits and "-._~", and the "@" of the address), so nothing in
    it, such as a line break or an "&" in a CPU name, can end or add a field. */
juce::String mailtoLink (const juce::String& address, const juce::String& subject, const juce::String& body);
