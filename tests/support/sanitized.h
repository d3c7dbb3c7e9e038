#pragma once
// Whether these tests, and so the binary, were built with a sanitizer, whose
// runtime takes the process's memory to itself: its shadow needs far more
// address space than a small limit leaves, and it answers the allocation
// calls that a preloaded library would replace.

namespace talwnd::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

}  // namespace talwnd::testing
