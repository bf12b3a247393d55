// A sample list provider. Each list function takes the address of the caller's parameter
// vector and returns the address of a vector of items that stays the library's: a vector per
// calling thread, valid until that thread's next call, so lists that fill at the same time
// on their own workers never share one.

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Machine.h"

#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& debugLogName() {
    static std::string name;
    return name;
}

std::vector<std::string>& result() {
    thread_local std::vector<std::string> items;
    return items;
}

}  // namespace

// The program's debug log, as the program names it.
PROVIDER_EXPORT void SetupDebugLog(char* fileName) { debugLogName() = fileName ? fileName : ""; }

// Rows "<prefix> <n>|Detail <n>", n from 1: parameter 1 the row count (3 when missing or not
// a number), parameter 2 the prefix ("Row" when missing).
PROVIDER_EXPORT std::vector<std::string>* ListRows(std::vector<std::string>* parameters) {
    long count = 3;
    std::string prefix = "Row";
    if (parameters && !parameters->empty()) {
        char* end = nullptr;
        const long parsed = std::strtol((*parameters)[0].c_str(), &end, 10);
        if (end && *end == '\0' && !(*parameters)[0].empty() && parsed >= 0) count = parsed;
    }
    if (parameters && parameters->size() > 1) prefix = (*parameters)[1];
    std::vector<std::string>& items = result();
    items.clear();
    items.reserve(static_cast<std::size_t>(count));
    for (long n = 1; n <= count; ++n)
        items.push_back(prefix + " " + std::to_string(n) + "|Detail " + std::to_string(n));
    return &items;
}

// One item per parameter: "<parameter>|<index>".
PROVIDER_EXPORT std::vector<std::string>* ListParameters(std::vector<std::string>* parameters) {
    std::vector<std::string>& items = result();
    items.clear();
    if (parameters) {
        for (std::size_t i = 0; i < parameters->size(); ++i) items.push_back((*parameters)[i] + "|" + std::to_string(i));
    }
    return &items;
}

// One item: the debug log's name the program gave, or nothing when it gave none.
PROVIDER_EXPORT std::vector<std::string>* ListDebugLog(std::vector<std::string>*) {
    std::vector<std::string>& items = result();
    items.clear();
    if (!debugLogName().empty()) items.push_back(debugLogName());
    return &items;
}

// No list at all.
PROVIDER_EXPORT std::vector<std::string>* ListNothing(std::vector<std::string>*) { return nullptr; }

// The printer models of a driver catalogue, the INI file that parameter 1 names on the
// machine: "<model>|<manufacturer>" per model, the manufacturers ("Manufacturer" section)
// and each one's models in the file's order. Empty without a parameter, a machine or a
// readable catalogue.
PROVIDER_EXPORT std::vector<std::string>* ListModels(std::vector<std::string>* parameters) {
    std::vector<std::string>& items = result();
    items.clear();
    // The machine layer ends a process that has no machine: ask before anything reads one.
    if (!parameters || parameters->empty() || (*parameters)[0].empty() || !plat::Machine::current()) return &items;
    IniFile catalogue;
    if (!catalogue.Read((*parameters)[0])) return &items;
    IniSection* makers = catalogue.GetSection("Manufacturer");
    if (!makers) return &items;
    for (const auto& maker : IniPairs(makers))
        for (const auto& model : IniPairs(catalogue.GetSection(maker.value)))
            items.push_back(model.value + "|" + maker.value);
    return &items;
}
