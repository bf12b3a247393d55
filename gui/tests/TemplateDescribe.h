/*
 * Turns the templates built from a window description into lines of text, so that a test can
 * compare a whole result and a failure shows the difference as readable text. describeTemplates
 * walks the map and calls describeItem for each item, which ends its line with what describeData
 * makes of the item's control data. Flags, masks and other extras are mostly written only when
 * they depart from the usual, which keeps expected lines short. Nothing here changes or takes over
 * the data.
 */
#pragma once
// Template maps and items as one text line each, so tests compare them whole.

#include <cstdio>
#include <string>
#include <vector>

#include "gui/BoxData.h"
#include "gui/ControlData.h"
#include "gui/LangBitmapList.h"
#include "gui/TemplateItem.h"

namespace guitest {

// The cast makes a negative value print as its 32-bit pattern: -1 gives "ffffffff". Eight digits
// and the end mark fit the buffer easily.
inline std::string hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

// "unset" keeps a colour that was never given apart from black, which gives "0,0,0". Transparency
// is not written.
inline std::string colourText(const wxColour& colour) {
    if (!colour.IsOk()) return "unset";
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," + std::to_string(colour.Blue());
}

inline std::string joined(const std::vector<CStdString>& texts) {
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "" : "|") + text;
    return out;
}

// Each column brings its own leading blank, so the result is appended as it is and no columns add
// nothing: a heading "Name" of width 80 gives " col=Name:80".
inline std::string columnsText(const std::vector<ColumnInfo>& columns) {
    std::string out;
    for (const auto& column : columns) out += " col=" + column.heading + ":" + std::to_string(column.width);
    return out;
}

// The first cast that fits decides the line, so a class derived from another listed here has to be
// tried before its base. A kind of data that needs a line of its own must go above the final
// return, which takes whatever is left.
inline std::string describeData(const ControlData* data) {
    if (!data) return "none";
    const std::string text = "'" + data->GetText() + "'";
    if (auto* browse = dynamic_cast<const BrowseButtonData*>(data))
        return "Browse " + text + " edit=" + browse->getEditBoxId() + " wildcard=" + browse->GetWildcard() +
               (browse->isDefault ? " default" : "") + (browse->simple ? "" : " nonsimple");
    if (auto* button = dynamic_cast<const ButtonData*>(data)) {
        std::string out = "Button " + text + (button->isDefault ? " default" : "") + (button->simple ? "" : " nonsimple");
        // Only the states whose caption differs from the button's text are written: text "OK" with
        // "Go" for state 2 adds " s2='Go'".
        for (int state = 1; state <= 4; ++state)
            if (button->GetCaption(state) != data->GetText()) out += " s" + std::to_string(state) + "='" + button->GetCaption(state) + "'";
        return out;
    }
    if (auto* splitter = dynamic_cast<const SplitterData*>(data))
        return "Splitter " + text + " name=" + splitter->GetName() + " sash=" + std::to_string(splitter->sash) +
               " mode=" + std::to_string(splitter->mode);
    if (auto* video = dynamic_cast<const AviData*>(data)) return "Avi " + text + " file=" + video->GetFile();
    if (auto* window = dynamic_cast<const WindowData*>(data))
        return "Window " + text + " name=" + window->GetName() + " bg=" + colourText(window->backgroundColour) +
               " fg=" + colourText(window->foregroundColour) +
               (window->GetBackgroundImage() ? " image" : "");
    if (auto* static_ = dynamic_cast<const TextData*>(data)) return "Text " + text + (static_->forceHtml ? " html" : "");
    if (auto* tree = dynamic_cast<const TreeControlData*>(data)) return "Tree " + text + " root=" + tree->getRootName();
    if (auto* box = dynamic_cast<const BoxData*>(data)) {
        // The cast only makes the getters below callable on a const object. The box's text is not
        // in its line, so a comparison does not notice a difference there.
        auto* list = const_cast<BoxData*>(box);
        std::string out = "Box items=" + joined(list->GetItems()) + columnsText(list->GetColumns());
        for (const auto& image : list->GetItemImages()) out += " img=" + image.state + ":" + image.file;
        return out + (list->GetSkipHighlight() ? " skip" : "");
    }
    if (auto* grid = dynamic_cast<const GridData*>(data))
        return "Grid " + text + " max=" + std::to_string(grid->GetMaxSize()) +
               columnsText(const_cast<GridData*>(grid)->GetColumns());
    if (auto* images = dynamic_cast<const ImageListData*>(data)) {
        std::string out = "Images max=" + std::to_string(images->GetMaxSize()) + " rows=" + std::to_string(images->listSize);
        // An image list that was not made adds no names; max and rows are written either way.
        if (const LangBitmapList* list = images->GetImageList())
            for (int i = 0; i < list->GetCount(); ++i) out += " " + list->GetName(i);
        return out;
    }
    return "Control " + text + " max=" + std::to_string(data->GetMaxSize());
}

// An item without a mask reads like "ok kind=1 at=10,20 size=75,23 style=50010000 ex=0 | Button
// 'OK'". Styles are in hex, positions and sizes in decimal; an item without control data ends in
// "| none".
inline std::string describeItem(const TemplateItem& item) {
    return item.name + " kind=" + std::to_string(item.kind) + " at=" + std::to_string(item.x) + "," +
           std::to_string(item.y) + " size=" + std::to_string(item.width) + "," + std::to_string(item.height) +
           " style=" + hex(item.style) + " ex=" + hex(item.exStyle) + (item.mask.empty() ? "" : " mask=" + item.mask) +
           " | " + describeData(item.controlData);
}

// A template without items still gives its "[name]" line. The templates come in the map's own
// order, and each entry must point to a list, since it is dereferenced unchecked.
inline std::vector<std::string> describeTemplates(const TemplateMap& templates) {
    std::vector<std::string> lines;
    for (const auto& [name, items] : templates) {
        lines.push_back("[" + name + "]");
        for (const TemplateItem& item : *items) lines.push_back(describeItem(item));
    }
    return lines;
}

}  // namespace guitest
