// List items come from outside: the window description's DATA entries, a provider library's
// list function and the script. Each input line is one item, split into its fields as a list
// row, a combo box entry and a menu entry read it; the same lines go to a printer list as its
// include and exclude parameters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/BoxData.h"
#include "gui/ListProviders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<CStdString> lines;
    std::size_t pos = 0;
    while (pos <= input.size()) {
        const std::size_t end = input.find('\n', pos);
        lines.emplace_back(input.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    for (const CStdString& line : lines) {
        const std::vector<CStdString> fields = splitItemFields(line);
        std::size_t bars = 0;
        std::size_t length = 0;
        for (char c : line) bars += c == '|';
        for (const CStdString& field : fields) length += field.size();
        // Splitting only cuts and unquotes: never more fields than bars allow, never more text.
        if (fields.size() > bars + 1 || length > line.size()) std::abort();
    }
    PrinterBoxData printers(false);
    printers.SetParameters(lines);
    for (const CStdString& name : printers.includeNames())
        if (name.empty() || name.front() == '~') std::abort();
    for (const CStdString& text : printers.excludeTexts())
        if (text.empty()) std::abort();
    return 0;
}
