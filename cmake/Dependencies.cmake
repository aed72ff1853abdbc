# Third-party libraries, all from the distribution's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
include(GoogleTest)

if(WIN32)
  # The Windows build links FreeType statically, built against our zlib.
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
if(WIN32)
  # Every program here has its own main(): none renamed for SDL2main.
  get_target_property(sdl2_options PkgConfig::SDL2 INTERFACE_COMPILE_OPTIONS)
  list(REMOVE_ITEM sdl2_options -Dmain=SDL_main)
  set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_COMPILE_OPTIONS "${sdl2_options}")
endif()
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisfile)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theora)
if(WIN32)
  # Static archives: each again after the ones that use it.
  set(vorbis_reversed ${VORBIS_LINK_LIBRARIES})
  list(REVERSE vorbis_reversed)
  set_property(TARGET PkgConfig::VORBIS APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${vorbis_reversed})
endif()

if(NOT benchmark_FOUND)
  set(PH_BENCH OFF CACHE BOOL "" FORCE)
endif()
