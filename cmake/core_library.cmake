# The core library's sources, one folder per area of the program. COBBLESTRAND_ROOT is the
# repository's top folder (the fuzz targets build the core from their own project).
set(COBBLESTRAND_CORE_AREAS support error model parser editing merging history state commands storage
    config shell)

set(COBBLESTRAND_CORE_SOURCES "")
foreach(area IN LISTS COBBLESTRAND_CORE_AREAS)
    file(GLOB_RECURSE area_sources CONFIGURE_DEPENDS "${COBBLESTRAND_ROOT}/src/${area}/*.cpp")
    list(APPEND COBBLESTRAND_CORE_SOURCES ${area_sources})
endforeach()

find_path(COBBLESTRAND_DATE_INCLUDE date/date.h REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(COBBLESTRAND_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
# The updater: downloads with libcurl, signatures checked with libsodium.
find_package(CURL REQUIRED)
pkg_check_modules(COBBLESTRAND_SODIUM REQUIRED IMPORTED_TARGET libsodium)
# The identity and the build-time settings of config/app.json as config/build_settings.h.
include("${COBBLESTRAND_ROOT}/cmake/build_settings.cmake")

# Builds the core as a static library; extra arguments are compile and link flags (sanitizers).
function(cobblestrand_add_core_library name)
    add_library(${name} STATIC ${COBBLESTRAND_CORE_SOURCES})
    target_include_directories(${name} PUBLIC "${COBBLESTRAND_ROOT}/src")
    target_include_directories(${name} PUBLIC "${COBBLESTRAND_BUILD_SETTINGS_INCLUDE}")
    target_include_directories(${name} SYSTEM PUBLIC "${COBBLESTRAND_DATE_INCLUDE}")
    target_link_libraries(${name} PUBLIC nlohmann_json::nlohmann_json Threads::Threads
        PkgConfig::COBBLESTRAND_BROTLIDEC CURL::libcurl PkgConfig::COBBLESTRAND_SODIUM)
    cobblestrand_warnings(${name})
    if(ARGN)
        target_compile_options(${name} PUBLIC ${ARGN})
        target_link_options(${name} PUBLIC ${ARGN})
    endif()
endfunction()
