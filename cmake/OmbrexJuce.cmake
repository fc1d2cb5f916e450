# The JUCE modules Ombrex uses, compiled once into a static library that every
# other target links. The module targets' include folders and definitions are
# passed on to whoever links ombrex_juce.
#
# Web downloads go through libcurl: without it JUCE 7 on Linux speaks plain HTTP only.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OMBREX_SYSTEM_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg zlib libcurl)

add_library(ombrex_juce STATIC)

target_link_libraries(ombrex_juce
    PRIVATE
        juce::juce_core
        juce::juce_cryptography
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_processors
    PUBLIC
        PkgConfig::OMBREX_SYSTEM_LIBS
        Threads::Threads
        ${CMAKE_DL_LIBS}
        rt)

# JUCE_USE_XSHM: windows hand their frames to the X server in shared memory, in 32-bit pixels.
# Without it the framework paints into 24-bit images, which Xlib then converts pixel by pixel
# on every frame (half of what an animated page cost the host); servers without the extension
# (a remote display) get the plain copy as before.
target_compile_definitions(ombrex_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_USE_XSHM=1
    INTERFACE
        $<TARGET_PROPERTY:ombrex_juce,COMPILE_DEFINITIONS>)

target_include_directories(ombrex_juce
    INTERFACE $<TARGET_PROPERTY:ombrex_juce,INCLUDE_DIRECTORIES>)

