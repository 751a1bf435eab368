#include "engine/exec/exec_interface.h"
#include "engine/media/image_mutable_rep.h"

#include <cmath>
#include <strings.h>

#include <string>
#include <vector>

#include "engine/commands/interface_statements.h"
#include "engine/commands/stack_statements.h"
#include "engine/controls/button.h"
#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/interface_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_hooks.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/token_ids.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "engine/text/field.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"

namespace
{

// ---- The screen's queries: the answers of the plain screen, this build's only one.

int16_t ClampCoordinate(int32_t p_value);

// One display: its index and rectangle.
struct Display
{
    ZVRectangle rect;
};

uint32_t ScreenGetDisplays(Display *r_displays, uint32_t p_capacity)
{
    if (g_engine.screen == nullptr)
        return 0;
    const std::vector<ZVDisplayInfo> &t_displays = g_engine.screen->GetDisplays(true);
    uint32_t t_count = 0;
    for (; t_count < p_capacity && t_count < t_displays.size(); t_count++)
        r_displays[t_count].rect = t_displays[t_count].viewport;
    return t_count;
}

uint32_t ScreenGetDepth()
{
    return 0;
}

uint32_t ScreenGetVisualClass()
{
    return 1;
}

// The display and system names: none.
ZVNameRef ScreenGetDisplayName()
{
    return kZVEmptyName;
}

ZVNameRef ScreenGetSystemName()
{
    return kZVEmptyName;
}

// While a script simulates input, what it holds down and where it points is what the functions see. Else a
// windowed screen reads the real pointer and keyboard; the plain screen, which has none of its own,
// reports nothing held down and the pointer where the engine last saw it (simulated or queued moves).

// Where the stack's card origin lies on the screen: the window shows the content at the stack's rectangle,
// the card scrolled by the rows of a menu bar above it.
ZVPoint CardOrigin(ZVObject *p_stack)
{
    ZVRectangle t_shift = ZVU_stack_rect_to_window(p_stack, ZVRectangle{0, 0, 1, 1});
    return ZVPoint{ClampCoordinate(int32_t(p_stack->GetRect().x) + t_shift.x),
                   ClampCoordinate(int32_t(p_stack->GetRect().y) + t_shift.y)};
}

// The window system's pointer, buttons and modifiers, when there is one and no simulation runs.
bool LivePointer(ZVPoint &r_point, uint32_t &r_buttons, uint32_t &r_modifiers)
{
    return !ZVEngineGetMouseState().simulating && g_engine.screen != nullptr &&
           g_engine.screen->QueryPointer(r_point, r_buttons, r_modifiers);
}

// The pointer, in screen coordinates: its place over the stack it was last seen on, whose window sits at
// the stack's rectangle.
ZVPoint ScreenQueryMouse()
{
    ZVPoint t_live;
    uint32_t t_buttons, t_modifiers;
    if (LivePointer(t_live, t_buttons, t_modifiers))
        return t_live;
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVObject *t_stack = t_mouse.mouse_stack.Get();
    if (t_stack == nullptr)
        return ZVPoint{0, 0};
    ZVPoint t_origin = CardOrigin(t_stack);
    return ZVPoint{ClampCoordinate(int32_t(t_origin.x) + t_mouse.mouse_x),
                   ClampCoordinate(int32_t(t_origin.y) + t_mouse.mouse_y)};
}

// The live modifier word (bit 0 shift, 1 command and control, 2 option, 7 caps lock).
uint32_t ScreenQueryModifiers()
{
    ZVPoint t_point;
    uint32_t t_buttons, t_modifiers;
    if (LivePointer(t_point, t_buttons, t_modifiers))
        return t_modifiers;
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    return t_mouse.simulating ? t_mouse.modifiers : 0;
}

// Button 0 asks for any button.
bool ScreenGetMouseButtonState(uint32_t p_button)
{
    ZVPoint t_point;
    uint32_t t_buttons, t_modifiers;
    if (!LivePointer(t_point, t_buttons, t_modifiers))
        t_buttons = ZVEngineGetMouseState().buttons_down;
    if (p_button == 0)
        return t_buttons != 0;
    return p_button <= 32 && (t_buttons & (1u << (p_button - 1))) != 0;
}

// A complete click waiting in the event queue (an extension or the platform's pump posts them), consumed.
bool ScreenWaitForClick()
{
    return ZVEventQueueWaitForClick(0);
}

// The keys held down, as key codes joined by commas: the window system's, else the modifier keys a
// simulation holds (Shift, Control, Alt), then the key it is pressing.
bool ScreenQueryKeysDown(ZVStringRef &r_keys)
{
    static const struct
    {
        uint32_t bit;
        uint32_t key;
    } kModifierKeys[] = {{kZVModifierShift, 0xFFE1}, {kZVModifierControl, 0xFFE3}, {kZVModifierOption, 0xFFE9}};
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    std::string t_keys;
    std::vector<uint32_t> t_live;
    if (!t_mouse.simulating && g_engine.screen != nullptr && g_engine.screen->QueryKeysDown(t_live))
    {
        for (uint32_t t_key : t_live)
            t_keys += (t_keys.empty() ? "" : ",") + std::to_string(t_key);
        return ZVStringCreateWithCString(t_keys.c_str(), r_keys);
    }
    uint32_t t_modifiers = ScreenQueryModifiers();
    for (const auto &t_modifier : kModifierKeys)
        if ((t_modifiers & t_modifier.bit) != 0)
            t_keys += (t_keys.empty() ? "" : ",") + std::to_string(t_modifier.key);
    if (t_mouse.simulating && t_mouse.key_down != 0)
        t_keys += (t_keys.empty() ? "" : ",") + std::to_string(t_mouse.key_down);
    return ZVStringCreateWithCString(t_keys.c_str(), r_keys);
}

// The stack whose window lies under a screen point: no windows, so none.
ZVObject *ScreenGetStackAtPoint(ZVPoint)
{
    return nullptr;
}

// The colour under a screen point: the screen's pixel, or without a picture of the screen the standard black.
ZVColor ScreenPickColor(ZVPoint p_point)
{
    ZVColor t_color{0, 0, 0};
    if (g_engine.screen != nullptr)
        g_engine.screen->PickColorAtPoint(nullptr, p_point.x, p_point.y, 0, &t_color);
    return t_color;
}

// Discarding the pending events of a class: the plain screen queues no input events.
void ScreenFlushEvents(int32_t) {}

// ---- Helpers.

void SetEmpty(ZVStringRef &r_text)
{
    ZVValueRelease(r_text);
    r_text = ZVValueRetain(kZVEmptyString);
}

void Fail(ZVExecContext &x_context, ZVStringRef &r_text)
{
    SetEmpty(r_text);
    x_context.SetStatus(kZVExecStatusError);
}

void FormatPoint(ZVExecContext &x_context, int32_t p_x, int32_t p_y, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (!ZVStringFormat(r_text, "%d,%d", p_x, p_y))
        Fail(x_context, r_text);
}

void ObjectNames(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_form, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (p_object == nullptr)
    {
        SetEmpty(r_text);
        return;
    }
    if (!p_object->GetNames(p_form, r_text))
        Fail(x_context, r_text);
}

ZVNameRef KeyState(bool p_down)
{
    ZVNameRef t_name = p_down ? kZVNameDown : kZVNameUp;
    return ZVValueRetain(t_name != nullptr ? t_name : kZVEmptyName);
}

// The origin of the default stack's window on the screen: the stack's rectangle is its window's.
ZVPoint DefaultStackOrigin()
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    if (t_stack == nullptr)
        return ZVPoint{0, 0};
    return CardOrigin(t_stack);
}

int16_t ClampCoordinate(int32_t p_value)
{
    return int16_t(p_value < -32768 ? -32768 : p_value > 32767 ? 32767 : p_value);
}

bool PointInRect(ZVPoint p_point, const ZVRectangle &p_rect)
{
    return p_rect.x <= p_point.x && p_point.x < p_rect.x + int32_t(p_rect.width) && p_rect.y <= p_point.y &&
           p_point.y < p_rect.y + int32_t(p_rect.height);
}

// "control %d" with the layer of the top-most control of the card at the point; empty for the card.
void ControlAtPoint(ZVExecContext &x_context, ZVCard *p_card, ZVPoint p_point, bool p_long_id, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_hit = p_card != nullptr ? p_card->HitTestObjects(p_point.x, p_point.y) : nullptr;
    if (t_hit == nullptr || !ZVChunkTypeIsControl(t_hit->GetType()))
    {
        SetEmpty(r_text);
        return;
    }
    if (p_long_id)
    {
        ObjectNames(x_context, t_hit, kZVObjectNameFormLongId, r_text);
        return;
    }
    uint32_t t_layer = 0;
    if (!ZVObjectGetUnsignedProp(t_hit, x_context, 0, kZVPropertyIdLayer, false, t_layer) ||
        !ZVStringFormat(r_text, "control %u", t_layer))
        Fail(x_context, r_text);
}

ZVCard *CurrentCardOf(ZVObject *p_stack)
{
    ZVStack *t_stack = p_stack != nullptr ? ZVStackFromObject(p_stack) : nullptr;
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// The stack that has the keyboard focus. Without windows no stack is given the focus by the input layer;
// keys then go to the default stack (as type sends them), which so counts as focused while it is open.
ZVObject *FocusedStack()
{
    ZVObject *t_stack = g_zv_input_services->get_focused_stack();
    if (t_stack != nullptr)
        return t_stack;
    t_stack = ZVEngineGetDefaultStack();
    return t_stack != nullptr && t_stack->IsOpen() ? t_stack : nullptr;
}


const char *const kEventClasses[] = {"all",      "mouseDown", "mouseUp",  "keyDown",   "keyUp",
                                     "autokey",  "disk",      "activate", "highlevel", "system"};

} // namespace

// The click is kept with the rest of the mouse state, so that everything the pointer did starts afresh
// together.
void ZVEngineSetClickLocation(ZVObject *p_stack, ZVPoint p_point)
{
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_mouse.click_stack.Set(p_stack);
    t_mouse.click_x = p_point.x;
    t_mouse.click_y = p_point.y;
}

ZVObject *ZVEngineGetClickLocation(ZVPoint &r_point)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    r_point = ZVPoint{t_mouse.click_x, t_mouse.click_y};
    return t_mouse.click_stack.Get();
}

int32_t ZVInterfaceEventClassIndex(const char *p_name)
{
    for (int32_t i = 0; i < int32_t(sizeof(kEventClasses) / sizeof(kEventClasses[0])); i++)
        if (strcasecmp(p_name, kEventClasses[i]) == 0)
            return i;
    return -1;
}

// ---- Screen.

void ZVInterfaceEvalScreenDepth(ZVExecContext &, int32_t &r_depth)
{
    r_depth = int32_t(ScreenGetDepth());
}

void ZVInterfaceEvalScreenColors(ZVExecContext &, double &r_colors)
{
    r_colors = std::pow(2.0, double(ScreenGetDepth()));
}

void ZVInterfaceEvalScreenName(ZVExecContext &, ZVNameRef &r_name)
{
    r_name = ZVValueRetain(ScreenGetDisplayName());
}

void ZVInterfaceEvalScreenVendor(ZVExecContext &, ZVNameRef &r_name)
{
    r_name = ZVValueRetain(ScreenGetSystemName());
}

void ZVInterfaceEvalScreenType(ZVExecContext &x_context, ZVNameRef &r_name)
{
    static const char *const kVisualClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                                 "PseudoColor", "TrueColor", "DirectColor"};
    uint32_t t_class = ScreenGetVisualClass();
    const char *t_text = t_class < 6 ? kVisualClasses[t_class] : "";
    r_name = nullptr;
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ZVStringCreateWithCString(t_text, t_string.Out()) || !ZVNameCreate(t_string.Get(), r_name))
    {
        r_name = ZVValueRetain(kZVEmptyName);
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVInterfaceEvalScreenRect(ZVExecContext &x_context, bool p_all_screens, ZVStringRef &r_rects)
{
    Display t_displays[16];
    uint32_t t_count = ScreenGetDisplays(t_displays, 16);
    r_rects = nullptr;
    ZVAutoRelease<ZVListRef> t_list;
    bool t_ok = ZVListCreateMutable('\n', t_list.Out());
    for (uint32_t i = 0; t_ok && i < (p_all_screens ? t_count : (t_count > 0 ? 1u : 0u)); i++)
    {
        const ZVRectangle &t_rect = t_displays[i].rect;
        t_ok = ZVListAppendFormat(t_list.Get(), "%d,%d,%d,%d", t_rect.x, t_rect.y, t_rect.x + t_rect.width,
                                  t_rect.y + t_rect.height);
    }
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_rects))
        Fail(x_context, r_rects);
}

void ZVInterfaceEvalScreenLoc(ZVExecContext &x_context, ZVStringRef &r_loc)
{
    Display t_display;
    if (ScreenGetDisplays(&t_display, 1) == 0)
    {
        FormatPoint(x_context, 0, 0, r_loc);
        return;
    }
    FormatPoint(x_context, t_display.rect.x + t_display.rect.width / 2, t_display.rect.y + t_display.rect.height / 2,
                r_loc);
}

void ZVInterfaceEvalColorNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    r_names = nullptr;
    if (!ZVScreen::GetColorNames(r_names))
        Fail(x_context, r_names);
}

void ZVInterfaceEvalFlushEvents(ZVExecContext &x_context, ZVNameRef p_class, ZVStringRef &r_result)
{
    r_result = nullptr;
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(ZVNameGetString(p_class), t_chars, t_count))
    {
        Fail(x_context, r_result);
        return;
    }
    std::string t_name(reinterpret_cast<const char *>(t_chars), t_count);
    ZVMemoryDeallocate(t_chars);
    int32_t t_index = ZVInterfaceEventClassIndex(t_name.c_str());
    if (t_index >= 0)
        ScreenFlushEvents(t_index);
    SetEmpty(r_result);
}

// ---- Click and mouse.

void ZVInterfaceEvalClickH(ZVExecContext &, int32_t &r_h)
{
    ZVPoint t_point;
    ZVEngineGetClickLocation(t_point);
    r_h = t_point.x;
}

void ZVInterfaceEvalClickV(ZVExecContext &, int32_t &r_v)
{
    ZVPoint t_point;
    ZVEngineGetClickLocation(t_point);
    r_v = t_point.y;
}

void ZVInterfaceEvalClickLoc(ZVExecContext &x_context, ZVStringRef &r_loc)
{
    ZVPoint t_point;
    ZVEngineGetClickLocation(t_point);
    FormatPoint(x_context, t_point.x, t_point.y, r_loc);
}

void ZVInterfaceEvalClickStack(ZVExecContext &x_context, ZVStringRef &r_stack)
{
    ZVPoint t_point;
    ObjectNames(x_context, ZVEngineGetClickLocation(t_point), kZVObjectNameFormLongName, r_stack);
}

void ZVInterfaceEvalMouse(ZVExecContext &, uint32_t p_button, ZVNameRef &r_state)
{
    r_state = KeyState(ScreenGetMouseButtonState(p_button));
}

void ZVInterfaceEvalMouseClick(ZVExecContext &, bool &r_clicked)
{
    r_clicked = ScreenWaitForClick();
}

void ZVInterfaceEvalMouseColor(ZVExecContext &, ZVColor &r_color)
{
    r_color = ScreenPickColor(ScreenQueryMouse());
}

// The pointer in the default stack's coordinates.
static ZVPoint MouseInDefaultStack()
{
    ZVPoint t_screen = ScreenQueryMouse();
    ZVPoint t_origin = DefaultStackOrigin();
    return ZVPoint{ClampCoordinate(t_screen.x - t_origin.x), ClampCoordinate(t_screen.y - t_origin.y)};
}

void ZVInterfaceEvalMouseH(ZVExecContext &, int32_t &r_h)
{
    r_h = MouseInDefaultStack().x;
}

void ZVInterfaceEvalMouseV(ZVExecContext &, int32_t &r_v)
{
    r_v = MouseInDefaultStack().y;
}

void ZVInterfaceEvalMouseLoc(ZVExecContext &x_context, ZVStringRef &r_loc)
{
    ZVPoint t_point = MouseInDefaultStack();
    FormatPoint(x_context, t_point.x, t_point.y, r_loc);
}

// The stack under the mouse and the pointer in its coordinates. The engine's mouse state, which the stacks
// keep as pointer moves reach them, gives the point over the stack it tracks; a stack the input layer
// reports otherwise is asked of the screen.
static ZVObject *MouseStackAndPoint(ZVPoint &r_point)
{
    ZVObject *t_stack = g_zv_input_services->get_mouse_stack();
    if (t_stack != nullptr && t_stack != ZVEngineGetMouseState().mouse_stack.Get())
    {
        ZVPoint t_screen = ScreenQueryMouse();
        ZVPoint t_origin = CardOrigin(t_stack);
        r_point = ZVPoint{ClampCoordinate(t_screen.x - t_origin.x), ClampCoordinate(t_screen.y - t_origin.y)};
        return t_stack;
    }
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    t_stack = t_mouse.mouse_stack.Get();
    r_point = ZVPoint{t_mouse.mouse_x, t_mouse.mouse_y};
    return t_stack != nullptr && t_stack->IsOpen() ? t_stack : nullptr;
}

void ZVInterfaceEvalMouseStack(ZVExecContext &x_context, ZVStringRef &r_stack)
{
    ZVPoint t_point;
    ObjectNames(x_context, MouseStackAndPoint(t_point), kZVObjectNameFormShortName, r_stack);
}

void ZVInterfaceEvalMouseControl(ZVExecContext &x_context, ZVStringRef &r_control)
{
    ZVPoint t_point;
    ZVObject *t_stack = MouseStackAndPoint(t_point);
    if (t_stack == nullptr)
    {
        r_control = ZVValueRetain(kZVEmptyString);
        return;
    }
    ControlAtPoint(x_context, CurrentCardOf(t_stack), t_point, false, r_control);
}

// ---- Keys.

void ZVInterfaceEvalShiftKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((ScreenQueryModifiers() & kZVModifierShift) != 0);
}

void ZVInterfaceEvalCommandKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((ScreenQueryModifiers() & kZVModifierControl) != 0);
}

void ZVInterfaceEvalControlKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((ScreenQueryModifiers() & kZVModifierControl) != 0);
}

void ZVInterfaceEvalOptionKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((ScreenQueryModifiers() & kZVModifierOption) != 0);
}

void ZVInterfaceEvalCapsLockKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((ScreenQueryModifiers() & kZVModifierCapsLock) != 0);
}

// The modifiers of the event being handled: each event the queue delivers, and each simulated one, leaves
// its modifier word in the mouse state for the length of its handling.
static uint32_t EventModifiers()
{
    return ZVEngineGetMouseState().modifiers;
}

uint32_t ZVInterfaceQueryModifiers(bool p_from_event)
{
    return p_from_event ? EventModifiers() : ScreenQueryModifiers();
}

void ZVInterfaceEvalEventShiftKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((EventModifiers() & kZVModifierShift) != 0);
}

void ZVInterfaceEvalEventCommandKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((EventModifiers() & kZVModifierControl) != 0);
}

void ZVInterfaceEvalEventControlKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((EventModifiers() & kZVModifierControl) != 0);
}

void ZVInterfaceEvalEventOptionKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((EventModifiers() & kZVModifierOption) != 0);
}

void ZVInterfaceEvalEventCapsLockKey(ZVExecContext &, ZVNameRef &r_state)
{
    r_state = KeyState((EventModifiers() & kZVModifierCapsLock) != 0);
}

void ZVInterfaceEvalKeysDown(ZVExecContext &x_context, ZVStringRef &r_keys)
{
    r_keys = nullptr;
    if (!ScreenQueryKeysDown(r_keys))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Stacks and objects.

void ZVInterfaceEvalOpenStacks(ZVExecContext &x_context, ZVStringRef &r_names)
{
    r_names = nullptr;
    if (!g_stack_list.GetNames(x_context, 0, r_names))
        Fail(x_context, r_names);
}

void ZVInterfaceEvalStacks(ZVExecContext &x_context, ZVStringRef &r_names)
{
    r_names = nullptr;
    ZVAutoRelease<ZVListRef> t_list;
    bool t_ok = ZVListCreateMutable('\n', t_list.Out());
    for (uint32_t i = 0; t_ok && i < g_stack_list.Count(); i++)
    {
        ZVStack *t_stack = ZVStackFromObject(g_stack_list.GetAt(i));
        if (t_stack != nullptr)
            t_ok = ZVListAppend(t_list.Get(), t_stack->GetFileName() != nullptr ? t_stack->GetFileName()
                                                                                : kZVEmptyString);
    }
    if (!t_ok || !ZVListCopyAsString(t_list.Get(), r_names))
        Fail(x_context, r_names);
}

void ZVInterfaceEvalTopStack(ZVExecContext &x_context, ZVStringRef &r_name)
{
    ObjectNames(x_context, ZVEngineGetTopStack(), kZVObjectNameFormLongName, r_name);
}

void ZVInterfaceEvalTopStackOf(ZVExecContext &x_context, uint32_t p_index, ZVStringRef &r_name)
{
    ObjectNames(x_context, p_index == 0 ? nullptr : g_stack_list.GetNth(p_index), kZVObjectNameFormLongName, r_name);
}

void ZVInterfaceEvalFocusedObject(ZVExecContext &x_context, ZVStringRef &r_id)
{
    ZVCard *t_card = CurrentCardOf(FocusedStack());
    if (t_card == nullptr)
    {
        r_id = ZVValueRetain(kZVEmptyString);
        return;
    }
    ZVObject *t_focused = t_card->GetKeyboardFocusedObject();
    ObjectNames(x_context, t_focused != nullptr ? t_focused : t_card, kZVObjectNameFormLongId, r_id);
}

void ZVInterfaceEvalSelectedObject(ZVExecContext &x_context, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (!g_selected_list.GetList(r_list))
        Fail(x_context, r_list);
}

void ZVInterfaceEvalMenus(ZVExecContext &, ZVStringRef &r_menus)
{
    r_menus = ZVValueRetain(kZVEmptyString);
}

void ZVInterfaceEvalMenuObject(ZVExecContext &x_context, ZVStringRef &r_name)
{
    // The most recently opened menu is the one in use.
    uint16_t t_count = g_stack_list.GetMenuOwnerCount();
    ObjectNames(x_context, t_count == 0 ? nullptr : g_stack_list.GetMenuOwner(t_count - 1).button,
                kZVObjectNameFormName, r_name);
}

// The object references of the engine's current objects. A role with no live object leaves the object
// null: the error (92) names what was asked for when that is a template.
bool ZVInterfaceEvalEngineObjectAsObject(ZVExecContext &x_context, uint32_t p_kind, uint32_t p_function,
                                         ZVObject *&r_object, uint32_t &r_part)
{
    r_object = nullptr;
    r_part = 0;
    switch (p_kind)
    {
    case kZVChunkDestMenuObject:
    {
        uint16_t t_count = g_stack_list.GetMenuOwnerCount();
        if (t_count != 0)
            r_object = g_stack_list.GetMenuOwner(t_count - 1).button;
        break;
    }
    case kZVChunkDestTarget:
        r_object = ZVEngineGetTargetObject();
        break;
    case kZVChunkDestSelectedObject:
        r_object = g_selected_list.First().Get();
        break;
    case kZVChunkDestTopStack:
        r_object = ZVEngineGetTopStack();
        break;
    case kZVChunkDestClickStack:
    {
        ZVPoint t_point;
        r_object = ZVEngineGetClickLocation(t_point);
        break;
    }
    case kZVChunkDestMouseStack:
    {
        ZVPoint t_point;
        r_object = MouseStackAndPoint(t_point);
        break;
    }
    case kZVChunkDestFunction:
        // The selected image is not in this build: it names nothing.
        if (p_function == kZVFunctionIdFocusedobject)
        {
            ZVCard *t_card = CurrentCardOf(FocusedStack());
            if (t_card != nullptr)
                r_object = t_card->GetKeyboardFocusedObject() != nullptr ? t_card->GetKeyboardFocusedObject()
                                                                          : static_cast<ZVObject *>(t_card);
        }
        else
            r_object = ZVInterfaceFieldOfTextFunction(p_function);
        break;
    default:
        if (p_kind >= kZVTemplateKindFirst && p_kind <= kZVTemplateKindLast)
        {
            r_object = ZVEngineGetTemplate(p_kind);
            if (r_object == nullptr)
            {
                ZVAutoRelease<ZVStringRef> t_hint;
                if (ZVStringCreateWithCString(ZVTemplateKindName(p_kind), t_hint.Out()))
                    x_context.Throw(kZVExecErrorChunkEngineObject, t_hint.Get());
                else
                    x_context.Throw(kZVExecErrorChunkEngineObject);
                return false;
            }
        }
        break;
    }
    if (r_object == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkEngineObject);
        return false;
    }
    return true;
}

void ZVInterfaceEvalWaitDepth(ZVExecContext &, int32_t &r_depth)
{
    r_depth = ZVEngineGetWaitDepth();
}

void ZVInterfaceEvalTextHeightSum(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, int32_t &r_height)
{
    constexpr uint32_t kPropertyFormattedHeight = 562;
    if (!ZVObjectGetIntegerProp(p_object, x_context, p_part, kPropertyFormattedHeight, false, r_height))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Coordinates.

void ZVInterfaceEvalGlobalLoc(ZVExecContext &, ZVPoint p_point, ZVPoint &r_point)
{
    ZVPoint t_origin = DefaultStackOrigin();
    r_point = ZVPoint{ClampCoordinate(p_point.x + t_origin.x), ClampCoordinate(p_point.y + t_origin.y)};
}

void ZVInterfaceEvalLocalLoc(ZVExecContext &, ZVPoint p_point, ZVPoint &r_point)
{
    ZVPoint t_origin = DefaultStackOrigin();
    r_point = ZVPoint{ClampCoordinate(p_point.x - t_origin.x), ClampCoordinate(p_point.y - t_origin.y)};
}

// ---- Object tests.

void ZVInterfaceEvalExists(ZVExecContext &x_context, ZVChunk *p_object, bool &r_result)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    {
        ZVErrorSuppression t_quiet;
        r_result = p_object != nullptr && p_object->GetObjectOptional(x_context, t_object, t_part, true) &&
                   t_object != nullptr;
    }
    x_context.SetStatus(kZVExecStatusNormal);
}

void ZVInterfaceEvalThereIsNotAnObject(ZVExecContext &x_context, ZVChunk *p_object, bool &r_result)
{
    ZVInterfaceEvalExists(x_context, p_object, r_result);
    r_result = !r_result;
}

void ZVInterfaceEvalWithin(ZVExecContext &, ZVObject *p_object, uint32_t, ZVPoint p_point, bool &r_result)
{
    if (ZVChunkTypeIsControl(p_object->GetType()))
        r_result = static_cast<ZVControl *>(p_object)->IntersectsRect(ZVRectangle{p_point.x, p_point.y, 1, 1});
    else
        r_result = PointInRect(p_point, p_object->GetRect());
}

void ZVInterfaceEvalIntersect(ZVExecContext &, ZVObject *p_first, uint32_t, ZVObject *p_second, uint32_t,
                              bool &r_result)
{
    r_result = ZVObjectIntersects(p_first, p_second, 0);
}

void ZVInterfaceEvalIntersectWithThreshold(ZVExecContext &x_context, ZVObject *p_first, uint32_t,
                                           ZVObject *p_second, uint32_t, ZVStringRef p_threshold, bool &r_result)
{
    uint32_t t_threshold = 0;
    bool t_number = false;
    x_context.TryConvertToUnsignedInteger(p_threshold, t_number, t_threshold);
    if (!t_number)
    {
        if (ZVStringIsEqualToCString(p_threshold, "bounds", kZVStringOptionCaseless))
            t_threshold = 0;
        else if (ZVStringIsEqualToCString(p_threshold, "pixels", kZVStringOptionCaseless))
            t_threshold = 1;
        else if (ZVStringIsEqualToCString(p_threshold, "opaque pixels", kZVStringOptionCaseless))
            t_threshold = 255;
        else
        {
            x_context.Throw(kZVExecErrorIntersectThreshold, p_threshold);
            return;
        }
    }
    r_result = ZVObjectIntersects(p_first, p_second, t_threshold);
}

void ZVInterfaceEvalControlAtLoc(ZVExecContext &x_context, ZVPoint p_point, ZVStringRef &r_control)
{
    ControlAtPoint(x_context, CurrentCardOf(ZVEngineGetDefaultStack()), p_point, false, r_control);
}

void ZVInterfaceEvalControlAtScreenLoc(ZVExecContext &x_context, ZVPoint p_point, ZVStringRef &r_control)
{
    ZVObject *t_stack = ScreenGetStackAtPoint(p_point);
    if (t_stack == nullptr)
    {
        r_control = ZVValueRetain(kZVEmptyString);
        return;
    }
    ZVPoint t_origin = CardOrigin(t_stack);
    ZVPoint t_point{ClampCoordinate(p_point.x - t_origin.x), ClampCoordinate(p_point.y - t_origin.y)};
    ControlAtPoint(x_context, CurrentCardOf(t_stack), t_point, true, r_control);
}

// ---- Value tests of "is a" and "is within".

void ZVGraphicsEvalIsAColor(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVColor t_color;
    x_context.TryConvertToColor(p_value, r_result, t_color);
}

void ZVGraphicsEvalIsNotAColor(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVGraphicsEvalIsAColor(x_context, p_value, r_result);
    r_result = !r_result;
}

void ZVGraphicsEvalIsAPoint(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVPoint t_point;
    x_context.TryConvertToPoint(p_value, r_result, t_point);
}

void ZVGraphicsEvalIsNotAPoint(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVGraphicsEvalIsAPoint(x_context, p_value, r_result);
    r_result = !r_result;
}

void ZVGraphicsEvalIsARectangle(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVRectangle t_rectangle;
    x_context.TryConvertToRectangle(p_value, r_result, t_rectangle);
}

void ZVGraphicsEvalIsNotARectangle(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVGraphicsEvalIsARectangle(x_context, p_value, r_result);
    r_result = !r_result;
}

void ZVGraphicsEvalIsWithin(ZVExecContext &, ZVPoint p_point, ZVRectangle p_rectangle, bool &r_result)
{
    r_result = PointInRect(p_point, p_rectangle);
}

void ZVGraphicsEvalIsNotWithin(ZVExecContext &x_context, ZVPoint p_point, ZVRectangle p_rectangle, bool &r_result)
{
    ZVGraphicsEvalIsWithin(x_context, p_point, p_rectangle, r_result);
    r_result = !r_result;
}

// ---- The moving controls and the selected image.

void ZVInterfaceEvalMovingControls(ZVExecContext &x_context, ZVStringRef &r_list)
{
    r_list = nullptr;
    if (g_engine.screen == nullptr)
        SetEmpty(r_list);
    else if (!g_engine.screen->ListMovingObjects(r_list))
        Fail(x_context, r_list);
}

// The image being edited with the paint tools (the one holding the paint selection first), by its number
// among the images of its stack's current card; empty while none is (or it is not on that card).
void ZVInterfaceEvalSelectedImage(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_image = ZVPaintGetSelectedImage();
    ZVStack *t_stack = t_image != nullptr ? ZVStackFromObject(t_image->GetStack().Get()) : nullptr;
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    uint32_t t_number = 0;
    if (t_card == nullptr || !t_card->CountObjects(kZVChunkTypeImage, kZVCardLayerAny, t_image, t_number, false) ||
        t_number == 0)
        SetEmpty(r_text);
    else if (!ZVStringFormat(r_text, "image %u", t_number))
        Fail(x_context, r_text);
}

// ---- Editing groups. A group is edited by its own stack; stopping without a group stops the default stack.
// Stop moving ends a move of the screen. Removing a group from a card.

constexpr uint32_t kZVExecErrorStartEditingCantModify = 569;

void ZVInterfaceExecStartEditingGroup(ZVExecContext &x_context, ZVObject *p_group)
{
    ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get());
    if (t_stack == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_stack->GetCantModify())
    {
        x_context.Throw(kZVExecErrorStartEditingCantModify);
        return;
    }
    ZVStackStartEditingGroup(t_stack, p_group);
}

void ZVInterfaceExecStopEditingGroup(ZVExecContext &, ZVObject *p_group)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get()))
        ZVStackStopEditingGroup(t_stack);
}

void ZVInterfaceExecStopEditingGroups(ZVExecContext &)
{
    if (ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack()))
        ZVStackStopEditingGroup(t_stack);
}

void ZVInterfaceExecStopMoving(ZVExecContext &, ZVObject *p_object)
{
    if (g_engine.screen != nullptr)
        g_engine.screen->StopMove(p_object, false);
}

constexpr uint32_t kZVExecErrorRemoveNestedGroup = 721;

// The card lets go of the group, which stays a shared background of the stack's other cards; a group inside
// another group lies on no card to be removed from.
void ZVInterfaceExecRemoveGroup(ZVExecContext &x_context, ZVObject *p_group, ZVObject *p_card)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    ZVCard *t_card = ZVCardCast(p_card);
    if (t_group == nullptr || t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorRemoveNotGroup);
        return;
    }
    if (t_group->IsNested())
    {
        x_context.Throw(kZVExecErrorRemoveNestedGroup);
        return;
    }
    if (!t_card->RemoveObjectRef(t_group, false))
        return;
    if (t_group->GetOwner() == t_card)
        t_group->SetOwner(t_card->GetStackObject());
}

// The values the engine starts with, except where a reset gives its own (grid size, round radius, line
// size). Brush, spray and eraser are the built-in shapes 8, 34 and 2, held as their image ids.
void ZVInterfaceExecResetPaint(ZVExecContext &)
{
    g_engine.brush = 108;
    g_engine.spray = 134;
    g_engine.eraser = 102;
    g_interface_settings.line_size = 1;
    g_engine.multi_space = 1;
    g_engine.grid_size = 8;
    g_engine.poly_sides = 4;
    g_engine.slices = 16;
    g_engine.round_radius = 8;
    g_engine.grid = false;
    g_engine.filled = false;
    g_engine.centered = false;
    g_engine.multiple = false;
    // Through the colour setter, so that a colour name a script gave goes as well.
    ZVInterfaceNamedColor t_pen{nullptr, ZVColor{0, 0, 0}};
    ZVInterfaceNamedColor t_brush{nullptr, ZVColor{65535, 65535, 65535}};
    ZVInterfaceSetColor(kZVInterfaceColorPen, &t_pen);
    ZVInterfaceSetColor(kZVInterfaceColorBrush, &t_brush);
    g_engine.pen_pattern = 136;
    g_engine.brush_pattern = 136;
    g_interface_settings.pen_pattern_id = 0;
    g_interface_settings.brush_pattern_id = 0;
}

// ---- Menu items of a button: line p_line (1-based) of its menu text; a line the text lacks is left alone,
// as a property set of that item would.

void ZVInterfaceExecDisableMenuItem(ZVExecContext &, ZVButton *p_button, uint32_t p_line)
{
    p_button->EditMenuItem(p_line, ZVButton::kMenuItemDisable);
}

void ZVInterfaceExecEnableMenuItem(ZVExecContext &, ZVButton *p_button, uint32_t p_line)
{
    p_button->EditMenuItem(p_line, ZVButton::kMenuItemEnable);
}

void ZVInterfaceExecHiliteMenuItem(ZVExecContext &, ZVButton *p_button, uint32_t p_line)
{
    p_button->EditMenuItem(p_line, ZVButton::kMenuItemHilite);
}

void ZVInterfaceExecUnhiliteMenuItem(ZVExecContext &, ZVButton *p_button, uint32_t p_line)
{
    p_button->EditMenuItem(p_line, ZVButton::kMenuItemUnhilite);
}
