// What a large preset library costs the host's main thread: copies of one factory preset in
// the "User" folder (0, 1,000, 10,000, 50,000 and 200,000 of them, beside the 101 factory presets),
// each figure the median wall-clock time of a few calls on the message thread, with the cache
// file already written (the steady state):
// - listing: the folder's names alone (readdir, nothing else), the floor for everything below;
// - creation: the processor's construction (its folder scan and program list);
// - editor: the editor's construction and its first painted frame (its hidden browser builds
//   the library, a large one in the background: how long until it is in), with the cache file
//   written and with it removed (cold: presets copied in by another program); closed: the
//   editor deleted while a rebuild runs;
// - show: the browser shown on a preset of the big folder (its columns opened down to it);
// - folder: the big folder opened in the first column; chosen: a preset of it chosen;
// - star, save, move, delete, import: each operation that rebuilds the library, as the
//   browser's row star, save window, drag, delete window and import run it, shown again: the
//   longest the message thread is held (the call, or a message while the rebuild runs in the
//   background), and how long until the rebuilt library is shown;
// - model: what the library model (tree, flat list, cache map) holds on the heap.
// Run it under xvfb-run when no X display is at hand: the editor is made as a window's would be.
//     bench_plugin_large_library [preset counts...]
#include "bench/ScratchDataFolder.h"
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/presetfiles/PresetsFolder.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "presets/browser/vl_PresetManager.h"
#include "presets/library/PresetDeletion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <malloc.h>
#include <thread>
#include <vector>

namespace juce
{
// The framework's own step of its message loop (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const juce::String bigFolder = "User";

double secondsOf (const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Median of `runs` timed calls, each after its untimed `prepare`. */
double medianSeconds (int runs, const std::function<void()>& call, const std::function<void()>& prepare = {})
{
    std::vector<double> times;

    for (int i = 0; i < runs; ++i)
    {
        if (prepare)
            prepare();

        times.push_back (secondsOf (call));
    }

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

/** What an operation costs: the longest hold of the message thread, and the time until what
    it changed is shown. */
struct Operation
{
    double held = 0, shown = 0;
};

/** One operation: the call, then the message loop turned (each message timed) while `busy`. */
Operation untilRebuilt (const std::function<void()>& call, const std::function<bool()>& busy)
{
    const auto start = std::chrono::steady_clock::now();
    auto longest = secondsOf (call);

    while (busy())
    {
        bool dispatched = false;
        longest = std::max (longest, secondsOf ([&] { dispatched = juce::dispatchNextMessageOnSystemQueue (true); }));

        if (! dispatched)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return { longest, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() };
}

/** The median hold and the median time until shown. */
Operation median (std::vector<Operation> operations)
{
    std::vector<double> held, shown;

    for (const auto& operation : operations)
    {
        held.push_back (operation.held);
        shown.push_back (operation.shown);
    }

    std::sort (held.begin(), held.end());
    std::sort (shown.begin(), shown.end());
    return { held[held.size() / 2], shown[shown.size() / 2] };
}

/** Medians of `runs` operations, each until the library's rebuild is in. */
Operation medianOperation (int runs, const vl::PresetLibrary& library, const std::function<void()>& call)
{
    std::vector<Operation> operations;

    for (int i = 0; i < runs; ++i)
        operations.push_back (untilRebuilt (call, [&library] { return library.isRebuilding(); }));

    return median (std::move (operations));
}

int countNames (const char* path)
{
    int count = 0;

    if (auto* dir = opendir (path))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
                continue;

            ++count;

            if (entry->d_type == DT_DIR)
                count += countNames ((juce::String (path) + "/" + juce::String (entry->d_name)).toRawUTF8());
        }

        closedir (dir);
    }

    return count;
}

size_t heapInUse() { return mallinfo2().uordblks; }

/** A fresh data folder with the factory presets and `count` copies of one of them in "User". */
juce::File makeLibrary (const juce::File& data, int count)
{
    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    const auto presets = presetsRootFolder();
    presets.createDirectory();
    installFactoryPresets (presets);
    const auto text = presets.getChildFile ("Factory/BASS").findChildFiles (juce::File::findFiles, false,
                                                                            "*.vlpreset")[0].loadFileAsString();

    for (int i = 0; i < count; ++i)
        presets.getChildFile (bigFolder + "/Copy " + juce::String (i).paddedLeft ('0', 5)
                              + ".vlpreset").replaceWithText (text);

    presets.getChildFile (bigFolder + "/Sub").createDirectory();
    return presets;
}

/** An archive of `count` entries "Pack/Bass/<i>.vlpreset" holding `text`, written to `file`. */
juce::File writeArchive (const juce::File& file, int count, const juce::String& text)
{
    juce::ZipFile::Builder builder;

    for (int i = 0; i < count; ++i)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9,
                          "Pack/Bass/" + juce::String (i) + ".vlpreset", juce::Time::getCurrentTime());

    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
    return file;
}

struct Figures
{
    double listing = 0, creation = 0, show = 0, folder = 0, chosen = 0, closed = 0, closedReading = 0;
    Operation editor, editorCold, star, save, move, remove, import, zipImport, folderDelete, folderExport, fatImport;
    double modelMB = 0;
};

int rowNamed (const juce::ValueTree& node, const juce::String& name)
{
    for (int i = 0; i < node.getNumChildren(); ++i)
        if (node.getChild (i)[vl::libraryNodeProperty::name].toString() == name)
            return i;

    return -1;
}

Figures measure (int count)
{
    Figures f;
    const auto data = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ombrex-large-library", {});
    const auto presets = makeLibrary (data, count);
    const auto runs = count >= 50000 ? 3 : 5;

    f.listing = medianSeconds (runs, [&] { countNames (presets.getFullPathName().toRawUTF8()); });

    // The first processor writes the globals file, its first browser the cache file.
    {
        OmbrexAudioProcessor first;
        std::unique_ptr<juce::AudioProcessorEditor> editor (first.createEditorIfNeeded());
        first.editorBeingDeleted (editor.get());
    }

    {
        std::unique_ptr<OmbrexAudioProcessor> processor;
        f.creation = medianSeconds (runs, [&] { processor = std::make_unique<OmbrexAudioProcessor>(); },
                                    [&] { processor.reset(); });
    }

    OmbrexAudioProcessor processor;
    {
        // With the cache file trusted, as the editor's library finds it.
        const auto before = heapInUse();
        {
            vl::PresetLibrary model (processor, presets);
            model.rebuildLibrary();
            f.modelMB = (double) (heapInUse() - before) / (1024.0 * 1024.0);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto browserOf = [&editor]
    {
        vl_PresetManager* browser = nullptr;

        for (auto* child : editor->getChildren())
            if (auto* found = dynamic_cast<vl_PresetManager*> (child))
                browser = found;

        return browser;
    };

    // The open: the editor made and its first frame painted, then the loop turned until its
    // library is in (a large one is read in the background).
    const auto opening = [&] (bool cold)
    {
        std::vector<Operation> opens;

        for (int i = 0; i < runs; ++i)
        {
            if (editor != nullptr)
                processor.editorBeingDeleted (editor.get());

            editor.reset();

            if (cold)
                presets.getChildFile ("preset_info.xml").deleteFile();

            opens.push_back (untilRebuilt ([&]
            {
                editor.reset (processor.createEditorIfNeeded());
                const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
                juce::ignoreUnused (frame.getPixelAt (1, 1));
            }, [&] { return browserOf()->getLibrary().isRebuilding(); }));
        }

        return median (opens);
    };

    f.editor = opening (false);
    f.editorCold = opening (true);   // the presets copied in by another program: no cache file

    // Closed at once after a cold open, while its library is still read.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    presets.getChildFile ("preset_info.xml").deleteFile();
    editor.reset (processor.createEditorIfNeeded());
    f.closedReading = secondsOf ([&]
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    });
    opening (false);

    vl_PresetManager* browser = browserOf();
    auto& library = browser->getLibrary();
    const auto current = presets.getChildFile (bigFolder
                                               + (count > 0 ? "/Copy " + juce::String (count / 2).paddedLeft ('0', 5)
                                                                  + ".vlpreset"
                                                            : juce::String ("/Default.vlpreset")));

    f.show = medianSeconds (runs, [&]
    {
        browser->setAlpha (0.0f);
        browser->setVisible (true);
        browser->showBrowser (true);
    }, [&]
    {
        browser->hideBrowserAtOnce();
        browser->showRebuiltLibrary();
        processor.currentPresetName = current.getFileNameWithoutExtension();
        processor.currentProgram = library.presetFiles.indexOf (current);
    });

    f.folder = medianSeconds (runs, [&] { browser->getColumn (0)->selectRow (rowNamed (library.libraryRoot, bigFolder)); },
                              [&] { browser->showRebuiltLibrary(); });

    auto row = 0;
    f.chosen = medianSeconds (runs, [&] { browser->getColumn (1)->selectRow (row); },
                              [&] { row = (row + 7) % std::max (1, browser->getColumn (1)->getNumRows()); });

    const juce::StringArray browsePath { bigFolder };
    vl::PresetFileSystem fileSystem;
    const auto starred = presets.getChildFile (bigFolder + "/Default.vlpreset");

    f.star = medianOperation (runs, library, [&]
    {
        // What a row's star does, once the asynchronous call arrives.
        browser->toggleFavorite (starred);
        browser->rebuildLibrary (browsePath);
    });

    auto saved = 0;
    std::vector<juce::File> savedFiles;

    f.save = medianOperation (runs, library, [&]
    {
        const auto target = presets.getChildFile (bigFolder + "/Saved " + juce::String (saved++) + ".vlpreset");
        savedFiles.push_back (target);

        if (browser->savePresetToFile (target))
            library.whenRebuilt ([&] { browser->showRebuiltLibrary (browsePath); });
    });

    const auto sub = presets.getChildFile (bigFolder + "/Sub");
    auto moved = 0;

    f.move = medianOperation (runs, library, [&]
    {
        const auto& source = savedFiles[(size_t) (moved++ % (int) savedFiles.size())];
        browser->movePresetToFolder (source, sub);
    });

    auto deleted = 0;

    f.remove = medianOperation (runs, library, [&]
    {
        const auto target = sub.getChildFile (savedFiles[(size_t) deleted++].getFileName());
        const auto shownPath = browser->getBrowsePath();
        vl::deleteFromLibrary (library, target, shownPath, fileSystem);
        library.whenRebuilt ([&, shownPath]
                             { browser->showRebuiltLibrary (vl::survivingBrowsePath (library.libraryRoot, shownPath)); });
    });

    const auto imported = data.getChildFile ("Imported.vlpreset");
    current.copyFileTo (imported);
    vl::PresetFileOperations operations (library);

    f.import = medianOperation (runs, library, [&]
    {
        operations.importFile (imported, presets.getChildFile (bigFolder));
        library.whenRebuilt ([&] { browser->showRebuiltLibrary (browsePath); });
    });

    // An archive of 10,000 presets imported through the import button, then that folder
    // deleted through the delete window's call; the big folder exported (refused past 10,000
    // files); an archive of 240 MB of zeros in files named as presets imported.
    struct Answer : vl::PresetFileChooser
    {
        void chooseFileToImport (const juce::File&, Chosen chosen) override { chosen (answer); }
        void chooseExportFolder (const juce::File&, const juce::String&, Chosen chosen) override { chosen (answer); }
        juce::File answer;
    };

    auto answering = std::make_unique<Answer>();
    auto& answer = *answering;
    vl::PresetFileOperations importer (library, std::move (answering));
    const auto importing = [&] (const juce::File& archive)
    {
        answer.answer = archive;
        bool finished = false;
        return untilRebuilt ([&]
        {
            importer.importPreset (presets.getChildFile (bigFolder).getFullPathName(), [&] (const juce::Result&)
            {
                finished = true;
                library.whenRebuilt ([&] { browser->showRebuiltLibrary (browsePath); });
            });
        }, [&] { return ! finished || library.isRebuilding(); });
    };

    f.zipImport = importing (writeArchive (data.getChildFile ("Pack.zip"), 10000, current.loadFileAsString()));
    f.folderDelete = untilRebuilt ([&]
    {
        vl::deleteFromLibrary (library, presets.getChildFile (bigFolder + "/Pack"), browsePath, fileSystem);
        library.whenRebuilt ([&] { browser->showRebuiltLibrary (browsePath); });
    }, [&] { return library.isRebuilding(); });
    answer.answer = data;
    f.folderExport = untilRebuilt ([&] { importer.exportFile (presets.getChildFile (bigFolder), data); },
                                   [] { return false; });
    const auto zeros = juce::String::repeatedString ("0", 16 * 1024 * 1024 - 1);
    f.fatImport = importing (writeArchive (data.getChildFile ("Fat.zip"), 15, zeros));

    // Closed while the rebuild after a star runs.
    browser->toggleFavorite (starred);
    browser->rebuildLibrary (browsePath);
    f.closed = secondsOf ([&]
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    });

    data.deleteRecursively();
    return f;
}

void printRow (const char* what, const std::vector<double>& values, const char* unit)
{
    std::printf ("%-34s", what);

    for (const auto value : values)
        std::printf ("%12.1f", value);

    std::printf ("  %s\n", unit);
}
} // namespace

/** Prints the figures for 0, 1,000, 10,000, 50,000 and 200,000 presets, or for the counts given. */
int main (int argc, char** argv)
{
    const ScratchDataFolder scratch;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<int> counts { 0, 1000, 10000, 50000, 200000 };

    if (argc > 1)
        counts.clear();

    for (int i = 1; i < argc; ++i)
        counts.push_back (juce::String (argv[i]).getIntValue());

    std::vector<Figures> all;

    for (const auto count : counts)
        all.push_back (measure (count));

    std::printf ("%-34s", "presets in User (plus 101 factory)");

    for (const auto count : counts)
        std::printf ("%12d", count);

    std::printf ("\n");
    const auto row = [&all] (const char* what, auto&& value, const char* unit)
    {
        std::vector<double> values;

        for (const auto& f : all)
            values.push_back (value (f));

        printRow (what, values, unit);
    };

    const struct
    {
        const char* what;
        double Figures::*field;
    } calls[] {
        { "listing the folder (floor)", &Figures::listing },
        { "instance creation", &Figures::creation },
        { "editor closed during a rebuild", &Figures::closed },
        { "editor closed during a cold read", &Figures::closedReading },
        { "browser shown", &Figures::show },
        { "big folder opened", &Figures::folder },
        { "preset chosen", &Figures::chosen },
    };

    for (const auto& call : calls)
        row (call.what, [&call] (const Figures& f) { return f.*call.field * 1000.0; }, "ms");

    const struct
    {
        const char* what;
        const char* shownAfter;
        Operation Figures::*field;
    } operations[] {
        { "editor open (create + first frame)", "editor open: library in after", &Figures::editor },
        { "editor open, cache cold", "cold open: library in after", &Figures::editorCold },
        { "star in a row", "star: shown after", &Figures::star },
        { "save", "save: shown after", &Figures::save },
        { "move", "move: shown after", &Figures::move },
        { "delete", "delete: shown after", &Figures::remove },
        { "import", "import: shown after", &Figures::import },
        { "zip of 10,000 imported", "zip import: shown after", &Figures::zipImport },
        { "folder of 10,000 deleted", "folder delete: shown after", &Figures::folderDelete },
        { "big folder exported (refused)", "export: told after", &Figures::folderExport },
        { "archive of 240 MB imported", "fat archive: shown after", &Figures::fatImport },
    };

    for (const auto& operation : operations)
        row (operation.what, [&operation] (const Figures& f) { return (f.*operation.field).held * 1000.0; }, "ms held");

    for (const auto& operation : operations)
        row (operation.shownAfter, [&operation] (const Figures& f) { return (f.*operation.field).shown * 1000.0; }, "ms");

    row ("library model on the heap", [] (const Figures& f) { return f.modelMB; }, "MB");

    return 0;
}
