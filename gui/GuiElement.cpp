/*
 * Turns an XML window description into a map of named window templates, with one item and one
 * heap-made control description for each control element read. BuildTemplates recurses through
 * windows and included files; at each level BuildTemplate walks the control children, and
 * ParseElement picks the table row whose reader does the work. A reader sees the element through a
 * KindReading: it resets the shared attribute record, applies the child elements to it, and only
 * then copies geometry and values out. Descriptions collect in the parsing element and are moved
 * up level by level, also after a failure, so the root ends up holding them. Once valid_ is false,
 * no further window is built.
 */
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
#include "gui/ControlKinds.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiNames.h"
#include "gui/LangBitmapList.h"
#include "gui/LeafControls.h"
#include "gui/MachineImage.h"
#include "gui/PageScript.h"
#include "platform/Paths.h"

namespace {

// Windows inside windows beyond this depth fail the build rather than the stack.
constexpr int kMaxWindowDepth = 64;

void logParseError(const CStdString& text) { getDebugLog() << kParseLogPrefix << text << std::endl; }

// Reports whether the attribute is present, whatever its text; value keeps its old content when it
// is absent. readButton relies on this, taking the default flag from presence alone.
bool attribute(const XmlElement& element, const char* name, CStdString& value) {
    const CStdString* found = element.findAttribute(name);
    if (!found) return false;
    value = *found;
    return true;
}

// Names compare ignoring case; the lengths first, as most names differ in length.
bool sameName(const CStdString& text, std::string_view name) {
    return equalNoCase(text.data(), text.size(), name.data(), name.size());
}

bool named(const XmlElement& element, const char* name) { return sameName(element.name(), name); }

// The texts of the children of a special child ("DATA", "COLUMNS", "ItemImages").
void collectTexts(const XmlElement& holder, bool resolve, std::vector<CStdString>& out) {
    // Order is kept and the entries' own element names are not looked at. Texts are appended, so a
    // holder element that occurs twice adds to the same list.
    for (const XmlElement* entry : holder.children())
        out.push_back(resolve ? resolveText(entry->text()) : entry->text());
}

// A bare file name lies in the program's folder.
CStdString inProgramFolder(const CStdString& fileName) {
    // Only a name without a folder is moved; one that names a folder keeps it.
    PathObject path(fileName);
    if (!path.hasFolder()) path.setFolder(SystemPath(SystemPath::kProgramFolder).getFolder());
    return path.getFullPath();
}

// The window's background: the image file in its own format, scaled like other pixel values
// that are left alone near 96 pixels per inch.
wxBitmap* loadBackground(const CStdString& path) {
    wxImage image;
    // A picture that cannot be loaded gives null, which readWindow passes on as the background
    // without failing the element.
    if (!loadMachineImage(path, image)) return nullptr;
    const double factor = getDpiScale();
    if (dpiScaleOutsideTolerance(factor)) {
        // The lower bound of 1 matters when the factor shrinks a very small picture: an image
        // cannot be rescaled to a side of zero.
        const int width = std::max(1, scaleByFactor(image.GetWidth(), factor));
        const int height = std::max(1, scaleByFactor(image.GetHeight(), factor));
        image.Rescale(width, height);
    }
    return new wxBitmap(image);
}

// The language codes of the pictures in the folder: "xx" or "xx_YY", lower-cased, in the
// order the listing gives them, without the exceptions.
std::vector<CStdString> languagePictures(const CStdString& folder, const std::vector<CStdString>& exceptions) {
    std::vector<CStdString> codes;
    FileFinder finder(PathObject(folder + "\\*.bmp"));
    if (!finder.hasEntry) return codes;
    // The entry found by the constructor is handled before next() is called, so the loop tests at
    // its end and the empty listing has to be turned away above.
    do {
        CStdString code = finder.getFileName();
        const std::size_t dot = code.rfind('.');
        if (dot != CStdString::npos) code = code.substr(0, dot);
        code.MakeLower();
        // Inside do-while, continue jumps to the condition, so finder.next() still advances. For
        // example "pt_BR.bmp" has become "pt_br" (5 characters, "_" at index 2) and stays, while
        // "flag.bmp" has become "flag" and is dropped.
        if (code.size() != 2 && !(code.size() == 5 && code[2] == '_')) continue;
        bool excepted = false;
        for (const CStdString& exception : exceptions) excepted = excepted || code.CompareNoCase(exception) == 0;
        if (!excepted) codes.push_back(code);
    } while (finder.next());
    return codes;
}

}  // namespace

GuiElement::GuiElement(const XmlElement& node) : node_(&node) {}

// The static empty element lets an object without a node be walked like an element without
// children or attributes, so callers need no null check.
const XmlElement& GuiElement::node() const {
    static const XmlElement empty;
    return node_ ? *node_ : empty;
}

// Appends to out without clearing it, which is what lets takeControlData gather from several
// elements into one list.
void GuiElement::GetControlData(ControlDataList& out) const {
    out.insert(out.end(), descriptions_.begin(), descriptions_.end());
}

// The source is cleared right after the copy, so a description is listed by one holder at a time.
// Without that, a reused parser would hand over the same pointers again and they would be deleted
// twice.
void GuiElement::takeControlData(GuiElement& from) {
    from.GetControlData(descriptions_);
    from.ClearControlData();
}

// Looks at the element name alone. The TYPE attribute is weighed later, in ParseElement, so a
// known name can still end without a row and fail there.
bool GuiElement::IsKnownType(const CStdString& name) {
    for (const ControlKindRow& row : controlKinds()) {
        if (sameName(name, row.element)) return true;
    }
    return false;
}

bool GuiElement::ParseAttributes(const CStdString& name, const CStdString& value) {
    return attributes_.Apply(name, value);
}

// One parser and one item serve all children: push_back stores a copy of the item, and the
// parser's descriptions are emptied after each child. The first child that fails ends the loop,
// yet the template returned still holds the items before it.
WindowTemplate* GuiElement::BuildTemplate() {
    auto* windowTemplate = new WindowTemplate;
    windowTemplate->reserve(node().children().size());
    GuiElement parser;
    TemplateItem item;
    for (const XmlElement* child : node().children()) {
        // Children that are no control kind are passed over, not treated as errors.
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

// Width and height are compared separately, so the result need not be the size of one real window:
// 800x300 and 400x600 give 800x600. Windows nested deeper or pulled in by includes are not
// counted.
std::array<int, 2> GuiElement::LargestWindow() const {
    std::array<int, 2> largest{0, 0};
    ElementAttributes settings;
    for (const XmlElement* window : node().children()) {
        if (!named(*window, kElementWindow)) continue;
        // As the window reads its settings: its first PROPERTIES, the last SIZE in it.
        const auto properties = std::find_if(window->children().begin(), window->children().end(),
                                             [](const XmlElement* child) { return named(*child, kElementProperties); });
        if (properties == window->children().end()) continue;
        // Without the reset, a window whose PROPERTIES give no size would be measured with the
        // size of the window before it.
        settings.Reset(false);
        for (const XmlElement* property : (*properties)->children())
            if (named(*property, kAttrSize)) settings.Apply(property->name(), property->text());
        for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = std::max(largest[i], settings.GetSize()[i]);
    }
    return largest;
}

bool GuiElement::BuildTemplates(TemplateMap& templates, const CStdString& name) {
    // The outermost call starts with no file read and at depth 0. The fitting step below runs
    // whatever the result, over the templates built up to a failure.
    const bool built = buildTemplates(templates, name, IncludeChain(), 0);
    // Made smaller to fit the screen, the description keeps every button's caption whole.
    fitTextToRoom([&templates] {
        // The item sizes compared here have already been through scaleGeometry, so captions are
        // measured against the buttons as they will be laid out. One caption that does not fit
        // settles the answer.
        for (const auto& [window, items] : templates) {
            for (const TemplateItem& item : *items)
                if (!buttonCaptionsFit(item.controlData, wxSize(item.width, item.height))) return false;
        }
        return true;
    });
    return built;
}

// Stores the element's own template first, then goes through its windows and includes. valid_ is
// both the running state and the result; it only ever goes from true to false here.
bool GuiElement::buildTemplates(TemplateMap& templates, const CStdString& name, const IncludeChain& chain,
                                int depth) {
    std::unique_ptr<WindowTemplate> own(BuildTemplate());
    // An element without control items leaves no entry, so a lookup of its name finds nothing.
    // Otherwise the upper-cased key makes names equal regardless of case, and a later window of
    // the same name replaces the earlier template. After a parse failure the partial template is
    // stored too.
    if (!own->empty()) {
        CStdString key(name);
        key.MakeUpper();
        templates[key] = std::move(own);
    }
    if (!valid_) return false;

    // Entries that included files add are walked after the element's own children and
    // those added before; their documents stay open until the walk ends.
    const XmlChildren listed = node().children();
    // Holds plain pointers into the included documents, so it must not be used after those are
    // released.
    std::vector<XmlElement*> added;
    std::vector<std::unique_ptr<XmlDocument>> included;
    // A copy, so files read inside a nested window are not marked for its siblings: two windows
    // may include the same file. Within this element, includes found in an included file go
    // through the same set, which ends a cycle.
    IncludeChain read(chain);
    // Reused for window after window. Its own valid_ stays false after a failure, which does no
    // harm because this element's valid_ then keeps it from being used again.
    GuiElement window;
    // An index is used, and the sizes are read anew on each pass, because added grows during the
    // walk and would invalidate iterators. With 3 listed children, one an include that brings 2
    // entries, i runs from 0 to 4, and 3 and 4 select added[0] and added[1].
    for (std::size_t i = 0; i < listed.size() + added.size(); ++i) {
        const XmlElement& entry = i < listed.size() ? *listed[i] : *added[i - listed.size()];
        if (named(entry, kElementWindow)) {
            CStdString id;
            // Tested before valid_, so a missing id is logged even after an earlier failure. It is
            // also the one error that ends the walk at once.
            if (!attribute(entry, kXmlId, id)) {
                logParseError("Missing id attribute for a Window Element.");
                valid_ = false;
                return false;
            }
            // After a failure the walk goes on without building windows, but later includes are
            // still read and their problems logged.
            if (!valid_) continue;
            // The root runs at depth 0, so windows nested 64 levels below it are still built and a
            // window at level 65 is refused.
            if (depth >= kMaxWindowDepth) {
                logParseError("Window elements nested too deeply: " + id);
                valid_ = false;
                continue;
            }
            window.SetElement(entry);
            valid_ = window.buildTemplates(templates, id, read, depth + 1);
            // Done even when the window failed, and before the object moves to the next window, so
            // its descriptions reach the root in either case.
            takeControlData(window);
        } else if (named(entry, kElementInclude)) {
            PathObject path = SystemPath(SystemPath::kProgramFolder).getParent();
            path.appendFolder(kConfigFolderName);
            path.setFileName(entry.GetText());
            const CStdString file = path.getFullPath();
            // The full path makes different spellings of one file meet in the set, whose order
            // ignores case. If no full path can be had, the path as built serves as the key.
            const std::string normal = plat::fullWindowsPath(file);
            // A file that includes itself, directly or through others, is read once.
            if (!read.insert(normal.empty() ? file : CStdString(normal)).second) {
                logParseError("Include file already read: " + file);
                continue;
            }
            auto document = std::make_unique<XmlDocument>(file);
            // A file that does not parse, or whose root is another element, adds no entries but
            // does not make the build fail.
            const XmlElement* root = document->Parse();
            if (root && named(*root, kElementSecondary)) {
                added.insert(added.end(), root->children().begin(), root->children().end());
            }
            // Moving the pointer leaves the document itself in place, so the nodes in added stay
            // valid until this call returns.
            included.push_back(std::move(document));
        }
    }
    return valid_;
}

void GuiElement::ParseColumnInfo(const CStdString& entry, ColumnInfo& column) {
    // Both fields are set first because the caller's record may hold an earlier column. "Name,120"
    // gives the heading "Name" and width 120; "Name" alone keeps -1.
    column.heading.clear();
    column.width = -1;
    std::string_view parts[2];
    const std::size_t count = splitAttributeValue(entry, ',', parts, 2);
    if (count == 0) return;
    column.heading = resolveText(CStdString(parts[0]));
    if (count > 1) column.width = parseAttributeNumber(parts[1]);
}

void GuiElement::ParseItemImageInfo(const CStdString& entry, ItemImageInfo& image) {
    image.state.clear();
    image.file.clear();
    std::string_view parts[2];
    if (splitAttributeValue(entry, ',', parts, 2) != 2) {
        getDebugLog() << "GuiElement::ParseItemImageInfo" << "Error Parsing " << entry << std::endl;
        return;
    }
    image.state = CStdString(parts[0]);
    image.file = resolveText(CStdString(parts[1]));
}

// False can mean a missing id, no matching row, a reader that gave up, or a refused setting. In
// the last case the description has been made and listed by then, so the caller must take it all
// the same.
bool GuiElement::ParseElement(TemplateItem& item) {
    const XmlElement& xml = node();
    CStdString id;
    if (!attribute(xml, kXmlId, id)) {
        logParseError("Missing id attribute for a Window Element.");
        return false;
    }
    item.SetName(id);
    CStdString type;
    const bool hasType = attribute(xml, kXmlType, type);
    // Passing null keeps an absent TYPE apart from one that is present but empty.
    const ControlKindRow* row = findControlKind(xml.name(), hasType ? &type : nullptr);
    if (!row) return false;  // not a control element
    KindReading reading{*row, xml, id, type, hasType, item, attributes_, descriptions_};
    // The readers carry on after a refused setting and return true from keep(), so the accepted
    // flag has to be asked as well.
    return row->read(reading) && reading.accepted;
}

// --- Reading -----------------------------------------------------------------------------

void KindReading::start(bool mainWindow) {
    // The record belongs to the parser and outlives one element. A reader must call this before
    // applying settings, or those of the previous element would show through.
    item.kind = row.kind;
    attributes.Reset(mainWindow);
}

void KindReading::setting(const XmlElement& child) {
    if (accepted && !attributes.Apply(child.name(), child.text())) accepted = false;
}

void KindReading::allSettings() {
    for (const XmlElement* child : xml.children()) setting(*child);
}

void KindReading::startWithSettings(bool withMask) {
    start();
    allSettings();
    geometry(withMask);
}

// Splits the children in two: named holders fill their lists, and the rest reach the attribute
// record. A holder has to be caught here, since as a setting it could be refused and fail the
// element.
void KindReading::settingsBeside(std::initializer_list<Texts> lists) {
    for (const XmlElement* child : xml.children()) {
        const Texts* found = nullptr;
        for (const Texts& list : lists) {
            if (named(*child, list.element)) found = &list;
        }
        if (found) {
            collectTexts(*child, named(*child, kElementData), *found->texts);
        } else {
            setting(*child);
        }
    }
}

void KindReading::geometry(bool withMask) {
    // Copies what the record holds at this moment, so it belongs after the last setting. Without
    // withMask the item's mask is not touched.
    scaleGeometry(item, attributes.GetPosition(), attributes.GetSize());
    item.style = attributes.style;
    item.exStyle = attributes.exStyle;
    if (withMask) item.SetMask(attributes.GetMask());
}

// Runs for refused elements too; the entry in descriptions is what keeps such a description from
// being lost.
bool KindReading::keep(ControlData* description) {
    item.controlData = description;
    descriptions.push_back(description);
    return true;
}

namespace {

// The name and title of a window or splitter, and the description kept.
bool keepWindow(KindReading& r, WindowData* window) {
    window->SetName(r.id);
    // An empty title is not set, leaving the description's text as its constructor made it.
    if (!r.attributes.GetTitle().empty()) window->SetText(r.attributes.GetTitle());
    return r.keep(window);
}

// The parameter is generic because list and grid data are different types that share only the form
// of AddColumn. Columns are added in the order of the entries.
void addColumns(const std::vector<CStdString>& entries, auto& description) {
    for (const CStdString& entry : entries) {
        ColumnInfo column;
        GuiElement::ParseColumnInfo(entry, column);
        description.AddColumn(column.heading, column.width);
    }
}

}  // namespace

bool readWindow(KindReading& r) {
    // The main window's id, in any case, selects its own default style in the reset; settings
    // applied afterwards can still change it.
    r.start(r.id.EqualsNoCase(kMainWindowId));
    // A window's settings lie in its first PROPERTIES child; its other children are its
    // controls.
    for (const XmlElement* child : r.xml.children()) {
        if (!named(*child, kElementProperties)) continue;
        for (const XmlElement* property : child->children()) r.setting(*property);
        break;
    }
    r.geometry(false);
    auto* window = new WindowData;
    window->backgroundColour = r.attributes.GetBackgroundColour();
    window->foregroundColour = r.attributes.GetForegroundColour();
    if (!r.attributes.GetImagePathText().empty())
        window->SetBackgroundImage(loadBackground(r.attributes.GetImagePathText()));
    return keepWindow(r, window);
}

bool readSplitter(KindReading& r) {
    r.start(r.id.EqualsNoCase(kMainWindowId));
    // Unlike a window, a splitter has its settings as direct children, with no PROPERTIES element
    // between.
    r.allSettings();
    r.geometry(false);
    auto* splitter = new SplitterData;
    // Sash and mode are taken over as read; geometry() scales only position and size.
    splitter->sash = r.attributes.sash;
    splitter->mode = r.attributes.mode;
    return keepWindow(r, splitter);
}

bool readMenu(KindReading& r) {
    r.start();
    std::vector<CStdString> items;
    r.settingsBeside({{kElementData, &items}});
    r.geometry(false);
    auto* menu = new BoxData;
    menu->SetItems(items);
    return r.keep(menu);
}

bool readList(KindReading& r) {
    r.start();
    // A list without a TYPE takes its entries from its own DATA child.
    const ListSource source = r.hasType ? listSourceOf(r.type) : ListSource::Items;
    std::vector<CStdString> columns;
    std::vector<CStdString> images;
    std::vector<CStdString> items;
    r.settingsBeside({{kElementColumns, &columns}, {kElementItemImages, &images}, {kElementData, &items}});
    r.geometry(false);
    ListSourceSettings settings;
    // Library, function and parameters are filled in for a custom source alone; for the others the
    // settings stay as constructed.
    if (source == ListSource::Custom) {
        settings.libraryPath = inProgramFolder(r.attributes.GetFileName());
        settings.function = r.attributes.GetFunction();
        settings.functionParms = r.attributes.GetFunctionParms();
    }
    BoxData* list = makeListData(source, settings);
    // With any other source the DATA texts have been collected but are left unused.
    if (source == ListSource::Items) list->SetItems(items);
    list->SetSkipHighlight(r.attributes.skipHighlight);
    addColumns(columns, *list);
    for (const CStdString& entry : images) {
        ItemImageInfo image;
        GuiElement::ParseItemImageInfo(entry, image);
        list->AddItemImage(image.state, image.file);
    }
    return r.keep(list);
}

bool readImageListBox(KindReading& r) {
    r.start();
    r.allSettings();
    PathObject folder;
    folder.setFolder(SystemPath(SystemPath::kProgramParent).getFolder());
    folder.appendFolder(r.attributes.GetImageDir());
    std::vector<CStdString> exceptions;
    for (const CStdString& part : splitWithoutTrimming(r.attributes.GetImageException(), '|')) {
        // Starts as the literal text, so without a page script the exception is used as written.
        // "en|pt_BR" gives two exceptions, which keep en.bmp and pt_BR.bmp out of the language
        // list.
        CStdString resolved(part);
        if (PageScript* script = getPageScript()) script->resolveString(part, resolved);
        exceptions.push_back(resolved);
    }
    std::vector<CStdString> codes;
    // For any other type the code list stays empty, and Load receives the folder with no codes.
    if (r.hasType && r.type.EqualsNoCase(kTypeLanguage)) codes = languagePictures(folder.getFolder(), exceptions);
    r.geometry(false);
    auto* pictures = new LangBitmapList;
    pictures->Load(folder.getFolder(), codes);  // what loaded is kept
    auto* list = new ImageListData;
    list->SetMaxSize(r.attributes.maxSize);
    list->SetImageList(pictures);
    list->listSize = r.attributes.listSize;
    return r.keep(list);
}

bool readTree(KindReading& r) {
    r.startWithSettings(false);
    auto* tree = r.captioned<TreeControlData>();
    // The root name is set only when the attribute exists, so the tree data's own initial name
    // stands otherwise.
    CStdString rootName;
    if (attribute(r.xml, kXmlRootName, rootName)) tree->SetRootName(rootName);
    return r.keep(tree);
}

bool readGrid(KindReading& r) {
    r.start();
    std::vector<CStdString> columns;
    r.settingsBeside({{kElementColumns, &columns}});
    const bool mismatch = r.hasType && r.type.EqualsNoCase(kTypeLangMismatch);
    GridData* grid = makeGridData(mismatch);
    // Only the mismatch grid is filled here, while the description is being read, and before the
    // columns are added.
    if (mismatch) grid->Fill();
    grid->SetText(r.attributes.GetCaption());
    grid->SetMaxSize(r.attributes.maxSize);
    r.geometry(true);
    addColumns(columns, *grid);
    return r.keep(grid);
}

bool readAviWindow(KindReading& r) {
    r.startWithSettings(true);
    auto* video = r.captioned<AviData>();
    video->SetFile(inProgramFolder(r.attributes.GetFileName()));
    return r.keep(video);
}

bool readButton(KindReading& r) {
    CStdString ignored;
    // The value is ignored: even default="false" makes this the default button.
    const bool isDefault = attribute(r.xml, kXmlDefault, ignored);
    CStdString format;
    // A missing FORMAT, or any text other than the non-simple one, leaves the button simple.
    const bool simple = !attribute(r.xml, kXmlFormat, format) || !format.EqualsNoCase(kFormatNonSimple);
    r.startWithSettings(false);
    const ElementAttributes& a = r.attributes;
    auto* button = r.captioned<ButtonData>();
    button->isDefault = isDefault;
    button->simple = simple;
    // Pairs a caption with its state number: 1 is selected, 2 clicked, 3 both, 4 disabled. The
    // plain caption was set by captioned(), and empty ones are skipped below so they do not
    // overwrite anything.
    const std::pair<int, CStdString> captions[] = {{2, a.GetCaptionClicked()},
                                                       {1, a.GetCaptionSelected()},
                                                       {3, a.GetCaptionSelectedClicked()},
                                                       {4, a.GetCaptionDisabled()}};
    for (const auto& [state, caption] : captions) {
        if (!caption.empty()) button->SetCaption(state, caption);
    }
    button->SetColours(a.GetButtonFaceColour(), a.GetButtonFocusColour(), a.GetButtonShadowColour(),
                       a.GetButtonOutlineColour());
    button->SetImages(a.GetUpImage(), a.GetDownImage(), a.GetDisabledImage(), a.GetFocusImage());
    const std::array<int, 4> rect = a.GetFocusRect();
    button->SetFocusRect(rect[0], rect[1], rect[2], rect[3]);
    const std::array<int, 2> text = a.GetTextPosition();
    button->SetTextPosition(text[0], text[1]);
    button->mouseOverFocus = a.mouseOverFocus;
    button->focusDotOnly = a.focusDotOnly;
    return r.keep(button);
}

bool readBrowseButton(KindReading& r) {
    CStdString editBox;
    // Checked before the record is reset or a description made, so giving up here leaves nothing
    // behind. The false result fails the whole build.
    if (!attribute(r.xml, kXmlEditBoxId, editBox)) {
        logParseError("Missing an editBoxId attribute for a browse type button element.");
        return false;
    }
    r.startWithSettings(false);
    auto* browse = r.captioned<BrowseButtonData>();
    // Fixed values: DEFAULT and FORMAT attributes on a browse button have no effect.
    browse->simple = true;
    browse->isDefault = false;
    browse->SetEditBoxId(editBox);
    browse->SetWildcard(r.attributes.GetWildcard());
    return r.keep(browse);
}

bool readEditable(KindReading& r) {
    r.startWithSettings(true);
    auto* edit = r.captioned<ControlData>();
    edit->SetMaxSize(r.attributes.maxSize);
    return r.keep(edit);
}

bool readStaticText(KindReading& r) {
    r.startWithSettings(false);
    auto* text = r.captioned<TextData>();
    text->forceHtml = r.attributes.forceHtml;
    return r.keep(text);
}

bool readGauge(KindReading& r) {
    r.startWithSettings(false);
    // Made without captioned(), so a caption among the settings is accepted but does not become
    // the text.
    auto* gauge = new ControlData;
    gauge->SetText(r.xml.name());  // the element's name as written
    return r.keep(gauge);
}

bool readCaptioned(KindReading& r) {
    r.startWithSettings(false);
    return r.keep(r.captioned<ControlData>());
}
