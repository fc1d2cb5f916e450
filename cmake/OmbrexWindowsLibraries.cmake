# The system libraries the JUCE modules and the editor call, for the Windows build: zlib from
# Debian's mingw package, libpng, libjpeg and FreeType cross-built static by
# scripts/windows-deps.sh into
# OMBREX_WINDOWS_DEPS. pkg-config is never asked: in a cross build it finds the Linux .pc
# files and "succeeds". JUCE's CMake adds the Windows system libraries itself.
set(OMBREX_WINDOWS_DEPS "" CACHE PATH "Where scripts/windows-deps.sh installed libpng and libjpeg for Windows")
if(NOT EXISTS "${OMBREX_WINDOWS_DEPS}/include/png.h" OR NOT EXISTS "${OMBREX_WINDOWS_DEPS}/include/jpeglib.h")
    message(FATAL_ERROR "OMBREX_WINDOWS_DEPS must name the folder scripts/windows-deps.sh made "
                        "(scripts/build-windows.sh passes it)")
endif()

# Static archives only: the plug-in and every program take no mingw runtime DLL along.
find_library(OMBREX_WINDOWS_PNG NAMES libpng16.a libpng.a PATHS ${OMBREX_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(OMBREX_WINDOWS_JPEG NAMES libjpeg.a PATHS ${OMBREX_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(OMBREX_WINDOWS_FREETYPE NAMES libfreetype.a PATHS ${OMBREX_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(OMBREX_WINDOWS_ZLIB NAMES libz.a REQUIRED)

add_library(ombrex_windows_libraries INTERFACE)
target_include_directories(ombrex_windows_libraries SYSTEM INTERFACE ${OMBREX_WINDOWS_DEPS}/include
                           ${OMBREX_WINDOWS_DEPS}/include/freetype2)
target_link_libraries(ombrex_windows_libraries INTERFACE ${OMBREX_WINDOWS_PNG} ${OMBREX_WINDOWS_JPEG}
                      ${OMBREX_WINDOWS_FREETYPE} ${OMBREX_WINDOWS_ZLIB})

set(OMBREX_JUCE_SYSTEM_LIBRARIES ombrex_windows_libraries Threads::Threads)
add_link_options(-static -static-libgcc -static-libstdc++)
