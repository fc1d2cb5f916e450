# Batches of sources compiled as one translation unit. Nearly all the time a source of ours
# takes to compile goes into the JUCE and test-library headers it includes; a batch of eight
# pays for them once. cmake/unity_batches.py reads the sources and keeps apart those whose
# declarations would collide or change one another's meaning in one unit (two helpers of one
# name in anonymous namespaces, say), so new sources need no care. Each source's content
# decides its batch: editing one configures again.
#
# Turn it off to compile every source on its own (quicker after a one-file edit, and the way
# to see that each source includes what it uses).
option(OMBREX_UNITY_BUILD "Compile the sources of the JUCE-heavy targets in batches" ON)
set(OMBREX_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources in one batch")

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(ombrex_unity_build target)
    if(NOT OMBREX_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(paths)
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        list(APPEND paths ${path})
    endforeach()

    set(script ${PROJECT_SOURCE_DIR}/cmake/unity_batches.py)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${script} ${OMBREX_UNITY_BATCH_SIZE} ${paths}
                    OUTPUT_VARIABLE batches RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cmake/unity_batches.py could not batch the sources of ${target}")
    endif()

    # A batch's sources go into its unit in the order of the target's sources.
    string(REPLACE "\n" ";" batches "${batches}")
    set(ordered)
    foreach(line ${batches})
        if(line MATCHES "^(-?[0-9]+) (.+)$")
            list(APPEND ordered ${CMAKE_MATCH_2})
            if(NOT CMAKE_MATCH_1 EQUAL -1)
                set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${target}
                                            PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
            endif()
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes every source after the first in a unit for a header, and a header's class
    # whose base lives in an anonymous namespace for a mistake.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${paths} ${script})
endfunction()
