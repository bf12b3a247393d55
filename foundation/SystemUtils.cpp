/*
 * Converts text between ANSI and UTF-16, makes heap copies for callers that need raw arrays, and
 * answers questions about the machine through the platform layer. Null input gives null from the
 * array functions and an empty string from the CStdString ones. Total memory and a known clock
 * speed are kept for the process, while free disk space is asked for anew on each call.
 */
#include "foundation/SystemUtils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "foundation/OSInfo.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "platform/System.h"

namespace {

// The shift divides by 1,048,576 and rounds down, so 1,572,864 bytes count as 1 MB. Larger results
// than 32 bits hold are clamped instead of wrapping to a small number.
std::uint32_t toMB(std::uint64_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes >> 20, 0xFFFFFFFFu));
}

std::atomic<int>& cpuSpeedCache() {
    static std::atomic<int> cache{-1};
    return cache;
}

}  // namespace

char* newNarrowFromWide(const char16_t* text) {
    if (!text) return nullptr;
    std::string narrow = plat::utf16ToAnsi(std::u16string(text));
    char* out = new char[narrow.size() + 1];
    std::memcpy(out, narrow.c_str(), narrow.size() + 1);
    return out;
}

char16_t* newWideFromNarrow(const char* text) {
    if (!text) return nullptr;
    std::u16string wide = plat::ansiToUtf16(text);
    char16_t* out = new char16_t[wide.size() + 1];
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
    return out;
}

char16_t* newWideFromString(const CStdString& text) { return newWideFromNarrow(text.c_str()); }

char* newCharsFromString(const CStdString& text) {
    // Copies by size, so zero bytes inside the text survive; newWideFromString goes through
    // c_str() and stops at the first one.
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

CStdString stringFromWide(const char16_t* text) {
    return text ? CStdString(plat::utf16ToAnsi(std::u16string(text))) : CStdString();
}

CStdString stringFromChars(const char* text) { return text ? CStdString(text) : CStdString(); }

void rebootSystem() {
    // On the NT family the shutdown privilege would be enabled here; the machine grants it.
    if (!OSInfo().IsNT()) plat::sleepMs(2000);
    plat::requestRestart(true);
}

bool isAdmin() {
    if (OSInfo().Is9x()) return true;
    return plat::isAdministrator();
}

std::uint32_t getPhysicalMemoryMB() {
    static const std::uint32_t mb = toMB(plat::physicalMemoryBytes());
    return mb;
}

std::uint32_t getFreeDiskSpaceMB(const CStdString& folder) {
    std::uint64_t bytes = 0;
    return plat::diskFreeSpace(folder, bytes) ? toMB(bytes) : 0;
}

int getCpuSpeedMHz() {
    auto& cache = cpuSpeedCache();
    // The cache has three states: -1 means WMI has not answered and is asked again on the next
    // call, 0 means it answered without a speed and the registry is tried, and a positive value is
    // final.
    if (cache.load() == -1) {
        std::uint32_t mhz = 0;
        if (plat::wmiProcessorMaxClockSpeed(mhz)) cache = static_cast<int>(mhz);
    }
    if (cache.load() == 0) {
        plat::RegKey root, key;
        std::uint32_t value = 0, type = 0, size = sizeof value;
        if (plat::regConnect("", plat::RegRoot::LocalMachine, root) &&
            plat::regOpenKey(root, "Hardware\\Description\\System\\CentralProcessor\\0", plat::kRegRead, key) &&
            plat::regQueryValue(key, "~MHz", &type, &value, &size) && type == plat::kRegDword)
            cache = static_cast<int>(value);
    }
    return cache.load();
}
