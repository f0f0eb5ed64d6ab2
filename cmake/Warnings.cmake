# Warnings for our own code (not for the JUCE module sources).
add_library(tsh_warnings INTERFACE)
target_compile_options(tsh_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wno-missing-field-initializers)
