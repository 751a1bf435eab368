// The status icon's menu text.
#include "desktop/status_icon_menu.h"

#include <algorithm>

std::vector<ZVDStatusIconMenuItem> ZVDesktopParseStatusIconMenu(const std::string &p_text)
{
    // Empty lines are kept as items with an empty label, so ids follow the line numbers; a newline
    // at the very end adds no item.
    std::vector<ZVDStatusIconMenuItem> t_items;
    // The open items by depth: the last item seen at each depth.
    std::vector<int32_t> t_open;
    size_t t_start = 0;
    while (t_start < p_text.size())
    {
        size_t t_end = p_text.find('\n', t_start);
        if (t_end == std::string::npos)
            t_end = p_text.size();
        std::string t_line = p_text.substr(t_start, t_end - t_start);
        t_start = t_end + 1;
        uint32_t t_depth = 0;
        while (t_depth < t_line.size() && t_line[t_depth] == '\t')
            t_depth++;
        // The tabs are stripped before the depth is limited, so surplus tabs never reach the
        // label. After a first item at depth 0, a line with three tabs becomes depth 1 with parent
        // 0.
        std::string t_rest = t_line.substr(t_depth);
        // Deeper than one past the item before: taken as one deeper, so that every item has a parent.
        if (t_depth > t_open.size())
            t_depth = uint32_t(t_open.size());
        ZVDStatusIconMenuItem t_item;
        t_item.id = uint32_t(t_items.size() + 1);
        t_item.depth = t_depth;
        t_item.disabled = t_rest.size() >= 1 && t_rest[0] == '(' && !(t_rest.size() >= 2 && t_rest[1] == '(');
        // Only the first bar splits: "Open|a|b" gives label "Open" and tag "a|b".
        size_t t_bar = t_rest.find('|');
        t_item.label = t_rest.substr(0, t_bar);
        t_item.tag = t_bar == std::string::npos ? std::string() : t_rest.substr(t_bar + 1);
        t_item.separator = t_item.label == "-";
        t_item.parent = t_depth == 0 ? -1 : t_open[t_depth - 1];
        // Closes the items at this depth and below before this one takes its place. Depths 0, 1,
        // 2, 1 leave {0, 1, 2} and then {0, 3}.
        t_open.resize(t_depth);
        t_open.push_back(int32_t(t_items.size()));
        t_items.push_back(t_item);
    }
    return t_items;
}

std::string ZVDesktopStatusIconMenuPath(const std::vector<ZVDStatusIconMenuItem> &p_items, size_t p_index)
{
    std::string t_path;
    // Climbs by parent index, putting each ancestor in front. An index past the end gives an empty
    // path.
    for (int32_t i = int32_t(p_index); i >= 0 && size_t(i) < p_items.size(); i = p_items[size_t(i)].parent)
    {
        const ZVDStatusIconMenuItem &t_item = p_items[size_t(i)];
        const std::string &t_data = t_item.tag.empty() ? t_item.label : t_item.tag;
        t_path = t_path.empty() ? t_data : t_data + "|" + t_path;
    }
    return t_path;
}

std::string ZVDesktopStatusIconTooltip(const std::string &p_text)
{
    size_t t_units = 0, i = 0;
    while (i < p_text.size())
    {
        unsigned char c = static_cast<unsigned char>(p_text[i]);
        size_t t_length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Characters beyond the basic plane take two code units.
        size_t t_needed = t_length == 4 ? 2 : 1;
        // With 126 units taken, a four-byte character would make 128, so the text stops at 126.
        if (t_units + t_needed > 127)
            break;
        t_units += t_needed;
        i += t_length;
    }
    // A sequence broken off at the end of the text can carry i past its size.
    return p_text.substr(0, std::min(i, p_text.size()));
}
