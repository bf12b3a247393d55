#pragma once
// Checks of the program's own invariants, live in Debug builds (the asan preset): a failure
// prints the file, the line and what failed, then aborts. Other builds compile the condition
// (so it stays correct) but never evaluate it.
//
//   UNINSTALLER_ASSERT(condition)   a condition that must hold
//   UNINSTALLER_CHECK(check)        a consistency check: an expression giving a std::string
//                                   that says what differs, empty when all is well
//   UNINSTALLER_REQUIRE(check)      the same, live in every build
//
// A cache checks itself by building what it holds anew and comparing. Such a check walks the
// whole structure, so after a change it runs through a CheckPacer: after every change while
// the structure is small, then after a number of changes that grows with its size, so that
// the checks cost a small multiple of the changes themselves.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(NDEBUG)
#define UNINSTALLER_CHECKS 0
#else
#define UNINSTALLER_CHECKS 1
#endif

namespace plat {

[[noreturn]] inline void assertionFailed(const char* file, int line, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s%s%s\n", file, line, what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::fflush(stderr);
    std::abort();
}

class CheckPacer {
public:
    // Whether a full check is due after this change.
    bool due() { return ++changes_ >= next_; }
    // A check ran over `size` elements: the next one is due after a share of that many changes.
    void ran(std::size_t size) {
        changes_ = 0;
        next_ = size / kElementsPerChange + 1;
    }

private:
    // A check of n elements runs once per n / 16 changes: about 16 elements looked at per change.
    static constexpr std::size_t kElementsPerChange = 16;
    std::size_t changes_ = 0;
    std::size_t next_ = 1;
};

}  // namespace plat

// Always live: for tests and fuzz targets, which check a cache on purpose in any build.
#define UNINSTALLER_REQUIRE(check)                                                  \
    do {                                                                            \
        const std::string uninstallerCheckFound_ = (check);                         \
        if (!uninstallerCheckFound_.empty())                                        \
            ::plat::assertionFailed(__FILE__, __LINE__, #check, uninstallerCheckFound_); \
    } while (false)

#if UNINSTALLER_CHECKS
#define UNINSTALLER_ASSERT(condition) \
    ((condition) ? (void)0 : ::plat::assertionFailed(__FILE__, __LINE__, #condition, std::string()))
#define UNINSTALLER_CHECK(check) UNINSTALLER_REQUIRE(check)
#else
#define UNINSTALLER_ASSERT(condition) ((void)sizeof(!(condition)))
#define UNINSTALLER_CHECK(check) ((void)sizeof(check))
#endif
