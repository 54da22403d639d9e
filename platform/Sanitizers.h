// Which sanitizer this translation unit is built with, the same under GCC
// (which defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__) and Clang
// (which answers __has_feature): VX_ASAN and VX_TSAN are 1 or undefined.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VX_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VX_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VX_ASAN)
#define VX_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VX_TSAN)
#define VX_TSAN 1
#endif
#endif
