/*
 * Gathers the fixed texts each window draws into one list per window, for the glyph check.
 */
#include "presets/library/PresetWindowTexts.h"

namespace presetWindowText
{
std::vector<const char*> saveWindowTexts()
{
    // `cancel` is in this list and in the delete window's, because both windows draw it.
    return { savingToFolder, presetName, folderHint, cancel, save, replace, randomName,
             nameEmpty, namePartEmpty, nameStartsWithDot, nameHasRefusedCharacter, nameOutsidePresets, nameTooDeep,
             replaceExisting, replaceFactory, saveFailed };
}

std::vector<const char*> deleteWindowTexts()
{
    return { deleteTheFolder, andAllItsContents, deleteThePreset, areYouSure, doIt, cancel,
             deleteProtected, deleteOutsideLibrary, deleteFailed };
}

std::vector<const char*> browserNoticeTexts()
{
    // The strip's notices and the "reading" text of the first column.
    return { importFailed, importTooDeep, exportFailed, exportTooLarge, favoriteFailed, importing, readingLibrary };
}
} // namespace presetWindowText
