/*
 * Maps an 8-byte word of a file as shared memory, so counters built on the same file add to one
 * number atomically. When opening, sizing or mapping fails the pointer stays null, and bump then
 * returns 0.
 */
#include "platform/SharedCounter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

SharedCounter::SharedCounter(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    void* word = MAP_FAILED;
    // A shorter file is grown to 8 bytes before mapping, since touching the mapping of an empty
    // file would raise SIGBUS; a new file counts from 0.
    if (::fstat(fd, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd, 8) == 0))
        word = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    // The mapping outlives the descriptor closed above, so the pointer is all the object has to
    // release.
    if (word != MAP_FAILED) word_ = static_cast<std::uint64_t*>(word);
}

SharedCounter::~SharedCounter() {
    if (word_) ::munmap(word_, 8);
}

std::uint64_t SharedCounter::bump() { return word_ ? __atomic_fetch_add(word_, 1, __ATOMIC_ACQ_REL) : 0; }

}  // namespace plat
