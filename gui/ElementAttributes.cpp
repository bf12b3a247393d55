/*
 * Turns the named settings of a window element into typed fields. Reset puts most fields at their
 * starting values, then Apply takes one setting at a time: it finds the name in kSettings,
 * resolves the value when the setting's place in the enum asks for it, and parses it into its
 * field. Comma lists go through splitAttributeValue and parseAttributeNumber, style names through
 * the shared style table, and images and text files through a check on disk. Apply returns false
 * only for a bad position, image or text file; other bad values fall back, are logged or are
 * ignored.
 */
#include "gui/ElementAttributes.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/NlsFile.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/SystemPath.h"
#include "gui/ControlValues.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiNames.h"
#include "gui/StyleNameTable.h"

namespace {

// The order carries meaning: Apply resolves the value of each setting from Image onwards by
// comparing enumerators, so a new setting has to be placed on the right side of Image.
enum class Setting {
    Position, BgColor, FgColor, Size, Style, ExStyle, Mode, Sash, ImageDir, ImageException, ListSize,
    ButtonTextPosition, ButtonFocusRect, ButtonColorFace, ButtonColorFocus, ButtonColorShadow,
    ButtonColorOutline, ButtonColorAll, MouseOverFocus, ForceHtml, MaxSize, Mask, FocusDotOnly, SkipHighlight,
    // From here on the value is resolved once before it is used.
    Image, ButtonUpImage, ButtonDownImage, ButtonDisabledImage, ButtonFocusImage, TextFile, Title, Caption,
    CaptionClicked, CaptionSelected, CaptionSelectedClicked, CaptionDisabled, FileName, Function, FunctionParms,
    Wildcard,
};

struct SettingName {
    const char* name;
    Setting setting;
};

// findSetting keeps pointers into this table, and a name has to be shorter than kLongest or its
// bucket would lie outside the array.
constexpr SettingName kSettings[] = {
    {kAttrPosition, Setting::Position},
    {kAttrBgColor, Setting::BgColor},
    {kAttrFgColor, Setting::FgColor},
    {kAttrSize, Setting::Size},
    {kAttrStyle, Setting::Style},
    {kAttrExStyle, Setting::ExStyle},
    {kAttrMode, Setting::Mode},
    {kAttrSash, Setting::Sash},
    {kAttrImageDir, Setting::ImageDir},
    {kAttrImageException, Setting::ImageException},
    {kAttrListSize, Setting::ListSize},
    {kAttrButtonTextPosition, Setting::ButtonTextPosition},
    {kAttrButtonFocusRect, Setting::ButtonFocusRect},
    {kAttrButtonColorFace, Setting::ButtonColorFace},
    {kAttrButtonColorFocus, Setting::ButtonColorFocus},
    {kAttrButtonColorShadow, Setting::ButtonColorShadow},
    {kAttrButtonColorOutline, Setting::ButtonColorOutline},
    {kAttrButtonColorAll, Setting::ButtonColorAll},
    {kAttrMouseOverFocus, Setting::MouseOverFocus},
    {kAttrForceHtml, Setting::ForceHtml},
    {kAttrMaxSize, Setting::MaxSize},
    {kAttrMask, Setting::Mask},
    {kAttrFocusDotOnly, Setting::FocusDotOnly},
    {kAttrSkipHighlight, Setting::SkipHighlight},
    {kAttrImage, Setting::Image},
    {kAttrButtonUpImage, Setting::ButtonUpImage},
    {kAttrButtonDownImage, Setting::ButtonDownImage},
    {kAttrButtonDisabledImage, Setting::ButtonDisabledImage},
    {kAttrButtonFocusImage, Setting::ButtonFocusImage},
    {kAttrTextFile, Setting::TextFile},
    {kAttrTitle, Setting::Title},
    {kAttrCaption, Setting::Caption},
    {kAttrCaptionClicked, Setting::CaptionClicked},
    {kAttrCaptionSelected, Setting::CaptionSelected},
    {kAttrCaptionSelectedClicked, Setting::CaptionSelectedClicked},
    {kAttrCaptionDisabled, Setting::CaptionDisabled},
    {kAttrFileName, Setting::FileName},
    {kAttrFunction, Setting::Function},
    {kAttrFunctionParms, Setting::FunctionParms},
    {kAttrWildcard, Setting::Wildcard},
};

// The settings by their names, which compare ignoring case (ASCII). Every setting of every
// control is looked up here: the names are kept by length and first letter, so a name is
// compared with one or two candidates.
const SettingName* findSetting(const CStdString& name) {
    constexpr std::size_t kLongest = 32;
    const auto bucketOf = [](std::string_view text) {
        const char first = toCUpper(text.front());
        // Length and letter make one index: a four-letter name starting with S gives 4 * 27 + 18 =
        // 126, and 26 stands for a first character that is no letter. The longest name let in, 31
        // characters, gives at most 863, the last of the 864 buckets.
        return text.size() * 27 + (first >= 'A' && first <= 'Z' ? first - 'A' : 26);
    };
    using Buckets = std::array<std::vector<const SettingName*>, kLongest * 27>;
    static const Buckets* buckets = [&] {
        auto* table = new Buckets;
        for (const SettingName& entry : kSettings) (*table)[bucketOf(entry.name)].push_back(&entry);
        return table;
    }();
    // An empty name has no first letter for bucketOf to read, and a longer one would index past
    // the buckets.
    if (name.empty() || name.size() >= kLongest) return nullptr;
    // The names of one bucket have the length of the name looked up.
    for (const SettingName* entry : (*buckets)[bucketOf(name)])
        if (equalNoCase(name.data(), name.size(), entry->name, name.size())) return entry;
    return nullptr;
}

void logParseError(const CStdString& text) { getDebugLog() << kParseLogPrefix << text << std::endl; }

// The first N parts as numbers; false when the value has fewer. Nothing is copied: the
// geometry of every control goes through here.
template <std::size_t N>
bool leadingNumbers(std::string_view value, std::array<int, N>& numbers) {
    std::array<std::string_view, N> parts;
    // The count covers all parts, not just the N stored, so "10,20,30" passes for two numbers and
    // the 30 is dropped, while "10," has one part and fails. On failure numbers is left untouched.
    if (splitAttributeValue(value, ',', parts.data(), N) < N) return false;
    for (std::size_t i = 0; i < N; ++i) numbers[i] = parseAttributeNumber(parts[i]);
    return true;
}

// At least three parts: red, green and blue, each cut to its low 8 bits; else the fallback.
wxColour parseColour(const CStdString& value, const wxColour& fallback) {
    std::array<int, 3> rgb{};
    if (!leadingNumbers(value, rgb)) return fallback;
    // Values outside a byte wrap rather than stop: "256,-1,300" becomes 0, 255, 44.
    return wxColour(static_cast<unsigned char>(rgb[0] & 0xFF), static_cast<unsigned char>(rgb[1] & 0xFF),
                    static_cast<unsigned char>(rgb[2] & 0xFF));
}

// Style names joined by "|", each looked up; unknown names add nothing.
std::int32_t parseStyle(const CStdString& value) {
    // The parts below are views into names, which therefore has to stay alive and unchanged until
    // the loop is done.
    const CStdString names = resolveText(value);
    std::array<std::string_view, 8> few;
    std::vector<std::string_view> many;
    std::string_view* parts = few.data();
    const std::size_t count = splitAttributeValue(names, '|', parts, few.size());
    // Up to eight names need no heap for their parts. With more, the first pass has still counted
    // them all, so the second one splits again into a vector of that size.
    if (count > few.size()) {
        many.resize(count);
        parts = many.data();
        splitAttributeValue(names, '|', parts, count);
    }
    // Collected unsigned so that the top bit can be set like the others. A value without a known
    // name gives 0, which differs from the -1 that Reset leaves in style for anything but the main
    // window.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t found = 0;
        if (elementStyleNames().lookup(CStdString(parts[i]), found)) bits |= found;
    }
    return static_cast<std::int32_t>(bits);
}

bool isTrue(const CStdString& value) { return value.EqualsNoCase("true"); }

// The caption rule: leading blanks off the resolved value, resolved once more.
CStdString captionOf(const CStdString& resolved) {
    std::size_t blanks = 0;
    while (blanks < resolved.size() && isCSpace(static_cast<unsigned char>(resolved[blanks]))) ++blanks;
    // Apply has already resolved the value, so the blanks removed are those of the result; blanks
    // at its end stay.
    return resolveText(blanks == 0 ? resolved : CStdString(resolved.substr(blanks)));
}

bool existsAsFile(const CStdString& path) { return FileFinder(PathObject(path)).hasEntry; }

}  // namespace

// The parts are views into text and last no longer than it does. The return value counts every
// part, even beyond room, and nothing is stored past room, so a null array with room 0 just
// counts.
std::size_t splitAttributeValue(std::string_view text, char delimiter, std::string_view* parts, std::size_t room) {
    // As the tokenizer cuts with trimming: every part trimmed, and an empty last part (a
    // value ending in the delimiter, or a blank value) is no part.
    std::size_t count = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(delimiter, begin), text.size());
        std::string_view part = text.substr(begin, end - begin);
        while (!part.empty() && isCSpace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
        while (!part.empty() && isCSpace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
        // Only the last part is dropped when empty: "a, b ," gives a and b, "a,,b" gives three
        // parts with an empty middle one, and an empty text gives none.
        const bool last = end == text.size();
        if (!(last && part.empty())) {
            if (count < room) parts[count] = part;
            ++count;
        }
        if (last) return count;
        // After a closing delimiter begin equals the text's size, which substr still accepts; it
        // yields the empty last part that ends the loop.
        begin = end + 1;
    }
}

std::vector<CStdString> splitAttributeValue(const CStdString& value, char delimiter) {
    std::vector<std::string_view> parts(splitAttributeValue(value, delimiter, nullptr, 0));
    splitAttributeValue(value, delimiter, parts.data(), parts.size());
    return std::vector<CStdString>(parts.begin(), parts.end());
}

// Reading stops at the first other character: "-12px" gives -12, and an empty text or "abc" gives
// 0.
int parseAttributeNumber(std::string_view text) {
    // Only a sign and digits count: no leading blanks, no "0x". A number beyond 32 bits
    // stops at the limit.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
    // One more than the largest int, because the negative range reaches that far: "-3000000000"
    // ends at -2147483648 and "3000000000" at 2147483647. Capping at each digit also keeps the
    // long long from overflowing.
    constexpr long long kBeyond = 2147483648LL;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), kBeyond);
    }
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(std::min(value, kBeyond - 1));
}

CStdString descriptionBaseFolder() {
    return SystemPath(SystemPath::kProgramFolder).getParent().getFolder();
}

// Takes the system colours once per object, so a later change of them does not reach Reset. The
// places in resetColours_ are fixed by Reset's indices: face, focus, shadow, outline, background,
// foreground.
ElementAttributes::ElementAttributes()
    : resetColours_{getSystemColour(kColourButtonFace),   getSystemColour(kColour3dDarkShadow),
                    getSystemColour(kColourButtonShadow), getSystemColour(kColourButtonHighlight),
                    wxColour(0, 0, 0),                    wxColour(255, 255, 255)} {
    if (elementStyleNames().empty()) fillStyleNameTable(elementStyleNames());
}

// Leaves imageDir, imageException, listSize, fileName, function, functionParms and wildcard alone,
// so these keep the values of an earlier Apply.
void ElementAttributes::Reset(bool mainWindow) {
    disabledImage.clear();
    downImage.clear();
    upImage.clear();
    focusImage.clear();
    textPosition = {0, 0};
    focusRect = {0, 0, 0, 0};
    title.clear();
    backgroundColour = resetColours_[4];
    foregroundColour = resetColours_[5];
    position = {-1, -1};
    size = {-1, -1};
    style = mainWindow ? static_cast<std::int32_t>(kDefaultFrameStyle) : -1;
    exStyle = 0;
    imagePath.clear();
    caption.clear();
    captionSelected.clear();
    captionClicked.clear();
    captionSelectedClicked.clear();
    captionDisabled.clear();
    sash = 0;
    mode = -1;
    forceHtml = false;
    mouseOverFocus = false;
    maxSize = 0;
    buttonFaceColour = resetColours_[0];
    buttonFocusColour = resetColours_[1];
    buttonShadowColour = resetColours_[2];
    buttonOutlineColour = resetColours_[3];
    mask.clear();
    focusDotOnly = false;
    skipHighlight = false;
}

bool ElementAttributes::Apply(const CStdString& name, const CStdString& asWritten) {
    const SettingName* entry = findSetting(name);
    // An unknown name is no error: it is ignored and reported as success.
    if (!entry) return true;

    CStdString resolved;
    if (entry->setting >= Setting::Image) resolved = resolveText(asWritten);
    const CStdString& value = entry->setting >= Setting::Image ? resolved : asWritten;
    switch (entry->setting) {
        case Setting::Position: {
            std::array<int, 2> numbers{};
            if (!leadingNumbers(value, numbers)) {
                logParseError("Position property is not defined correctly.");
                return false;
            }
            position = numbers;
            return true;
        }
        case Setting::Size: {
            std::array<int, 2> numbers{};
            // A malformed size goes back to the unset pair of Reset and is not logged, where a
            // malformed position makes Apply fail.
            size = leadingNumbers(value, numbers) ? numbers : std::array<int, 2>{-1, -1};
            return true;
        }
        case Setting::ButtonTextPosition: {
            std::array<int, 2> numbers{};
            if (!leadingNumbers(value, numbers)) {
                // The pair set before stays: "40" alone is logged and changes nothing.
                logParseError("Button Text Position property is not defined correctly.");
            } else {
                textPosition = numbers;
            }
            return true;
        }
        case Setting::ButtonFocusRect: {
            std::array<int, 4> numbers{};
            if (!leadingNumbers(value, numbers)) {
                logParseError("Button Focus Rect property is not defined correctly.");
            } else {
                focusRect = numbers;
            }
            return true;
        }
        case Setting::BgColor: backgroundColour = parseColour(value, wxColour(0, 0, 0)); return true;
        case Setting::FgColor: foregroundColour = parseColour(value, wxColour(255, 255, 255)); return true;
        case Setting::ButtonColorFace:
            buttonFaceColour = parseColour(value, getSystemColour(kColourButtonFace));
            return true;
        case Setting::ButtonColorFocus:
            buttonFocusColour = parseColour(value, getSystemColour(kColourHighlight));
            return true;
        case Setting::ButtonColorShadow:
            buttonShadowColour = parseColour(value, getSystemColour(kColourButtonShadow));
            return true;
        case Setting::ButtonColorOutline:
            buttonOutlineColour = parseColour(value, getSystemColour(kColourButtonHighlight));
            return true;
        case Setting::ButtonColorAll:
            // The one value is parsed four times because each colour has its own fallback when it
            // is malformed; a good value gives all four the same colour.
            buttonFaceColour = parseColour(value, getSystemColour(kColourButtonFace));
            buttonFocusColour = parseColour(value, getSystemColour(kColourHighlight));
            buttonShadowColour = parseColour(value, getSystemColour(kColourButtonShadow));
            buttonOutlineColour = parseColour(value, getSystemColour(kColourButtonHighlight));
            return true;
        case Setting::Style: style = parseStyle(value); return true;
        case Setting::ExStyle: exStyle = parseStyle(value); return true;
        case Setting::Mode: {
            std::uint32_t found = 0;
            // Mode takes a single name, as written and not split at "|"; an unknown one leaves the
            // mode as it was.
            if (elementStyleNames().lookup(value, found)) mode = static_cast<int>(found);
            return true;
        }
        // Scaled here, where position and size are stored as written: "200" becomes 250 at a scale
        // of 1.25 and stays 200 at 1.0.
        case Setting::Sash: sash = scaleOutsideTolerance(parseAttributeNumber(value)); return true;
        case Setting::ImageDir: imageDir = value; return true;
        case Setting::ImageException: imageException = value; return true;
        case Setting::ListSize: listSize = parseAttributeNumber(value); return true;
        case Setting::MouseOverFocus: mouseOverFocus = isTrue(value); return true;
        case Setting::ForceHtml: forceHtml = isTrue(value); return true;
        case Setting::MaxSize: maxSize = parseAttributeNumber(value); return true;
        case Setting::Mask: mask = value; return true;
        case Setting::FocusDotOnly: focusDotOnly = isTrue(value); return true;
        case Setting::SkipHighlight: skipHighlight = isTrue(value); return true;
        case Setting::Image: return applyImage(value, nullptr);
        case Setting::ButtonUpImage: applyImage(value, &upImage); return true;
        case Setting::ButtonDownImage: applyImage(value, &downImage); return true;
        case Setting::ButtonDisabledImage: applyImage(value, &disabledImage); return true;
        case Setting::ButtonFocusImage: applyImage(value, &focusImage); return true;
        case Setting::TextFile: return applyTextFile(value);
        case Setting::Title: title = captionOf(value); return true;
        case Setting::Caption: caption = captionOf(value); return true;
        case Setting::CaptionClicked: captionClicked = captionOf(value); return true;
        case Setting::CaptionSelected: captionSelected = captionOf(value); return true;
        case Setting::CaptionSelectedClicked: captionSelectedClicked = captionOf(value); return true;
        case Setting::CaptionDisabled: captionDisabled = captionOf(value); return true;
        case Setting::FileName: fileName = value; return true;
        case Setting::Function: function = value; return true;
        case Setting::FunctionParms: functionParms = value; return true;
        case Setting::Wildcard: wildcard = resolveText(value); return true;
    }
    return true;
}

// The image rule: only BMP and JPG files of the folder "Config\Image". For IMAGE a format
// or file that cannot be used fails the element; a button image is only logged.
bool ElementAttributes::applyImage(const CStdString& value, CStdString* buttonField) {
    const std::size_t dot = value.rfind('.');
    // A name without a dot passes the format check as BMP, but the path keeps the name as written,
    // with no extension added.
    CStdString extension = dot == CStdString::npos ? CStdString("BMP") : CStdString(value.substr(dot + 1));
    extension.MakeUpper();
    std::uint32_t format = 0;
    if (!elementStyleNames().lookup(extension, format)) {
        logParseError("Image format not supported: " + extension + "(Filename: " + value + ")");
        // For a button image the check only logs: the file is still looked for and used when it
        // exists.
        if (!buttonField) return false;
    }
    const CStdString path =
        descriptionBaseFolder() + "\\" + kConfigFolderName + "\\" + kImageFolderName + "\\" + value;
    const bool exists = existsAsFile(path);
    if (!exists) logParseError("Image file not found: " + path);
    if (buttonField) {
        if (exists) *buttonField = path;
        return true;
    }
    // Here a missing file clears the path, where a button's field keeps what it held, so no
    // earlier image stands in for one that was not found.
    imagePath = exists ? path : CStdString();
    return exists;
}

// The text-file rule: a bare name is looked for in "Config" and then in the folder named
// after the interface language, both beside the program's folder.
bool ElementAttributes::applyTextFile(const CStdString& value) {
    PathObject path(value);
    // A value that names a folder skips the search and goes to appendTextFile as given.
    if (!path.hasFolder()) {
        const CStdString base = descriptionBaseFolder();
        const std::vector<CStdString> folders{base + "\\" + kConfigFolderName, base + "\\" + NlsFile::GetLanguage()};
        if (!findFileInFolders(path, folders)) {
            logParseError("Text file not found:" + value);
            return false;
        }
    }
    // The text replaces the caption, which is cleared only after the search: a bare name not found
    // leaves the caption as it was, whereas a file that then fails to be read has already cost it.
    // Unlike a Caption value, the text is not resolved here.
    caption.clear();
    if (!appendTextFile(path, caption)) {
        logParseError("Text file not found:" + value);
        return false;
    }
    return true;
}
