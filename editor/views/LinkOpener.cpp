/*
 * Turns web and mail targets into addresses and hands them to the desktop. percentEncoded escapes
 * the UTF-8 bytes of a value, mailtoLink joins the encoded address, subject and body into one
 * mailto address, and systemLinkOpener returns the one process-wide opener that forwards to
 * system::openAddress.
 */
#include "editor/views/LinkOpener.h"

#include "platform/system/Desktop.h"

#include <cstring>

namespace
{
// Walks the UTF-8 bytes, copying unreserved bytes and those in keep, and writes every other byte
// as %XX in upper-case hex. For example, "a b\r\n" becomes "a%20b%0D%0A", "é" becomes "%C3%A9" and
// "&" becomes "%26".
juce::String percentEncoded (const juce::String& value, const char* keep)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String out;
    for (const auto* p = value.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = static_cast<unsigned char> (*p);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
                                || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        // The test for bytes below 0x80 keeps strchr from matching a multi-byte UTF-8 byte against
        // keep.
        if (unreserved || (byte < 0x80 && std::strchr (keep, byte) != nullptr))
            out += static_cast<char> (byte);
        else
            out << '%' << hex[byte >> 4] << hex[byte & 0x0f];
    }
    return out;
}

class DesktopLinkOpener final : public LinkOpener
{
public:
    bool open (const juce::String& address) override { return vl::system::openAddress (address); }
};
} // namespace

LinkOpener& systemLinkOpener()
{
    // One static instance, created on first use, is returned to every caller.
    static DesktopLinkOpener opener;
    return opener;
}

juce::String mailtoLink (const juce::String& address, const juce::String& subject, const juce::String& body)
{
    // Only the address keeps its "@"; the subject and body escape everything but unreserved bytes.
    return "mailto:" + percentEncoded (address, "@") + "?subject=" + percentEncoded (subject, "") + "&body="
           + percentEncoded (body, "");
}
