#pragma once
// A change counter the processes of a machine share: an 8-byte word mapped from a file in the
// machine's run/ folder (named with a leading dot, which no named object's file has). A process that changes what the counter covers bumps it after the
// change is committed; a process that kept a copy and sees the counter moved reads afresh.

#include <cstdint>
#include <filesystem>

namespace plat {

class SharedCounter {
public:
    // Maps the word from the file, creating it; ok() is false when that fails.
    explicit SharedCounter(const std::filesystem::path& file);
    ~SharedCounter();
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    bool ok() const { return word_ != nullptr; }
    std::uint64_t value() const { return word_ ? __atomic_load_n(word_, __ATOMIC_ACQUIRE) : 0; }
    // Adds one; the value before.
    std::uint64_t bump();

private:
    std::uint64_t* word_ = nullptr;
};

}  // namespace plat
