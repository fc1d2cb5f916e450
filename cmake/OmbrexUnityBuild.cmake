# Batches of sources compiled as one translation unit. Nearly all the time a source of ours
# takes to compile goes into the JUCE and test-library headers it includes: a batch of eight
# reads them once, and from a precompiled header at that. The batches are CMake's own, in the
# order of the target's sources, so an edit recompiles its one batch and configures nothing.
#
# In one unit what a source declares at namespace scope is seen by the sources after it, its
# helpers in anonymous namespaces too: a helper two sources need lives once, in a header, and
# two sources' helpers of one name are a compile error to mend, not to batch around. Sources
# whose macros would reach the rest (Xlib's `None`, `Bool`, `Status`, ...), or that must set a
# macro before JUCE's first header, are compiled on their own and without the precompiled
# headers: list them after APART.
#
# Turn it off to compile every source on its own (the way to see that each source includes
# what it uses).
option(OMBREX_UNITY_BUILD "Compile the sources of the JUCE-heavy targets in batches" ON)
set(OMBREX_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources in one batch")

# ombrex_unity_build(target [HEADERS header... | HEADERS_OF other] [APART source...]): HEADERS
# are precompiled for the target's sources (<juce_audio_processors/juce_audio_processors.h>,
# say); HEADERS_OF uses the headers another target precompiled, as the plug-in's layers share
# one.
function(ombrex_unity_build target)
    cmake_parse_arguments(PARSE_ARGV 1 unity "" "HEADERS_OF" "HEADERS;APART")
    if(NOT OMBREX_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OMBREX_UNITY_BATCH_SIZE})
    if(unity_APART)
        set_source_files_properties(${unity_APART} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(unity_HEADERS)
        target_precompile_headers(${target} PRIVATE ${unity_HEADERS})
    elseif(unity_HEADERS_OF)
        target_precompile_headers(${target} REUSE_FROM ${unity_HEADERS_OF})
    endif()
    # GCC takes every source after the first in a unit for a header, and a header's class
    # whose base lives in an anonymous namespace for a mistake.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
