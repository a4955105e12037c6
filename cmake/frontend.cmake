# The web front end in ui/: built with npm into ui/dist on every build (the files that the native
# program embeds), checked by TypeScript (ui.typecheck) and ESLint (ui.lint), and tested by its unit
# tests (Vitest, ui.vitest) and its browser tests in Chromium (ui.browser). scripts/setup installs
# Node.js, Chromium and the npm packages.
find_program(COBBLESTRAND_NPM npm REQUIRED)

set(COBBLESTRAND_UI_DIR "${PROJECT_SOURCE_DIR}/ui")
set(COBBLESTRAND_FRONTEND_DIST "${COBBLESTRAND_UI_DIR}/dist" CACHE INTERNAL
    "The built front end, one file per embedded file")

file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS
    "${COBBLESTRAND_UI_DIR}/src/*"
    "${COBBLESTRAND_UI_DIR}/public/*")
set(frontend_inputs
    ${frontend_sources}
    "${COBBLESTRAND_UI_DIR}/index.html"
    "${COBBLESTRAND_UI_DIR}/package-lock.json"
    "${COBBLESTRAND_UI_DIR}/vite.config.ts"
    "${COBBLESTRAND_UI_DIR}/build-config.ts"
    "${COBBLESTRAND_UI_DIR}/tsconfig.json"
    "${PROJECT_SOURCE_DIR}/config/app.json")

add_custom_command(
    OUTPUT "${COBBLESTRAND_FRONTEND_DIST}/index.html"
    COMMAND "${COBBLESTRAND_NPM}" run --silent build -- --logLevel warn
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}"
    DEPENDS ${frontend_inputs}
    COMMENT "Building the front end into ui/dist"
    VERBATIM)
# Whatever embeds the front end depends on this target.
add_custom_target(cobblestrand_frontend ALL DEPENDS "${COBBLESTRAND_FRONTEND_DIST}/index.html")

# The same front end for the end-to-end build of the program, whose map tiles come from its test
# seam (ui/vite.e2e.config.ts); the shipped program never embeds it. Type-checked by the build above.
set(COBBLESTRAND_E2E_FRONTEND_DIST "${CMAKE_BINARY_DIR}/e2e-front-end" CACHE INTERNAL
    "The front end built for the end-to-end tests")
add_custom_command(
    OUTPUT "${COBBLESTRAND_E2E_FRONTEND_DIST}/index.html"
    COMMAND "${COBBLESTRAND_NPM}" run --silent build:e2e --
        --outDir "${COBBLESTRAND_E2E_FRONTEND_DIST}" --emptyOutDir --logLevel warn
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}"
    DEPENDS ${frontend_inputs} "${COBBLESTRAND_UI_DIR}/vite.e2e.config.ts"
    COMMENT "Building the front end for the end-to-end tests"
    VERBATIM)
add_custom_target(cobblestrand_frontend_e2e DEPENDS "${COBBLESTRAND_E2E_FRONTEND_DIST}/index.html")

add_test(NAME ui.typecheck
    COMMAND "${COBBLESTRAND_NPM}" run --silent typecheck
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}")
add_test(NAME ui.lint
    COMMAND "${COBBLESTRAND_NPM}" run --silent lint
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}")
add_test(NAME ui.vitest
    COMMAND "${COBBLESTRAND_NPM}" run --silent test
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}")
add_test(NAME ui.browser
    COMMAND "${COBBLESTRAND_NPM}" run --silent test:browser
    WORKING_DIRECTORY "${COBBLESTRAND_UI_DIR}")
set_tests_properties(ui.typecheck ui.lint ui.vitest ui.browser PROPERTIES TIMEOUT 600 ENVIRONMENT "NO_COLOR=1")
# The browser tests run three Chromiums at a time (ui/vitest.browser.config.ts).
set_tests_properties(ui.browser PROPERTIES PROCESSORS 3)
