# Build settings: where the maker's site lives and whose signature an installer must carry.
# They are compiled into the program; nothing at run time can change or weaken them.
set(TINDLE_SITE_HOST "tindlesounds.example" CACHE STRING "The shop's host (siteHost)")
set(TINDLE_STORAGE_HOSTS "storage.example;eu-west-1.storage.example" CACHE STRING
    "The two object-storage hosts (storageHosts), separated by ;")
set(TINDLE_RELEASE_HOST "downloads.tindlesounds.example" CACHE STRING
    "The host that serves Hub installers (releaseHost)")
set(TINDLE_INSTALLER_SIGNER "1. Developer ID Installer: Hollin Tindle Ltd (HT4N6B8Q2Z)" CACHE STRING
    "The signer line an installer package must carry (installerSigner)")

list(LENGTH TINDLE_STORAGE_HOSTS _tindle_storage_count)
if(NOT _tindle_storage_count EQUAL 2)
  message(FATAL_ERROR "TINDLE_STORAGE_HOSTS must name exactly two hosts")
endif()
list(GET TINDLE_STORAGE_HOSTS 0 TINDLE_STORAGE_HOST_1)
list(GET TINDLE_STORAGE_HOSTS 1 TINDLE_STORAGE_HOST_2)

set(TINDLE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in" "${TINDLE_GENERATED_DIR}/BuildSettings.h" @ONLY)
# The same values for the demo world's runner and other tools outside C++.
configure_file("${CMAKE_CURRENT_LIST_DIR}/build-settings.json.in" "${CMAKE_BINARY_DIR}/build-settings.json" @ONLY)
