#pragma once

// fontconfig leaks a few bytes of its configuration, once, when it first
// reads its files (and its frames are too shallow for a suppression to
// name). Under the leak checker that first reading is done unwatched.

#include <fontconfig/fontconfig.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PELLORIN_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELLORIN_LEAK_CHECKED 1
#endif

#ifdef PELLORIN_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace fixture {

inline void StartFontconfigUnwatched() {
#ifdef PELLORIN_LEAK_CHECKED
  __lsan_disable();
#endif
  (void)FcInit();
#ifdef PELLORIN_LEAK_CHECKED
  __lsan_enable();
#endif
}

}  // namespace fixture
