#include "platform/system/Desktop.h"

#include <windows.h>
#include <shellapi.h>

namespace vl::system
{
bool openAddress (const juce::String& address)
{
    if (address.isEmpty())
        return false;

    // The shell's handler for the address's scheme; above 32 is success.
    const auto result = ::ShellExecuteW (nullptr, L"open", address.toWideCharPointer(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR> (result) > 32;
}

juce::String userLocaleName()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] {};

    if (::GetUserDefaultLocaleName (name, LOCALE_NAME_MAX_LENGTH) == 0)
        return {};

    // "de-DE" in the POSIX form "de_DE".
    return juce::String (name).replaceCharacter ('-', '_');
}
} // namespace vl::system
