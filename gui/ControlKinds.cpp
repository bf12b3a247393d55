/*
 * Ties each control kind's number, element name and optional TYPE to a default style, a reader and
 * a maker in one constant table. One lookup goes by kind number, the other by element and TYPE.
 * Both scan from the top and return pointers into the table itself, which lasts as long as the
 * program, so a caller may keep a row but never frees it.
 */
#include "gui/ControlKinds.h"

#include "gui/ControlFactory.h"
#include "gui/GuiElement.h"
#include "gui/GuiNames.h"
#include "gui/TemplateItem.h"

namespace {

// kind, element, TYPE, default style, reader, maker
constexpr ControlKindRow kRows[] = {
    {kKindAviWindow, kElementAviWindow, nullptr, kStyleTabTraversal, readAviWindow, makeAviWindow},
    {kKindButton, kElementButton, nullptr, kStyleNoBorder, readButton, makeButton},
    {kKindCheckBox, kElementCheckBox, nullptr, kStyleNoBorder, readCaptioned, makeCheckBox},
    {kKindComboBox, kElementComboBox, nullptr, 0x18, readList, makeComboBox},
    {kKindComputerBrowse, kElementButton, kTypeComputerBrowse, kStyleNoBorder, readBrowseButton, makeBrowseButton},
    {kKindDirBrowse, kElementButton, kTypeDirBrowse, 0x80, readBrowseButton, makeBrowseButton},
    {kKindIPAddressBox, kElementIPAddressBox, nullptr, 0, readEditable, makeIPAddressBox},
    {kKindEditBox, kElementEditBox, nullptr, 0, readEditable, makeEditBox},
    {kKindFileBrowse, kElementButton, kTypeFileBrowse, 0x41, readBrowseButton, makeBrowseButton},
    {kKindGauge, kElementGauge, nullptr, 0x2000020, readGauge, makeGauge},
    {kKindGrid, kElementGrid, nullptr, 0x2040000, readGrid, makeGrid},
    {kKindImageListBox, kElementImageListBox, nullptr, static_cast<std::int32_t>(0x88000000u), readImageListBox,
     makeImageListBox},
    {kKindListBox, kElementListBox, nullptr, 0x2020, readList, makeListBox},
    {kKindMenu, kElementMenu, nullptr, 0, readMenu, makeMenu},
    {kKindPrinterBrowse, kElementButton, kTypePrinterBrowse, kStyleNoBorder, readBrowseButton, makeBrowseButton},
    {kKindRadioButton, kElementRadioButton, nullptr, 0, readCaptioned, makeRadioButton},
    {kKindSplitter, kElementSplitter, nullptr, 0, readSplitter, makeSplitter},
    {kKindStaticBox, kElementStaticBox, nullptr, 0, readCaptioned, makeStaticBox},
    {kKindWindow, kElementWindow, nullptr, static_cast<std::int32_t>(0xC0080000u), readWindow, makeChildWindow},
    // The HTML text's; the plain text has its own (itemStyle).
    {kKindStaticText, kElementStaticText, nullptr, 2, readStaticText, makeStaticText},
    {kKindTree, kElementTree, nullptr, 0x809, readTree, makeTree},
};

}  // namespace

std::span<const ControlKindRow> controlKinds() { return kRows; }

const ControlKindRow* findControlKind(int kind) {
    for (const ControlKindRow& row : kRows) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// A row with a TYPE is the answer as soon as it matches; a row without one is only remembered
// until the scan ends. A button element with the TYPE kTypeDirBrowse first passes the kKindButton
// row, which is kept in reserve, and then returns the kKindDirBrowse row. With an unknown TYPE, or
// none, it ends at kKindButton.
const ControlKindRow* findControlKind(const CStdString& element, const CStdString* type) {
    const ControlKindRow* any = nullptr;
    for (const ControlKindRow& row : kRows) {
        if (!equalNoCase(element.data(), element.size(), row.element.data(), row.element.size())) continue;
        if (!row.type) {
            // Not returned yet, because a row further down may match the TYPE. The first such row
            // is kept.
            if (!any) any = &row;
        } else if (type && type->EqualsNoCase(row.type)) {
            return &row;
        }
    }
    // Still null when no row carries the element's name.
    return any;
}
