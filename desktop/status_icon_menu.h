// The status icon's menu as its text gives it: one item per line, leading tabs for the depth (an item one
// level deeper than the one before starts that one's submenu), the label up to a "|" and the tag after it,
// "(" before a label (not "((") for a disabled item, "-" for a separator; items are numbered from 1 in text
// order. Private to desktop/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZVDStatusIconMenuItem
{
    uint32_t id;
    uint32_t depth;
    bool disabled;
    bool separator;
    std::string label;
    std::string tag;
    // The index of the item whose submenu holds this one, or -1 at the top.
    int32_t parent;
};

// The items of the text (UTF-8), in text order.
std::vector<ZVDStatusIconMenuItem> ZVDesktopParseStatusIconMenu(const std::string &p_text);
// What "statusIconMenuPick" says for the item: its tag (else its label), after those of the items it lies
// under, outermost first, each followed by "|".
std::string ZVDesktopStatusIconMenuPath(const std::vector<ZVDStatusIconMenuItem> &p_items, size_t p_index);
// The tooltip as the notification area takes it: at most 127 UTF-16 code units, cut between characters.
std::string ZVDesktopStatusIconTooltip(const std::string &p_text);
