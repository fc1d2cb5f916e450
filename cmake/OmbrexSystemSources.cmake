# What differs between the systems lives in files named after the system they build on:
# `*Posix.cpp` and `X11*.cpp` on Linux only, `*Win32.cpp` on Windows only. A few sources of the
# CLAP adapter that hold the X11 embedding and the descriptor-driven message loop predate that
# naming; they are listed here.
set(OMBREX_LINUX_ONLY_SOURCES
    platform/clap/MessageLoop.cpp
    platform/clap/WindowManagerAtoms.cpp
    platform/clap/XErrorFilter.cpp)

# ombrex_keep_system_sources(<list variable>): drops from the list the sources of the other system.
function(ombrex_keep_system_sources sources)
    set(kept ${${sources}})
    if(WIN32)
        list(FILTER kept EXCLUDE REGEX "(Posix\\.cpp|/X11[^/]*\\.cpp)$")
        foreach(source ${OMBREX_LINUX_ONLY_SOURCES})
            list(FILTER kept EXCLUDE REGEX "/${source}$")
        endforeach()
    else()
        list(FILTER kept EXCLUDE REGEX "Win32\\.cpp$")
    endif()
    set(${sources} ${kept} PARENT_SCOPE)
endfunction()
