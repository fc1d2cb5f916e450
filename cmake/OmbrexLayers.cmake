# The layers of the plug-in, each a static library of the sources in its folders. A layer's
# sources include by paths from the top of the tree ("core/state/DocumentReader.h"), but the
# top of the tree is no include folder: each layer publishes a folder of the build tree that
# holds a link to its own source folders alone (build/layers/<target>/core -> core). So a
# source sees the headers of its own layer and of the layers it links, and an #include of any
# other layer is not found.

# Which of a folder's sources the system being built for compiles, by their names:
# *Posix.cpp and X11*.cpp on Linux only, *Win32.cpp on Windows only. A few sources of the CLAP
# adapter that hold the X11 embedding and the descriptor-driven message loop predate that
# naming; they are listed here.
set(OMBREX_LINUX_ONLY_SOURCES
    platform/clap/MessageLoop.cpp
    platform/clap/WindowManagerAtoms.cpp
    platform/clap/XErrorFilter.cpp)

function(ombrex_system_sources out)
    set(kept ${ARGN})
    if(WIN32)
        list(FILTER kept EXCLUDE REGEX "(Posix\\.cpp|/X11[^/]*\\.cpp)$")
        foreach(source ${OMBREX_LINUX_ONLY_SOURCES})
            list(FILTER kept EXCLUDE REGEX "/${source}$")
        endforeach()
    else()
        list(FILTER kept EXCLUDE REGEX "Win32\\.cpp$")
    endif()
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

# ombrex_layer(target FOLDERS folder... [EXCLUDE path...]): a static library of every source
# under the FOLDERS (paths from the top of the tree) but those under an EXCLUDE path, for the
# build's system; it publishes the FOLDERS' headers and nothing else. A new file in a folder
# joins its layer at the next build.
function(ombrex_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "FOLDERS;EXCLUDE")
    set(sources)
    set(published ${CMAKE_BINARY_DIR}/layers/${target})
    foreach(folder ${layer_FOLDERS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${found})
        get_filename_component(parent ${published}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${published}/${folder} SYMBOLIC)
    endforeach()
    set(kept)
    foreach(source ${sources})
        set(excluded OFF)
        foreach(path ${layer_EXCLUDE})
            string(FIND "${source}/" "${PROJECT_SOURCE_DIR}/${path}/" position)
            if(position EQUAL 0)
                set(excluded ON)
            endif()
        endforeach()
        if(NOT excluded)
            list(APPEND kept ${source})
        endif()
    endforeach()
    ombrex_system_sources(sources ${kept})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${published})
endfunction()
