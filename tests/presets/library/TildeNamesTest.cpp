#include "core/presetfiles/PathSafety.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"
#include "presets/library/PresetDeletion.h"
#include "presets/library/PresetNames.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/ScopedEnvironment.h"

#include <functional>

namespace
{
using namespace ombrex::test;

/** A presets folder whose "User" holds a preset and a folder named with a leading "~", which
    the framework's own child-file functions take for home folders, inside a sandbox that
    also holds the home folder of the test (empty), the working directory (removed), a folder
    to export into and one to import from. */
struct TildeBench
{
    TildeBench()
    {
        for (const auto& folder : { home, workingDirectory, chosen, from })
            EXPECT_TRUE (folder.createDirectory().wasOk());

        writePreset (presets, "User/~Backup.vlpreset", "~Backup", 0.25);
        writePreset (presets, "User/~Old/In.vlpreset", "In", 0.75);
        EXPECT_TRUE (presets.getChildFile ("User/Other").createDirectory().wasOk());
        // Removed once entered: a file made relative to it cannot be created, for root as
        // for any other user (a read-only folder would stop only the others).
        EXPECT_TRUE (workingDirectory.setAsCurrentWorkingDirectory());
        EXPECT_TRUE (workingDirectory.deleteRecursively());
        bench.library.folderChanged();
    }

    ~TildeBench() { previousDirectory.setAsCurrentWorkingDirectory(); }

    /** Everything in the sandbox outside the presets folder and the two chosen folders: what
        lands in the home folder or the working directory among it. */
    juce::StringArray strayFiles() const
    {
        juce::StringArray stray;

        for (const auto& file : sandbox.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                        juce::File::FollowSymlinks::no))
            if (! (file == home || file == workingDirectory || file.isAChildOf (presets) || file.isAChildOf (chosen)
                   || file.isAChildOf (from) || file == presets || file == chosen || file == from))
                stray.add (file.getRelativePathFrom (sandbox));

        return stray;
    }

    juce::File file (const juce::String& relativePath) const { return vl::childFile (presets, relativePath); }

    const juce::File sandbox = freshFolder ("tilde");
    const juce::File presets = sandbox.getChildFile ("Presets");
    const juce::File home = sandbox.getChildFile ("home");
    const juce::File workingDirectory = sandbox.getChildFile ("cwd");
    const juce::File chosen = sandbox.getChildFile ("chosen");
    const juce::File from = sandbox.getChildFile ("from");
    const juce::File previousDirectory = juce::File::getCurrentWorkingDirectory();
    ScopedEnvironmentVariable homeVariable { "HOME", home.getFullPathName().toRawUTF8() };
    LibraryBench bench { presets };
};

// A preset and a folder named with a leading "~" list, load, star, move, save, import, export
// and delete like any other name: each operation reports what it did and writes nothing
// outside the presets folder and the folder chosen for an export, least of all into the
// working directory or the home folder.
TEST (TildeNames, EveryOperationStaysInsideThePresetsFolder)
{
    struct Target { const char* path; const char* preset; double value; };
    const Target targets[] = {
        { "User/~Backup.vlpreset", "User/~Backup.vlpreset", 0.25 },
        { "User/~Old",             "User/~Old/In.vlpreset", 0.75 },
    };

    using Run = std::function<void (TildeBench&, const Target&)>;
    struct Operation { const char* name; Run run; };

    const Operation operations[] = {
        { "list", [] (TildeBench& t, const Target& target)
          {
              const auto preset = t.file (target.preset);
              EXPECT_TRUE (relativePaths (t.bench.library).contains (target.preset));
              EXPECT_EQ (t.bench.processor.findProgram (preset), t.bench.library.presetFiles.indexOf (preset));
              EXPECT_EQ (vl::countPresetFiles (t.presets), 2);
          } },
        { "load", [] (TildeBench& t, const Target& target)
          {
              EXPECT_TRUE (t.bench.operations->applyPresetFile (t.file (target.preset)));
              EXPECT_EQ (t.bench.processor.value, target.value);
          } },
        { "star", [] (TildeBench& t, const Target& target)
          {
              auto& favorites = t.bench.library.favorites;
              ASSERT_TRUE (favorites.toggleFavorite (t.file (target.preset)));
              t.bench.library.rebuildLibrary();
              EXPECT_TRUE (favorites.isFavorite (t.file (target.preset)));
              EXPECT_EQ (vl::PresetFavorites::readFavoritesFile (favorites.favoritesFile).value_or (juce::StringArray()),
                         juce::StringArray (target.preset));
              EXPECT_EQ (t.bench.library.buildFavoritesNode().getChild (0)["path"].toString(),
                         t.file (target.preset).getFullPathName());
          } },
        { "move", [] (TildeBench& t, const Target& target)
          {
              const auto source = t.file (target.path);
              const auto moved = t.file ("User/Other/" + source.getFileName());
              ASSERT_TRUE (t.bench.operations->movePresetToFolder (source, t.file ("User/Other")));
              EXPECT_TRUE (moved.exists());
              EXPECT_FALSE (source.exists());
              EXPECT_TRUE (relativePaths (t.bench.library)
                               .contains (juce::String (target.preset).replace ("User/", "User/Other/")));
              ASSERT_TRUE (t.bench.operations->movePresetToFolder (moved, t.file ("User")));
              EXPECT_TRUE (source.exists());
          } },
        { "save", [] (TildeBench& t, const Target& target)
          {
              // The name a loaded "~Backup" offers and a new "~Fresh" beside it, and a new
              // preset in "~Old".
              const auto isFolder = t.file (target.path).isDirectory();
              const auto typedNames = isFolder ? juce::StringArray ("~Old/~Saved") : juce::StringArray ("~Backup", "~Fresh");

              for (const auto& typed : typedNames)
              {
                  const auto expected = "User/" + typed + ".vlpreset";
                  const auto file = vl::presetFileForTypedName (t.presets, t.file ("User"), typed).file;
                  ASSERT_EQ (file, t.file (expected));
                  ASSERT_TRUE (t.bench.operations->savePresetToFile (file));
                  EXPECT_EQ (vl::parseXmlFile (file)->getStringAttribute ("PresetName"), file.getFileNameWithoutExtension());
                  EXPECT_TRUE (relativePaths (t.bench.library).contains (expected));
              }
          } },
        { "import", [] (TildeBench& t, const Target& target)
          {
              // A file named like the target, imported beside it, gets a free name there.
              const auto source = t.file (target.path);
              const auto isFolder = source.isDirectory();
              const auto chosen = vl::childFile (t.from, isFolder ? "~Old.zip" : "~Backup.vlpreset");
              const auto document = presetText ("PresetName=\"~In\"");

              // Written with our own writer: the framework's would not get past the "~".
              if (isFolder)
              {
                  const auto zip = makeZip ({ { "~In.vlpreset", document } });
                  ASSERT_TRUE (vl::replaceFileAtomically (chosen, [&zip] (juce::OutputStream& out)
                                                          { return out.write (zip.getData(), zip.getSize()); }).wasOk());
              }
              else
              {
                  ASSERT_TRUE (vl::replaceFileWithText (chosen, document).wasOk());
              }

              const auto result = t.bench.operations->importFile (chosen, t.file ("User"));
              ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
              EXPECT_TRUE (t.file (isFolder ? "User/~Old(2)/~In.vlpreset" : "User/~Backup(2).vlpreset").existsAsFile());
          } },
        { "export", [] (TildeBench& t, const Target& target)
          {
              const auto source = t.file (target.path);
              const auto isFolder = source.isDirectory();

              for (int i = 0; i < 2; ++i)
              {
                  t.bench.chooser->answer = t.chosen;
                  auto result = juce::Result::fail ("never finished");
                  t.bench.operations->exportSelection (source.getFullPathName(),
                                                       [&result] (const juce::Result& r) { result = r; });
                  ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
              }

              EXPECT_EQ (relativeFilesBelow (t.chosen), isFolder ? juce::StringArray ({ "~Old(2).zip", "~Old.zip" })
                                                                 : juce::StringArray ({ "~Backup(2).vlpreset",
                                                                                        "~Backup.vlpreset" }));
          } },
        { "delete", [] (TildeBench& t, const Target& target)
          {
              vl::PresetFileSystem fileSystem;
              const auto source = t.file (target.path);
              EXPECT_EQ (vl::deleteFromLibrary (t.bench.library, source, {}, fileSystem).outcome,
                         vl::PresetDeletion::Outcome::deleted);
              EXPECT_FALSE (source.exists());
              EXPECT_FALSE (relativePaths (t.bench.library).contains (target.preset));
          } },
    };

    for (const auto& target : targets)
    {
        for (const auto& operation : operations)
        {
            SCOPED_TRACE (juce::String (operation.name) + " " + target.path);
            TildeBench t;
            operation.run (t, target);
            EXPECT_EQ (t.strayFiles().joinIntoString (", "), juce::String());
        }
    }
}
} // namespace
