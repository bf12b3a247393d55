/*
 * Turns style names into numbers through a table filled at run time: the common names on every
 * system, the right-to-left ones under the prefix of the running Windows family. lookup
 * upper-cases its key but add stores a name as it comes, so names must be added in upper case to
 * be found. elementStyleNames hands out one shared table that starts empty, and fillStyleNameTable
 * has to run on it before a lookup can succeed.
 */
#include "gui/StyleNameTable.h"

#include "foundation/OSInfo.h"

namespace {

struct NamedValue {
    const char* name;
    std::uint32_t value;
};

// A value has meaning only for its own kind of control: 0x10 is TE_READONLY, GA_PROGRESSBAR,
// LC_LIST, SP_NOSASH and CB_READONLY alike, so a number cannot be turned back into a name. Some
// entries combine others: SP_3D, 0x300, is SP_3DSASH, 0x100, with SP_3DBORDER, 0x200.
constexpr NamedValue kCommonNames[] = {
    {"DEFAULT_FRAME_STYLE", kDefaultFrameStyle},
    {"ICONIZE", 0x4000},
    {"TE_MULTILINE", 0x20},
    {"TE_READONLY", 0x10},
    {"TE_PASSWORD", 0x800},
    {"SIMPLE_BORDER", 0x2000000},
    {"GA_PROGRESSBAR", 0x10},
    {"GA_SMOOTH", 0x20},
    {"TE_NUMBER", 0x1},
    {"TE_LINEWRAP", 0x4000},
    {"LC_LIST", 0x10},
    {"LC_REPORT", 0x20},
    {"LC_ICON", 0x4},
    {"LC_SMALL_ICON", 0x8},
    {"LC_ALIGN_LEFT", 0x80},
    {"LC_ALIGN_TOP", 0x40},
    {"LC_AUTOARRANGE", 0x100},
    {"LC_EDIT_LABELS", 0x400},
    {"LC_NO_HEADER", 0x800},
    {"LC_SINGLE_SEL", 0x2000},
    {"LC_SORT_ASCENDING", 0x4000},
    {"LC_SORT_DESCENDING", 0x8000},
    {"LC_HRULES", 0x2},
    {"LC_VRULES", 0x1},
    {"DOUBLE_BORDER", 0x10000000},
    {"SUNKEN_BORDER", 0x8000000},
    {"RAISED_BORDER", 0x4000000},
    {"STATIC_BORDER", 0x1000000},
    {"NO_BORDER", 0x200000},
    {"NO_3D", 0x800000},
    {"STAY_ONTOP", 0x8000},
    {"CAPTION", 0x20000000},
    {"SYSTEM_MENU", 0x800},
    {"MINIMIZE_BOX", 0x400},
    {"MAXIMIZE_BOX", 0x200},
    {"SPLIT_VERTICAL", 0x2},
    {"SPLIT_HORIZONTAL", 0x1},
    {"SP_3D", 0x300},
    {"SP_3DSASH", 0x100},
    {"SP_3DBORDER", 0x200},
    {"SP_FULLSASH", 0x400},
    {"SP_BORDER", 0x20},
    {"SP_NOBORDER", 0x0},
    {"SP_NOSASH", 0x10},
    {"SP_PERMIT_UNSPLIT", 0x40},
    {"SP_LIVE_UPDATE", 0x80},
    {"BMP", 1},
    {"JPG", 17},
    {"RB_GROUP", 0x4},
    {"CB_READONLY", 0x10},
    {"CB_SORT", 0x8},
    {"CB_DROPDOWN", 0x20},
    {"CB_SIMPLE", 0x4},
    {"TR_NO_BUTTONS", 0x0},
    {"TR_HAS_BUTTONS", 0x1},
    {"TR_NO_LINES", 0x4},
    {"TR_HIDE_ROOT", 0x800},
    {"TR_LINES_AT_ROOT", 0x8},
    {"TR_ROW_LINES", 0x400},
    {"TR_SINGLE", 0x0},
    {"TR_MULTIPLE", 0x20},
    {"HW_SCROLLBAR_AUTO", 0x4},
    {"HW_SCROLLBAR_NEVER", 0x2},
};

// The right-to-left extended styles; each Windows family has them under its own prefix.
constexpr NamedValue kFamilyNames[] = {
    {"WS_EX_LEFTSCROLLBAR", 0x4000},
    {"WS_EX_RTLREADING", 0x2000},
    {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_LAYOUTRTL", 0x400000},
    {"WS_EX_NOINHERITLAYOUT", 0x100000},
};

}  // namespace

bool StyleNameTable::lookup(const CStdString& name, std::uint32_t& value) const {
    CStdString key(name);
    key.MakeUpper();
    const auto it = values_.find(key);
    // On a miss the caller's value stays untouched. The result has to be checked, since 0 is also
    // a real value, as for SP_NOBORDER.
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

void fillStyleNameTable(StyleNameTable& table) {
    const OSInfo os;
    const char* prefix = nullptr;
    if (os.Is9x()) {
        prefix = "9X_";
    } else if (os.Is2000OrLater()) {
        prefix = "XP2K_";
    } else if (os.GetType() == OSInfo::kWinNT4) {
        prefix = "NT_";
    }
    // On NT 4 "WS_EX_RIGHT" is stored as "NT_WS_EX_RIGHT". A system matching no family gets none
    // of these names, and looking one up fails.
    if (prefix) {
        for (const NamedValue& entry : kFamilyNames) table.add(std::string(prefix) + entry.name, entry.value);
    }
    for (const NamedValue& entry : kCommonNames) table.add(entry.name, entry.value);
}

StyleNameTable& elementStyleNames() {
    // Never deleted, so destructors of other static objects may still use it at exit.
    static StyleNameTable* table = new StyleNameTable;  // filled once, kept to the end
    return *table;
}
