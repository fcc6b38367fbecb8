# The build's version: the project's number, with the git description when
# the source is a checkout. Targets that print it link korvane_version.
find_package(Git QUIET)
set(KORVANE_GIT_DESCRIBE "")
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --tags
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE KORVANE_GIT_DESCRIBE
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()
if(KORVANE_GIT_DESCRIBE)
  set(KORVANE_VERSION_TEXT "${PROJECT_VERSION} (${KORVANE_GIT_DESCRIBE})")
else()
  set(KORVANE_VERSION_TEXT "${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/KorvaneVersion.h.in
               ${PROJECT_BINARY_DIR}/generated/KorvaneVersion.h @ONLY)
add_library(korvane_version INTERFACE)
target_include_directories(korvane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
