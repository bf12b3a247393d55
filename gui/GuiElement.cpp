#include "gui/GuiElement.h"

#include <algorithm>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/SystemPath.h"
#include "gui/BoxData.h"
#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiNames.h"
#include "gui/LangBitmapList.h"
#include "gui/PageScript.h"
#include "platform/Paths.h"

namespace {

// Windows inside windows beyond this depth fail the build rather than the stack.
constexpr int kMaxWindowDepth = 64;

// The element names the parser builds, in the order they are tried.
constexpr std::string_view kKnownTypes[] = {
    kElementButton,     kElementGauge,       kElementStaticBox,    kElementComboBox,     kElementStaticText,
    kElementWindow,     kElementSplitter,    kElementRadioButton,  kElementIPAddressBox, kElementEditBox,
    kElementCheckBox,   kElementTree,        kElementListBox,      kElementMenu,         kElementImageListBox,
    kElementGrid,       kElementAviWindow,
};

void logParseError(const CStdStr<char>& text) { getDebugLog() << kParseLogPrefix << text << std::endl; }

bool attribute(const XmlElement& element, const char* name, CStdStr<char>& value) {
    const CStdStr<char>* found = element.findAttribute(name);
    if (!found) return false;
    value = *found;
    return true;
}

// Names compare ignoring case; the lengths first, as most names differ in length.
bool sameName(const CStdStr<char>& text, std::string_view name) {
    return equalNoCase(text.data(), text.size(), name.data(), name.size());
}

bool named(const XmlElement& element, const char* name) { return sameName(element.name(), name); }

// The texts of the children of a special child ("DATA", "COLUMNS", "ItemImages").
void collectTexts(const XmlElement& holder, bool resolve, std::vector<CStdStr<char>>& out) {
    for (const XmlElement* entry : holder.children())
        out.push_back(resolve ? resolveText(entry->text()) : entry->text());
}

// A bare file name lies in the program's folder.
CStdStr<char> inProgramFolder(const CStdStr<char>& fileName) {
    PathObject path(fileName);
    if (!path.hasFolder()) path.setFolder(SystemPath(SystemPath::kProgramFolder).getFolder());
    return path.getFullPath();
}

int buttonKindOf(const CStdStr<char>& type, bool hasType) {
    if (!hasType) return kKindButton;
    if (type.EqualsNoCase(kTypeDirBrowse)) return kKindDirBrowse;
    if (type.EqualsNoCase(kTypeFileBrowse)) return kKindFileBrowse;
    if (type.EqualsNoCase(kTypePrinterBrowse)) return kKindPrinterBrowse;
    if (type.EqualsNoCase(kTypeComputerBrowse)) return kKindComputerBrowse;
    return kKindButton;
}

bool isBrowseKind(int kind) {
    return kind == kKindDirBrowse || kind == kKindFileBrowse || kind == kKindPrinterBrowse ||
           kind == kKindComputerBrowse;
}

// The window's background: the image file in its own format, scaled like other pixel values
// that are left alone near 96 pixels per inch.
wxBitmap* loadBackground(const CStdStr<char>& path) {
    wxImage image;
    if (!loadMachineImage(path, image)) return nullptr;
    const double factor = getDpiScale();
    if (dpiScaleOutsideTolerance(factor)) {
        const int width = std::max(1, scaleByFactor(image.GetWidth(), factor));
        const int height = std::max(1, scaleByFactor(image.GetHeight(), factor));
        image.Rescale(width, height);
    }
    return new wxBitmap(image);
}

// The language codes of the pictures in the folder: "xx" or "xx_YY", lower-cased, in the
// order the listing gives them, without the exceptions.
std::vector<CStdStr<char>> languagePictures(const CStdStr<char>& folder, const std::vector<CStdStr<char>>& exceptions) {
    std::vector<CStdStr<char>> codes;
    FileFinder finder(PathObject(folder + "\\*.bmp"));
    if (!finder.hasEntry) return codes;
    do {
        CStdStr<char> code = finder.getFileName();
        const std::size_t dot = code.rfind('.');
        if (dot != CStdStr<char>::npos) code = code.substr(0, dot);
        code.MakeLower();
        if (code.size() != 2 && !(code.size() == 5 && code[2] == '_')) continue;
        bool excepted = false;
        for (const CStdStr<char>& exception : exceptions) excepted = excepted || code.CompareNoCase(exception) == 0;
        if (!excepted) codes.push_back(code);
    } while (finder.next());
    return codes;
}

}  // namespace

GuiElement::GuiElement(const XmlElement& node) : node_(&node) {}

const XmlElement& GuiElement::node() const {
    static const XmlElement empty;
    return node_ ? *node_ : empty;
}

void GuiElement::GetControlData(ControlDataList& out) const {
    out.insert(out.end(), descriptions_.begin(), descriptions_.end());
}

void GuiElement::takeControlData(GuiElement& from) {
    from.GetControlData(descriptions_);
    from.ClearControlData();
}

bool GuiElement::IsKnownType(const CStdStr<char>& name) {
    for (const std::string_view type : kKnownTypes) {
        if (sameName(name, type)) return true;
    }
    return false;
}

bool GuiElement::ParseAttributes(const CStdStr<char>& name, const CStdStr<char>& value) {
    return attributes_.Apply(name, value);
}

WindowTemplate* GuiElement::BuildTemplate() {
    auto* windowTemplate = new WindowTemplate;
    windowTemplate->reserve(node().children().size());
    GuiElement parser;
    TemplateItem item;
    for (const XmlElement* child : node().children()) {
        if (!IsKnownType(child->name())) continue;
        parser.SetElement(*child);
        const bool parsed = parser.ParseElement(item);
        // A rejected element may have made its description already; it goes to the
        // application with the others, so nothing is lost on the way.
        takeControlData(parser);
        if (!parsed) {
            valid_ = false;
            break;
        }
        windowTemplate->push_back(item);
    }
    return windowTemplate;
}

bool GuiElement::BuildTemplates(TemplateMap& templates, const CStdStr<char>& name) {
    return buildTemplates(templates, name, IncludeChain(), 0);
}

bool GuiElement::buildTemplates(TemplateMap& templates, const CStdStr<char>& name, const IncludeChain& chain,
                                int depth) {
    std::unique_ptr<WindowTemplate> own(BuildTemplate());
    if (!own->empty()) {
        CStdStr<char> key(name);
        key.MakeUpper();
        templates[key] = std::move(own);
    }
    if (!valid_) return false;

    // Entries that included files add are walked after the element's own children and
    // those added before; their documents stay open until the walk ends.
    const XmlChildren listed = node().children();
    std::vector<XmlElement*> added;
    std::vector<std::unique_ptr<XmlDocument>> included;
    IncludeChain read(chain);
    GuiElement window;
    for (std::size_t i = 0; i < listed.size() + added.size(); ++i) {
        const XmlElement& entry = i < listed.size() ? *listed[i] : *added[i - listed.size()];
        if (named(entry, kElementWindow)) {
            CStdStr<char> id;
            if (!attribute(entry, kXmlId, id)) {
                logParseError("Missing id attribute for a Window Element.");
                valid_ = false;
                return false;
            }
            if (!valid_) continue;
            if (depth >= kMaxWindowDepth) {
                logParseError("Window elements nested too deeply: " + id);
                valid_ = false;
                continue;
            }
            window.SetElement(entry);
            valid_ = window.buildTemplates(templates, id, read, depth + 1);
            takeControlData(window);
        } else if (named(entry, kElementInclude)) {
            PathObject path = SystemPath(SystemPath::kProgramFolder).getParent();
            path.appendFolder(kConfigFolderName);
            path.setFileName(entry.GetText());
            const CStdStr<char> file = path.getFullPath();
            const std::string normal = plat::fullWindowsPath(file);
            // A file that includes itself, directly or through others, is read once.
            if (!read.insert(normal.empty() ? file : CStdStr<char>(normal)).second) {
                logParseError("Include file already read: " + file);
                continue;
            }
            auto document = std::make_unique<XmlDocument>(file);
            const XmlElement* root = document->Parse();
            if (root && named(*root, kElementSecondary)) {
                added.insert(added.end(), root->children().begin(), root->children().end());
            }
            included.push_back(std::move(document));
        }
    }
    return valid_;
}

void GuiElement::ParseColumnInfo(const CStdStr<char>& entry, ColumnInfo& column) {
    column.heading.clear();
    column.width = -1;
    std::string_view parts[2];
    const std::size_t count = splitAttributeValue(entry, ',', parts, 2);
    if (count == 0) return;
    column.heading = resolveText(CStdStr<char>(parts[0]));
    if (count > 1) column.width = parseAttributeNumber(parts[1]);
}

void GuiElement::ParseItemImageInfo(const CStdStr<char>& entry, ItemImageInfo& image) {
    image.state.clear();
    image.file.clear();
    std::string_view parts[2];
    if (splitAttributeValue(entry, ',', parts, 2) != 2) {
        getDebugLog() << "GuiElement::ParseItemImageInfo" << "Error Parsing " << entry << std::endl;
        return;
    }
    image.state = CStdStr<char>(parts[0]);
    image.file = resolveText(CStdStr<char>(parts[1]));
}

bool GuiElement::ParseElement(TemplateItem& item) {
    const XmlElement& xml = node();
    CStdStr<char> id;
    if (!attribute(xml, kXmlId, id)) {
        logParseError("Missing id attribute for a Window Element.");
        return false;
    }
    item.SetName(id);
    const CStdStr<char>& element = xml.name();
    const XmlChildren children = xml.children();
    CStdStr<char> type;
    const bool hasType = attribute(xml, kXmlType, type);

    // After the first refused setting no further one is applied, and the element fails.
    bool accepted = true;
    const auto setting = [&](const XmlElement& child) {
        if (accepted && !ParseAttributes(child.name(), child.text())) accepted = false;
    };
    const auto allSettings = [&] {
        for (const XmlElement* child : children) setting(*child);
    };
    const auto start = [&](int kind, bool mainWindow) {
        item.kind = kind;
        attributes_.Reset(mainWindow);
    };
    const auto geometry = [&](bool withMask) {
        scaleGeometry(item, attributes_.GetPosition(), attributes_.GetSize());
        item.style = attributes_.style;
        item.exStyle = attributes_.exStyle;
        if (withMask) item.SetMask(attributes_.GetMask());
    };
    const auto keep = [&](ControlData* description) {
        item.controlData = description;
        descriptions_.push_back(description);
    };
    const auto captioned = [&](ControlData* description) {
        description->SetText(attributes_.GetCaption());
        return description;
    };

    if (sameName(element, kElementWindow) || sameName(element, kElementSplitter)) {
        const bool splitter = sameName(element, kElementSplitter);
        start(splitter ? kKindSplitter : kKindWindow, id.EqualsNoCase(kMainWindowId));
        if (splitter) {
            allSettings();
        } else {
            // A window's settings lie in its first PROPERTIES child; its other children are
            // its controls.
            for (const XmlElement* child : children) {
                if (!named(*child, kElementProperties)) continue;
                for (const XmlElement* property : child->children()) setting(*property);
                break;
            }
        }
        geometry(false);
        WindowData* window = nullptr;
        if (splitter) {
            auto* data = new SplitterData;
            data->sash = attributes_.sash;
            data->mode = attributes_.mode;
            window = data;
        } else {
            window = new WindowData;
            window->backgroundColour = attributes_.GetBackgroundColour();
            window->foregroundColour = attributes_.GetForegroundColour();
            if (!attributes_.GetImagePathText().empty())
                window->SetBackgroundImage(loadBackground(attributes_.GetImagePathText()));
        }
        window->SetName(id);
        if (!attributes_.GetTitle().empty()) window->SetText(attributes_.GetTitle());
        keep(window);
    } else if (sameName(element, kElementMenu)) {
        start(kKindMenu, false);
        std::vector<CStdStr<char>> items;
        for (const XmlElement* child : children) {
            if (named(*child, kElementData)) {
                collectTexts(*child, true, items);
            } else {
                setting(*child);
            }
        }
        geometry(false);
        auto* menu = new BoxData;
        menu->SetItems(items);
        keep(menu);
    } else if (sameName(element, kElementListBox) || sameName(element, kElementComboBox)) {
        start(sameName(element, kElementListBox) ? kKindListBox : kKindComboBox, false);
        const ListSource source = hasType ? listSourceOf(type) : ListSource::Items;
        std::vector<CStdStr<char>> columns;
        std::vector<CStdStr<char>> images;
        std::vector<CStdStr<char>> items;
        bool hasColumns = false;
        bool hasImages = false;
        for (const XmlElement* child : children) {
            if (named(*child, kElementColumns)) {
                hasColumns = true;
                collectTexts(*child, false, columns);
            } else if (named(*child, kElementItemImages)) {
                hasImages = true;
                collectTexts(*child, false, images);
            } else if (named(*child, kElementData)) {
                collectTexts(*child, true, items);
            } else {
                setting(*child);
            }
        }
        geometry(false);
        ListSourceSettings settings;
        if (source == ListSource::Custom) {
            settings.libraryPath = inProgramFolder(attributes_.GetFileName());
            settings.function = attributes_.GetFunction();
            settings.functionParms = attributes_.GetFunctionParms();
        }
        BoxData* list = makeListData(source, settings);
        if (source == ListSource::Items) list->SetItems(items);
        list->SetSkipHighlight(attributes_.skipHighlight);
        if (hasColumns) {
            for (const CStdStr<char>& entry : columns) {
                ColumnInfo column;
                ParseColumnInfo(entry, column);
                list->AddColumn(column.heading, column.width);
            }
        }
        if (hasImages) {
            for (const CStdStr<char>& entry : images) {
                ItemImageInfo image;
                ParseItemImageInfo(entry, image);
                list->AddItemImage(image.state, image.file);
            }
        }
        keep(list);
    } else if (sameName(element, kElementImageListBox)) {
        start(kKindImageListBox, false);
        allSettings();
        PathObject folder;
        folder.setFolder(SystemPath(SystemPath::kProgramParent).getFolder());
        folder.appendFolder(attributes_.GetImageDir());
        std::vector<CStdStr<char>> exceptions;
        for (const CStdStr<char>& part : splitWithoutTrimming(attributes_.GetImageException(), '|')) {
            CStdStr<char> resolved(part);
            if (PageScript* script = getPageScript()) script->resolveString(part, resolved);
            exceptions.push_back(resolved);
        }
        std::vector<CStdStr<char>> codes;
        if (hasType && type.EqualsNoCase(kTypeLanguage)) codes = languagePictures(folder.getFolder(), exceptions);
        geometry(false);
        auto* pictures = new LangBitmapList;
        pictures->Load(folder.getFolder(), codes);  // what loaded is kept
        auto* list = new ImageListData;
        list->SetMaxSize(attributes_.maxSize);
        list->SetImageList(pictures);
        list->listSize = attributes_.listSize;
        keep(list);
    } else if (sameName(element, kElementTree)) {
        start(kKindTree, false);
        allSettings();
        geometry(false);
        auto* tree = new TreeControlData;
        tree->SetText(attributes_.GetCaption());
        CStdStr<char> rootName;
        if (attribute(xml, kXmlRootName, rootName)) tree->SetRootName(rootName);
        keep(tree);
    } else if (sameName(element, kElementGrid)) {
        start(kKindGrid, false);
        std::vector<CStdStr<char>> columns;
        bool hasColumns = false;
        for (const XmlElement* child : children) {
            if (named(*child, kElementColumns)) {
                hasColumns = true;
                collectTexts(*child, false, columns);
            } else {
                setting(*child);
            }
        }
        const bool mismatch = hasType && type.EqualsNoCase(kTypeLangMismatch);
        GridData* grid = makeGridData(mismatch);
        if (mismatch) grid->Fill();
        grid->SetText(attributes_.GetCaption());
        grid->SetMaxSize(attributes_.maxSize);
        geometry(true);
        if (hasColumns) {
            for (const CStdStr<char>& entry : columns) {
                ColumnInfo column;
                ParseColumnInfo(entry, column);
                grid->AddColumn(column.heading, column.width);
            }
        }
        keep(grid);
    } else if (sameName(element, kElementAviWindow)) {
        start(kKindAviWindow, false);
        allSettings();
        geometry(true);
        auto* video = new AviData;
        video->SetText(attributes_.GetCaption());
        video->SetFile(inProgramFolder(attributes_.GetFileName()));
        keep(video);
    } else if (sameName(element, kElementButton)) {
        CStdStr<char> ignored;
        const bool isDefault = attribute(xml, kXmlDefault, ignored);
        const int kind = buttonKindOf(type, hasType);
        CStdStr<char> format;
        const bool simple = !attribute(xml, kXmlFormat, format) || !format.EqualsNoCase(kFormatNonSimple);
        CStdStr<char> editBox;
        if (isBrowseKind(kind) && !attribute(xml, kXmlEditBoxId, editBox)) {
            logParseError("Missing an editBoxId attribute for a browse type button element.");
            return false;
        }
        start(kind, false);
        allSettings();
        geometry(false);
        if (isBrowseKind(kind)) {
            auto* browse = new BrowseButtonData;
            browse->simple = true;
            browse->isDefault = false;
            browse->SetText(attributes_.GetCaption());
            browse->SetEditBoxId(editBox);
            browse->SetWildcard(attributes_.GetWildcard());
            keep(browse);
        } else {
            auto* button = new ButtonData;
            button->isDefault = isDefault;
            button->simple = simple;
            button->SetText(attributes_.GetCaption());
            const std::pair<int, CStdStr<char>> captions[] = {{2, attributes_.GetCaptionClicked()},
                                                               {1, attributes_.GetCaptionSelected()},
                                                               {3, attributes_.GetCaptionSelectedClicked()},
                                                               {4, attributes_.GetCaptionDisabled()}};
            for (const auto& [state, caption] : captions) {
                if (!caption.empty()) button->SetCaption(state, caption);
            }
            button->SetColours(attributes_.GetButtonFaceColour(), attributes_.GetButtonFocusColour(),
                               attributes_.GetButtonShadowColour(), attributes_.GetButtonOutlineColour());
            button->SetImages(attributes_.GetUpImage(), attributes_.GetDownImage(), attributes_.GetDisabledImage(),
                              attributes_.GetFocusImage());
            const std::array<int, 4> rect = attributes_.GetFocusRect();
            button->SetFocusRect(rect[0], rect[1], rect[2], rect[3]);
            const std::array<int, 2> text = attributes_.GetTextPosition();
            button->SetTextPosition(text[0], text[1]);
            button->mouseOverFocus = attributes_.mouseOverFocus;
            button->focusDotOnly = attributes_.focusDotOnly;
            keep(button);
        }
    } else {
        // The kinds whose description is a text and little else.
        struct Simple {
            const char* name;
            int kind;
        };
        static constexpr Simple kSimple[] = {
            {kElementIPAddressBox, kKindIPAddressBox}, {kElementEditBox, kKindEditBox},
            {kElementStaticText, kKindStaticText},     {kElementGauge, kKindGauge},
            {kElementStaticBox, kKindStaticBox},       {kElementRadioButton, kKindRadioButton},
            {kElementCheckBox, kKindCheckBox},
        };
        int kind = kKindNone;
        for (const Simple& entry : kSimple) {
            if (sameName(element, entry.name)) kind = entry.kind;
        }
        if (kind == kKindNone) return false;  // not a control element
        start(kind, false);
        allSettings();
        const bool editable = kind == kKindIPAddressBox || kind == kKindEditBox;
        geometry(editable);
        if (editable) {
            ControlData* edit = captioned(new ControlData);
            edit->SetMaxSize(attributes_.maxSize);
            keep(edit);
        } else if (kind == kKindStaticText) {
            auto* text = new TextData;
            text->SetText(attributes_.GetCaption());
            text->forceHtml = attributes_.forceHtml;
            keep(text);
        } else if (kind == kKindGauge) {
            auto* gauge = new ControlData;
            gauge->SetText(element);
            keep(gauge);
        } else {
            keep(captioned(new ControlData));
        }
    }
    return accepted;
}
