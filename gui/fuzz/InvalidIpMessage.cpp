// The language files' "InvalidIP" text comes from outside and is filled with what the user
// typed; it must never act as a format. The input is the text's line, then the entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/IPAddressBox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string pattern = input.substr(0, end);
    const std::string entered = end == std::string::npos ? std::string() : input.substr(end + 1);
    const CStdString message = invalidIpMessage(pattern, entered, 0, 255);
    // Each placeholder takes one value at most once: the message grows by no more than them.
    if (message.size() > pattern.size() + entered.size() + 6) std::abort();
    return 0;
}
