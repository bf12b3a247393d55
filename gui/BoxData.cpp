#include "gui/BoxData.h"

#include "gui/GuiNames.h"

ListSource listSourceOf(const CStdStr<char>& type) {
    struct Entry {
        const char* name;
        ListSource source;
    };
    static constexpr Entry kSources[] = {
        {kTypeManufacturer, ListSource::Manufacturer}, {kTypePrinter, ListSource::Printer},
        {kTypePrinterEx, ListSource::PrinterEx},       {kTypeCustom, ListSource::Custom},
        {kTypeScript, ListSource::Script},             {kTypeComputer, ListSource::Computer},
    };
    for (const Entry& entry : kSources) {
        if (type.EqualsNoCase(entry.name)) return entry.source;
    }
    return ListSource::Items;
}

BoxData* makeListData(ListSource, const ListSourceSettings&) {
    // The catalogue, computer and library providers compute their items themselves; until
    // they are part of the program their lists hold what the script adds.
    return new BoxData;
}

GridData* makeGridData(bool) { return new GridData; }
