#pragma once
// Names of window styles, extended styles, split modes and image formats with their 32-bit
// values, as the window description and the script command "SetStyle" write them. The
// values are those the templates were written for; the control factory translates them for
// the toolkit in use.

#include <cstdint>
#include <map>
#include <string>

#include "foundation/CStdStr.h"

class StyleNameTable {
public:
    bool empty() const { return values_.empty(); }
    void add(const std::string& name, std::uint32_t value) { values_[name] = value; }
    // The name is upper-cased first; false when it is not in the table.
    bool lookup(const CStdString& name, std::uint32_t& value) const;

private:
    std::map<std::string, std::uint32_t> values_;  // names in upper case
};

// Fills the table with every name of the running Windows family: of the three groups of
// right-to-left extended styles ("9X_", "XP2K_", "NT_") only the system's own is added.
void fillStyleNameTable(StyleNameTable& table);

// The table of the element attributes, filled by the first attribute record.
StyleNameTable& elementStyleNames();

// The value "DEFAULT_FRAME_STYLE" stands for.
inline constexpr std::uint32_t kDefaultFrameStyle = 0x20400E40;
