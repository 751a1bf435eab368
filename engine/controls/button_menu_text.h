// The menu text of buttons: one item a line, a prefix of marks ("!c", "!r", "(" ...), the label with its
// "&" mnemonic and escapes, and after a "/" the accelerator and, after the last "|", the item's tag. The
// parser hands each line to a client; the path finder is the client that names item n by its path.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/string.h"

// Item flag bits.
constexpr uint8_t kZVMenuItemFlagDisabled = 0x1;
constexpr uint8_t kZVMenuItemFlagRadio = 0x2;
constexpr uint8_t kZVMenuItemFlagOn = 0x4;
constexpr uint8_t kZVMenuItemFlagHasTag = 0x8;

// Accelerator modifier bits of items and buttons.
constexpr uint8_t kZVMenuModifierShift = 0x1;
constexpr uint8_t kZVMenuModifierControl = 0x2;
constexpr uint8_t kZVMenuModifierAlt = 0x4;

// One parsed line. The strings are the parser's; a client copies what it keeps.
struct ZVMenuItem
{
    uint32_t depth;
    ZVStringRef label;
    uint8_t flags;
    uint32_t accelerator_key;
    // The key's name when the accelerator names it ("f5"), else empty.
    ZVStringRef accelerator_name;
    uint8_t accelerator_modifiers;
    // 1-based position in the label of the "&" character, 0 for none.
    uint32_t mnemonic;
    // The text after the last "|" of the accelerator part; the label when the line gives none.
    ZVStringRef tag;
    uint8_t menu_mode;
};

class ZVButtonMenuCallback
{
  public:
    virtual ~ZVButtonMenuCallback() = default;
    virtual void Begin() {}
    // The answer is not read by the parser.
    virtual bool Item(const ZVMenuItem &p_item) = 0;
    // Whether any line had a non-empty tag (an empty tag is the label first).
    virtual void End(bool p_any_tag) { (void)p_any_tag; }
};

// Parses the text line by line for the menu mode: Begin, Item per line in order, End. False only when
// memory runs out.
bool ZVButtonParseMenuString(ZVStringRef p_text, ZVButtonMenuCallback *p_client, uint8_t p_menu_mode);

// Records the path of item number target (1-based): the tags of its ancestors and itself.
class ZVButtonMenuPathFinder : public ZVButtonMenuCallback
{
  public:
    explicit ZVButtonMenuPathFinder(uint32_t p_target) : m_target(p_target) {}
    ~ZVButtonMenuPathFinder() override;
    bool Item(const ZVMenuItem &p_item) override;
    // The components joined with "|".
    bool GetPath(ZVStringRef &r_path) const;
    // The items taken: the target, or the number of lines when there are fewer.
    uint32_t GetItemsSeen() const { return m_items_seen; }

  private:
    bool m_done = false;
    uint32_t m_items_seen = 0;
    uint32_t m_target;
    std::vector<ZVStringRef> m_components;
};

// The key-name table: the code of a name (caseless), and the first name of a code in table order.
bool ZVButtonKeyCodeFromName(ZVStringRef p_name, uint32_t &r_code);
const char *ZVButtonKeyNameOfCode(uint32_t p_code);
// The accelerator text of a menu item: "Ctrl+", "Alt+", "Shift+" and the key's name or character.
bool ZVButtonFormatAcceleratorText(uint32_t p_key, ZVStringRef p_key_name, uint8_t p_modifiers,
                                   ZVStringRef &r_text);
