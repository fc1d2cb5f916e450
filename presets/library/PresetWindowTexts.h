#pragma once

#include <vector>

/** Every fixed text the browser's save and delete windows draw (each passed through the
    framework's translation when drawn). The save window draws in the framework's default
    typeface, the delete window in the browser's bold typeface (the editor's font role 3);
    a test checks that both fonts have every glyph. */
namespace presetWindowText
{
//==============================================================================
// The save window.
inline constexpr const char* savingToFolder = "Saving to folder";
inline constexpr const char* presetName = "Preset name";
inline constexpr const char* folderHint = "To make a new folder, add a / between the folder and preset names. "
                                          "For example, entering Foo/Bar will create a preset named Bar in a folder named "
                                          "Foo";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* save = "Save";
inline constexpr const char* replace = "Replace";
inline constexpr const char* randomName = "Random Name";

// Why a typed name is not saved.
inline constexpr const char* nameEmpty = "Please type a name for the preset.";
inline constexpr const char* namePartEmpty = "Each folder and preset name needs at least one character.";
inline constexpr const char* nameStartsWithDot = "Names cannot start with a dot.";
inline constexpr const char* nameHasRefusedCharacter = "Names cannot contain < > : \" \\ | ? *, control characters or "
                                                       "invisible formatting marks.";
inline constexpr const char* nameSpecialOnWindows = "Names cannot be CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, "
                                                    "nor end in a dot.";
inline constexpr const char* nameOutsidePresets = "Presets can only be saved inside the presets folder.";
inline constexpr const char* nameTooDeep = "The library shows presets at most three folders deep: use fewer folders.";

// Before a preset is replaced, and when the save fails.
inline constexpr const char* replaceExisting = "A preset of this name exists here. Press Replace to overwrite it.";
inline constexpr const char* replaceFactory = "This is a factory preset. Press Replace to overwrite it.";
inline constexpr const char* saveFailed = "The preset could not be saved.";

//==============================================================================
// The delete window.
inline constexpr const char* deleteTheFolder = "Delete the folder";
inline constexpr const char* andAllItsContents = "and all its contents?";
inline constexpr const char* deleteThePreset = "Delete the preset";
inline constexpr const char* areYouSure = "Are you absolutely sure?";
inline constexpr const char* doIt = "Do it!"; // and `cancel`, the ids of its two buttons

inline constexpr const char* deleteProtected = "This folder cannot be deleted.";
inline constexpr const char* deleteOutsideLibrary = "Only presets and folders inside the presets folder can be deleted.";
inline constexpr const char* deleteFailed = "Not everything could be deleted.";

//==============================================================================
// The browser's strip (bold typeface), after an import, export or star that failed; the
// last is also shown in the editor's preset display after its own star failed.
inline constexpr const char* importFailed = "The import failed: nothing was added to the library.";
inline constexpr const char* importTooDeep = "The archive holds presets more than three folders deep, "
                                             "where the library would not show them: nothing was imported.";
inline constexpr const char* exportFailed = "The export failed: no file was written.";
inline constexpr const char* exportTooLarge = "The folder is too large to export: an archive holds at most 10,000 files.";
inline constexpr const char* favoriteFailed = "The favorite could not be saved.";
inline constexpr const char* importing = "Importing the archive...";
// In the first column while a large library is first read.
inline constexpr const char* readingLibrary = "Reading the presets...";

/** The texts of each window, for the glyph check. */
std::vector<const char*> saveWindowTexts();
std::vector<const char*> deleteWindowTexts();
std::vector<const char*> browserNoticeTexts();
} // namespace presetWindowText
