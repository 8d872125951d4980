# One interface target carries the language level and the warning policy of every Ombrel target.
add_library(ombrel_policy INTERFACE)
target_compile_features(ombrel_policy INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(ombrel_policy INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(ombrel_policy INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_FOREACH)

option(OMBREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(OMBREL_TSAN "Build with ThreadSanitizer" OFF)
if(OMBREL_SANITIZE)
  target_compile_options(ombrel_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(ombrel_policy INTERFACE -fsanitize=address,undefined)
endif()
if(OMBREL_TSAN)
  target_compile_options(ombrel_policy INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(ombrel_policy INTERFACE -fsanitize=thread)
endif()
