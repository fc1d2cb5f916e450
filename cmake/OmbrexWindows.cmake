# The Windows build (cmake/mingw-w64-x86_64.cmake, scripts/build-windows.sh): the plug-in DLL
# exports clap_entry alone, listed in a module-definition file, since under mingw a visibility
# attribute alone still exports every symbol.
target_sources(Ombrex PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/clap_entry.def)
target_link_options(Ombrex PRIVATE -Wl,--no-undefined)
