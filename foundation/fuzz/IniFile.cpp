// The INI model reading any file: configuration, answers and log files come from outside.
// The input is read as a file in both modes, walked, written back and read again: the sections
// come back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/IniFile.h"
#include "platform/fuzz/FuzzMachine.h"

namespace {

void walk(IniFile& ini) {
    CStdString name, value;
    for (std::size_t i = 0; i < ini.GetSectionCount(); ++i) {
        IniSection* section = ini.GetSectionAt(i);
        for (bool more = section->First(); more && section->GetCurrentValue(name, value); section->Next())
            section->GetValue(name, value);
        while (section->GetCurrentValueWithDups(name, value)) section->Next();
        // A pair walk meets every live name once, with the value a lookup gives.
        std::size_t pairs = 0;
        for (const auto& [pairName, pairValue] : IniPairs(section)) {
            if (!section->GetValue(pairName, value) || value != pairValue) std::abort();
            ++pairs;
        }
        if (pairs != section->GetValueCount()) std::abort();
        ini.GetSection(section->GetName());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::writeFuzzFile("C:\\fuzz\\input.ini", data, size);
    for (int listMode : {0, 1}) {
        IniFile ini(listMode);
        if (!ini.Read("C:\\fuzz\\input.ini")) continue;
        walk(ini);
        if (!ini.Write("C:\\fuzz\\output.ini")) continue;
        IniFile again(listMode);
        again.Read("C:\\fuzz\\output.ini");
        walk(again);
        // Every section written reads back as itself, in its place.
        if (again.GetSectionCount() != ini.GetSectionCount()) std::abort();
        for (std::size_t i = 0; i < ini.GetSectionCount(); ++i)
            if (again.GetSectionAt(i)->GetName() != ini.GetSectionAt(i)->GetName()) std::abort();
    }
    return 0;
}
