#pragma once
// The control factory's tables, beside TemplateItem::Create which applies them.

#include <cstdint>

#include "foundation/CStdStr.h"

class ControlData;

// The style a kind gets when its item gives none (-1).
std::int32_t kindDefaultStyle(int kind);
// The style the factory creates the item's control with: the item's, the kind's default for
// -1, or the kind's fixed style (check box, grid); a page always tabs through its controls,
// and a plain static text always keeps its read-only multi-line bits.
std::int32_t itemStyle(int kind, std::int32_t style, bool plainText);
// Whether a static text becomes the plain text control rather than the HTML text: in the
// Chinese, Japanese, Korean and right-to-left languages, unless its description forces HTML.
bool staticTextIsPlain(const ControlData* description, const CStdStr<char>& language);
// A vertical splitter's sash counts from the right in a right-to-left interface.
int splitterSashPosition(bool rightToLeft, int sash, int mode, int width);
// The language key of a browse button's dialog title.
const char* browseTitleKey(int kind);
