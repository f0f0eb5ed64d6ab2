# Warnings for our own code (not for the JUCE module sources).
add_library(tsh_warnings INTERFACE)
target_compile_options(tsh_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wno-missing-field-initializers)

# The debug and sanitizer presets (those CI builds) turn every warning of ours into an error, so a
# warning cannot land; a release build on another compiler still builds.
option(TINDLE_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)
if(TINDLE_WARNINGS_AS_ERRORS)
  target_compile_options(tsh_warnings INTERFACE -Werror)
endif()
