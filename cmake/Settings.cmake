# Build settings that the design leaves to whoever builds the agent. A packager sets the three
# addresses; the encoding constants and the version-file token must stay the same across builds
# that share configuration files or a published version file.

set(FENNATROPE_SITE_URL "https://fennatrope.example" CACHE STRING
    "Scheme and host of the production site, no trailing slash (https only)")
set(FENNATROPE_DOWNLOAD_URL "https://download.fennatrope.example" CACHE STRING
    "Scheme and host of the site that publishes the agent, no trailing slash (https only)")
set(FENNATROPE_DOCS_URL "https://docs.fennatrope.example/en/latest/agent.html" CACHE STRING
    "Full address of the agent's documentation page (https only)")
set(FENNATROPE_DEV_URL "http://127.0.0.1:8000" CACHE INTERNAL
    "The development server used in debug mode")

# A build with other values cannot read a password stored by a build with these.
set(FENNATROPE_PW_KEY "15450" CACHE STRING "Stored password encoding: initial key (0..65535)")
set(FENNATROPE_PW_MULTIPLIER "27941" CACHE STRING "Stored password encoding: multiplier (0..65535)")
set(FENNATROPE_PW_ADDEND "14975" CACHE STRING "Stored password encoding: addend (0..65535)")

set(FENNATROPE_VALIDATE_TOKEN "k7m2q9x4wd" CACHE STRING
    "Token that the published version file must carry (10 lower-case letters and digits)")

option(FENNATROPE_WERROR "Treat compiler warnings as errors" OFF)
option(FENNATROPE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FENNATROPE_FUZZ "Build the libFuzzer programs of fuzz/ (clang only)" OFF)

foreach(url_var FENNATROPE_SITE_URL FENNATROPE_DOWNLOAD_URL FENNATROPE_DOCS_URL)
    if(NOT ${url_var} MATCHES "^https://[^/]+")
        message(FATAL_ERROR "${url_var} must be an https address, got '${${url_var}}'")
    endif()
endforeach()
foreach(url_var FENNATROPE_SITE_URL FENNATROPE_DOWNLOAD_URL)
    if(${url_var} MATCHES "/$" OR ${url_var} MATCHES "^https://[^/]+/")
        message(FATAL_ERROR "${url_var} must be scheme and host only, without a path or trailing slash")
    endif()
endforeach()
foreach(num_var FENNATROPE_PW_KEY FENNATROPE_PW_MULTIPLIER FENNATROPE_PW_ADDEND)
    if(NOT ${num_var} MATCHES "^[0-9]+$" OR ${num_var} GREATER 65535)
        message(FATAL_ERROR "${num_var} must be a number from 0 to 65535")
    endif()
endforeach()
if(NOT FENNATROPE_VALIDATE_TOKEN MATCHES "^[a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9]$")
    message(FATAL_ERROR "FENNATROPE_VALIDATE_TOKEN must be exactly 10 lower-case letters and digits")
endif()

set(FENNATROPE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Build_Config.h.in ${FENNATROPE_GENERATED_DIR}/Build_Config.h @ONLY)
add_library(build_config INTERFACE)
target_include_directories(build_config INTERFACE ${FENNATROPE_GENERATED_DIR})
