// Which sanitizer the test program runs under, for the few tests one of them cannot run soundly.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QEL_TEST_TSAN 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QEL_TEST_ASAN 1
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) && !defined(QEL_TEST_TSAN)
#define QEL_TEST_TSAN 1
#endif
#if __has_feature(address_sanitizer) && !defined(QEL_TEST_ASAN)
#define QEL_TEST_ASAN 1
#endif
#endif
