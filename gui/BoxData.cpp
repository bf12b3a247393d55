/*
 * Picks the data object behind a list or grid and cuts item text into parts. An element's TYPE
 * text goes through listSourceOf to a ListSource, which makeListData turns into a new object. A
 * grid needs just one flag. None of these functions keeps state between calls.
 */
#include "gui/BoxData.h"

#include "foundation/StringTokenizer.h"
#include "gui/GuiNames.h"
#include "gui/ListProviders.h"

ListSource listSourceOf(const CStdString& type) {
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
    // An empty or unknown type is no error: the element falls back to its own items.
    return ListSource::Items;
}

BoxData* makeListData(ListSource source, const ListSourceSettings& settings) {
    switch (source) {
    case ListSource::Manufacturer: return new ManufacturerBoxData;
    // The flag alone separates the two printer sources; the class is the same.
    case ListSource::Printer: return new PrinterBoxData(true);
    case ListSource::PrinterEx: return new PrinterBoxData(false);
    case ListSource::Custom: return new DllBoxData(settings.libraryPath, settings.function, settings.functionParms);
    case ListSource::Computer: return new ComputerBoxData;
    case ListSource::Items:
    case ListSource::Script: break;
    }
    return new BoxData;
}

GridData* makeGridData(bool languageMismatch) {
    if (languageMismatch) return new LanguageGridData;
    return new GridData;
}

std::vector<CStdString> splitWithoutTrimming(const CStdString& text, char delimiter) {
    std::vector<CStdString> parts;
    // Without this test the loop would give an empty text one empty part.
    if (text.empty()) return parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(delimiter, begin);
        // With ";" the text "a;;b;" gives "a", "", "b" and "": a trailing delimiter adds one more,
        // empty part.
        parts.emplace_back(text.substr(begin, end == CStdString::npos ? CStdString::npos : end - begin));
        if (end == CStdString::npos) return parts;
        begin = end + 1;
    }
}

std::vector<CStdString> splitItemFields(const CStdString& item) {
    std::vector<CStdString> fields;
    StringTokenizer tokens(item, '|', StringTokenizer::kQuotes);
    tokens.getAllTokens(fields);
    return fields;
}
