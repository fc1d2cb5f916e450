# The Windows build (cmake/mingw-w64-x86_64.cmake, scripts/build-windows.sh): the plug-in DLL
# exports clap_entry alone, listed in a module-definition file, since under mingw a visibility
# attribute alone still exports every symbol.
target_sources(Ombrex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/clap_entry.def)
target_link_options(Ombrex PRIVATE -Wl,--no-undefined)

# The engine's benchmarks (scripts/bench-windows.sh); the plug-in's need a window system or POSIX.
if(OMBREX_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
    file(GLOB OMBREX_ENGINE_BENCHES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/dsp_*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/bench/engine_*.cpp)
    foreach(source ${OMBREX_ENGINE_BENCHES})
        get_filename_component(name ${source} NAME_WE)
        add_executable(bench_${name} ${source})
        target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ombrex_engine)
    endforeach()
endif()

# The tests that need no window run under wine (the cross build's emulator), each in a
# process of its own with a data folder of its own (tests/support/TempHomeWin32.cpp). Left
# out, and run on Linux only: what tests POSIX itself (permissions, forks, FIFOs, file-size
# limits, a loop-device file system), X11 and the host-driven descriptor loop of the adapter's
# fixtures; the adapter on Windows is driven whole through the independent Windows host
# (tests/tools/windows/probe_windows_plugin.sh).
include(CTest)
if(NOT BUILD_TESTING)
    return()
endif()

add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

set(OMBREX_LINUX_ONLY_TESTS
    core/provider/OmbrexPresetProviderTest.cpp     # a folder made unreadable (chmod)
    core/processor/CapabilityAnswersTest.cpp       # the same
    core/state/AtomicFileWriteTest.cpp             # modes, owners, a file-size limit, forks
    core/state/LeftoversTest.cpp                   # a writer killed in a fork
    core/state/SafeXmlTest.cpp                     # FIFOs and devices
    presets/library/ImportExportTest.cpp           # a file-size limit, modes
    presets/library/PowerCutTest.cpp               # a loop device
    presets/library/FavoritesSharingTest.cpp       # writers in forks
    presets/library/FileOperationsTest.cpp)        # modes

add_library(ombrex_test_support_win32 STATIC tests/support/TestMainWin32.cpp tests/support/TempHomeWin32.cpp
            tests/support/FreshProcessWin32.cpp tests/support/AllocationCounter.cpp)
target_include_directories(ombrex_test_support_win32 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ombrex_test_support_win32 PUBLIC gtest gmock)
target_compile_options(ombrex_test_support_win32 PUBLIC
    -include ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/PosixEnvironmentWin32.h)

# Tests whose Linux expectations Windows answers otherwise, by design or by wine: links
# (wine makes none), relative paths written with '/' where Windows keys use '\\', XDG's
# folders, names told apart by case alone, a working directory removed while in use.
set(OMBREX_LINUX_ONLY_CASES
    # links
    PathSafety.FreeChildNamesStayInTheFolder PathSafety.LinksMayNotLeadOut
    ProgramList.MissingFolderKeepsTheListAndLoopingLinksEndTheScan SafeZip.RefusesLinkEntries
    SafeZip.DoesNotWriteThroughLinksInTheTarget LibraryScan.BuildsTheTreeInTheOrderOfTheProgramList
    LibraryScan.FollowsLinkedFoldersAndEndsLinkLoops LibraryScan.ARebuildRemovesWhatWritesThatDiedLeft
    DeletePreset.TheQuestionNamesTheTarget DeletePreset.AFolderGoesWithEverythingInItAndTheColumnsKeepWhatSurvives
    DeletePreset.APresetFileAndAMissingOneBothCountAsDeleted DeletePreset.RefusesWhatIsNotAPresetOrFolderOfTheLibrary
    DeletePreset.APartialFailureStillRebuildsOnceAndTellsWhatIsLeft
    PresetNames.TypedNamesBecomeFilesInsideThePresetsFolderOnly
    # favourites' and the cache's keys with '/'
    Favorites.NoFileGivesNoFavoritesUntilTheFirstToggle Favorites.DuplicatesStayUntilToggledAndATogglePutsTheEntryLast
    Favorites.DroppedEntriesArePrunedFromTheFile Favorites.EntriesWrittenAnotherWayAreOneEntryPerPreset
    Favorites.AnUnreadableFileIsKeptBesideTheNewOne PresetCache.ASecondRebuildOfTheFactoryContentReadsNoPreset
    # XDG's folders
    GlobalSettingsFile.LiesBesideThePresetsFolder PresetsFolder.FollowsXdgDataHomeWhenAbsolute
    # case
    ProgramList.OrdersAndNamesTheFixtureFolder
    # the working directory
    TildeNames.EveryOperationStaysInsideThePresetsFolder
    # the framework's MPE instrument it compares against takes 97 s under wine (0.1 s here);
    # our tracker is plain arithmetic, the same on both systems
    MpeNoteTracker.AnswersAsTheFrameworksInstrumentDoes)
list(JOIN OMBREX_LINUX_ONLY_CASES ":" linux_only_cases)

# ombrex_add_windows_tests(name folders... LIBRARIES libraries...)
function(ombrex_add_windows_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 tests "" "" "LIBRARIES")
    set(sources)
    foreach(folder ${tests_UNPARSED_ARGUMENTS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(left_out ${OMBREX_LINUX_ONLY_TESTS})
        list(FILTER sources EXCLUDE REGEX "/tests/${left_out}$")
    endforeach()
    set(target ombrex_windows_tests_${name})
    add_executable(${target} ${sources})
    set(headers <gtest/gtest.h> <gmock/gmock.h>)
    if(ombrex_core IN_LIST tests_LIBRARIES)
        list(APPEND headers <juce_audio_processors/juce_audio_processors.h>)
    endif()
    ombrex_unity_build(${target} HEADERS ${headers})
    target_link_libraries(${target} PRIVATE ombrex_test_support_win32 ${tests_LIBRARIES})
    target_compile_definitions(${target} PRIVATE
        OMBREX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        OMBREX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "-${linux_only_cases}"
                         PROPERTIES TIMEOUT 300)
    add_dependencies(ombrex_windows_tests ${target})
endfunction()

add_custom_target(ombrex_windows_tests)
ombrex_add_windows_tests(engine engine LIBRARIES ombrex_engine)
ombrex_add_windows_tests(core core presets/library platform/midi LIBRARIES ombrex_core)

# The stand-in tuning master, as a DLL the client loads with LoadLibraryW.
add_library(fake_mts_master SHARED tests/platform/mts/fake_master/FakeTuningMaster.c)
add_dependencies(ombrex_windows_tests_core fake_mts_master)
target_compile_definitions(ombrex_windows_tests_core PRIVATE OMBREX_FAKE_MTS_MASTER="$<TARGET_FILE:fake_mts_master>")

# The DLL through the independent Windows host, and its note beside the Linux build's.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(OMBREX_LINUX_PLUGIN "${PROJECT_SOURCE_DIR}/build/Ombrex.clap" CACHE FILEPATH
    "The Linux plug-in whose note the Windows one is compared with (skipped when missing)")
add_test(NAME WindowsPlugin.ThroughTheIndependentWindowsHost
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/tools/windows/probe_windows_plugin.py
                 $<TARGET_FILE:Ombrex> ${CMAKE_BINARY_DIR}/probe ${OMBREX_LINUX_PLUGIN})
# The data folder as Windows names it: wine's drive Z: is the root of the file system.
string(REPLACE "/" "\\" probe_data_folder "Z:${CMAKE_BINARY_DIR}/probe/data")
set_tests_properties(WindowsPlugin.ThroughTheIndependentWindowsHost PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
                     ENVIRONMENT "OMBREX_TEST_DATA_FOLDER=${probe_data_folder}")

# The editor's window tests: a Win32 host of ours opens the editor in a window of its own and
# walks a session (tools/windows/WindowsGuiHost.cpp), waiting for what each step shows.
add_executable(ombrex-windows-gui-host tools/windows/WindowsGuiHost.cpp)
target_include_directories(ombrex-windows-gui-host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ombrex-windows-gui-host PRIVATE user32 gdi32)
add_dependencies(ombrex_windows_tests ombrex-windows-gui-host)
add_test(NAME WindowsEditor.EmbedsResizesAndTakesInputUnderItsHostsPump
         COMMAND ombrex-windows-gui-host "Z:$<TARGET_FILE:Ombrex>" "Z:${CMAKE_BINARY_DIR}/windows-gui")
set_tests_properties(WindowsEditor.EmbedsResizesAndTakesInputUnderItsHostsPump PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
                     ENVIRONMENT "OMBREX_TEST_DATA_FOLDER=Z:${CMAKE_BINARY_DIR}/windows-gui/data")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/windows-gui)
