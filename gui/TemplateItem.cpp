/*
 * Finds a template's item by name and stores an item's geometry scaled to the screen.
 */
#include "gui/TemplateItem.h"

#include "gui/DisplayMetrics.h"

TemplateItem* WindowTemplate::FindItem(const CStdString& name) {
    for (TemplateItem& item : *this) {
        // Points into the vector, so adding or removing items can invalidate it.
        if (item.name.CompareNoCase(name) == 0) return &item;
    }
    return nullptr;
}

void scaleGeometry(TemplateItem& item, const std::array<int, 2>& position, const std::array<int, 2>& size) {
    const double factor = getDpiScale();
    item.x = position[0];
    item.y = position[1];
    // Tested as a pair: (-1, -1) stays as it is, but in (-1, 20) both numbers are scaled, 20
    // becoming 30 at a factor of 1.5.
    if (!(position[0] == -1 && position[1] == -1)) {
        item.x = scaleByFactor(position[0], factor);
        item.y = scaleByFactor(position[1], factor);
    }
    item.width = size[0];
    item.height = size[1];
    if (!(size[0] == -1 && size[1] == -1)) {
        item.width = scaleByFactor(size[0], factor);
        item.height = scaleByFactor(size[1], factor);
    }
}
