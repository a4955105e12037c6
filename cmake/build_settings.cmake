# Reads the program's identity and its build-time settings from config/app.json, the one file that
# the front end's build reads too, checks their form (they end up in C++ literals) and writes them
# as constants into config/build_settings.h under COBBLESTRAND_BUILD_SETTINGS_INCLUDE.
set(app_config "${COBBLESTRAND_ROOT}/config/app.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${app_config}")
file(READ "${app_config}" app_config_json)

function(cobblestrand_read_build_setting key variable form)
    string(JSON value ERROR_VARIABLE json_error GET "${app_config_json}" "${key}")
    if(json_error)
        message(FATAL_ERROR "${app_config}: \"${key}\" is missing (${json_error})")
    endif()
    if(NOT value MATCHES "${form}")
        message(FATAL_ERROR "${app_config}: \"${key}\" is \"${value}\", which does not match ${form}")
    endif()
    set(COBBLESTRAND_${variable} "${value}" PARENT_SCOPE)
endfunction()

cobblestrand_read_build_setting(productName PRODUCT_NAME "^[A-Za-z][A-Za-z0-9 ]*$")
cobblestrand_read_build_setting(version VERSION "^[0-9]+\\.[0-9]+\\.[0-9]+$")
cobblestrand_read_build_setting(identifier IDENTIFIER "^[a-z][a-z0-9-]*(\\.[a-z][a-z0-9-]*)+$")
# Origins only (no path, no trailing slash): the program adds the fixed paths.
cobblestrand_read_build_setting(website WEBSITE "^https://[a-z0-9.-]+(:[0-9]+)?$")
cobblestrand_read_build_setting(releaseServer RELEASE_SERVER "^https://[a-z0-9.-]+(:[0-9]+)?$")
cobblestrand_read_build_setting(updaterPublicKey UPDATER_PUBLIC_KEY "^[A-Za-z0-9+/]+=*$")

set(COBBLESTRAND_BUILD_SETTINGS_INCLUDE "${CMAKE_BINARY_DIR}/generated")
configure_file("${COBBLESTRAND_ROOT}/src/config/build_settings.h.in"
    "${COBBLESTRAND_BUILD_SETTINGS_INCLUDE}/config/build_settings.h" @ONLY)
