# The JUCE modules Ombrex uses, compiled once into a static library that every
# other target links. The module targets' include folders and definitions are
# passed on to whoever links ombrex_juce.
#
# Web downloads go through libcurl: without it JUCE 7 on Linux speaks plain HTTP only (on
# Windows the framework uses WinINet). JUCE loads it when the first download starts, so that
# loading the plug-in does not map libcurl's TLS libraries (gnutls and the rest) into the host,
# nor run their constructors on its thread: unloaded with the plug-in, they would leave that
# thread's thread-local blocks behind.

find_package(Threads REQUIRED)
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/OmbrexWindowsLibraries.cmake)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(OMBREX_SYSTEM_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg zlib)
    pkg_check_modules(OMBREX_CURL REQUIRED libcurl) # its headers only
    set(OMBREX_JUCE_SYSTEM_LIBRARIES PkgConfig::OMBREX_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)
endif()

# A build tree of our code with the sanitizers compiles this library exactly as a Release tree
# does (they instrument our code only), so it may link the one another tree of these sources
# built instead of compiling it again: OMBREX_JUCE_BUILD_TREE names that tree, whose library
# is brought up to date before anything here is compiled (scripts/test.sh --sanitize uses
# build/).
set(OMBREX_JUCE_BUILD_TREE "" CACHE PATH
    "A Release build tree of these sources whose JUCE library is linked instead of compiling one")

if(OMBREX_JUCE_BUILD_TREE)
    set(juce_library ombrex_juce_settings)
else()
    set(juce_library ombrex_juce)
endif()

add_library(${juce_library} STATIC)

target_link_libraries(${juce_library}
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
        ${OMBREX_JUCE_SYSTEM_LIBRARIES})

# JUCE_USE_XSHM: windows hand their frames to the X server in shared memory, in 32-bit pixels.
# Without it the framework paints into 24-bit images, which Xlib then converts pixel by pixel
# on every frame (half of what an animated page cost the host); servers without the extension
# (a remote display) get the plain copy.
target_compile_definitions(${juce_library}
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=$<IF:$<PLATFORM_ID:Windows>,0,1>
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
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
        $<TARGET_PROPERTY:${juce_library},COMPILE_DEFINITIONS>)

target_include_directories(${juce_library} SYSTEM PRIVATE ${OMBREX_CURL_INCLUDE_DIRS})

# As system headers: our warnings are for our code.
target_include_directories(${juce_library} SYSTEM
    INTERFACE $<TARGET_PROPERTY:${juce_library},INCLUDE_DIRECTORIES>)

if(OMBREX_JUCE_BUILD_TREE)
    # The library is never built here; its settings are what users of the other one need.
    set_target_properties(ombrex_juce_settings PROPERTIES EXCLUDE_FROM_ALL ON)

    set(tree ${OMBREX_JUCE_BUILD_TREE})
    if(NOT EXISTS ${tree}/CMakeCache.txt)
        message(FATAL_ERROR "OMBREX_JUCE_BUILD_TREE: ${tree} is not a configured build tree")
    endif()
    load_cache(${tree} READ_WITH_PREFIX tree_ CMAKE_HOME_DIRECTORY CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER
               CMAKE_CXX_FLAGS OMBREX_FUZZ OMBREX_JUCE_BUILD_TREE)
    foreach(setting CMAKE_HOME_DIRECTORY CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS)
        if(NOT "${tree_${setting}}" STREQUAL "${${setting}}")
            message(FATAL_ERROR "OMBREX_JUCE_BUILD_TREE: ${tree} has ${setting} \"${tree_${setting}}\", "
                                "this tree \"${${setting}}\"; its JUCE library would not be this one's")
        endif()
    endforeach()
    if(tree_OMBREX_FUZZ OR tree_OMBREX_JUCE_BUILD_TREE)
        message(FATAL_ERROR "OMBREX_JUCE_BUILD_TREE: ${tree} does not compile a plain JUCE library of its own")
    endif()

    set(library ${tree}/${CMAKE_STATIC_LIBRARY_PREFIX}ombrex_juce${CMAKE_STATIC_LIBRARY_SUFFIX})
    add_custom_target(ombrex_juce_in_tree
        COMMAND ${CMAKE_COMMAND} --build ${tree} --target ombrex_juce
        BYPRODUCTS ${library}
        COMMENT "Bringing the JUCE library of ${tree} up to date"
        USES_TERMINAL)

    add_library(ombrex_juce INTERFACE)
    add_dependencies(ombrex_juce ombrex_juce_in_tree)
    target_link_libraries(ombrex_juce INTERFACE ${library} ${OMBREX_JUCE_SYSTEM_LIBRARIES})
    target_compile_definitions(ombrex_juce INTERFACE $<TARGET_PROPERTY:ombrex_juce_settings,COMPILE_DEFINITIONS>)
    target_include_directories(ombrex_juce SYSTEM INTERFACE $<TARGET_PROPERTY:ombrex_juce_settings,INCLUDE_DIRECTORIES>)
endif()
