// The base behaviour of the object's virtual operations: keys, mouse grab, due messages, script parsing,
// the name and id forms and the small services every object offers.
#include <cctype>
#include <new>

#include "engine/objects/control_services.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/listener_services.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object.h"
#include "engine/objects/native_layer.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/popup_services.h"
#include "engine/objects/property_table.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/message_path.h"
#include "engine/script/parameter.h"
#include "engine/script/script_handler.h"
#include "foundation/string_format.h"

// ---- Key codes (X keysyms, plus the engine's own editing codes).

constexpr uint32_t kZVKeyBackSpace = 0xff08;
constexpr uint32_t kZVKeyTab = 0xff09;
constexpr uint32_t kZVKeyReturn = 0xff0d;
constexpr uint32_t kZVKeyEscape = 0xff1b;
// The four arrow codes are one run, 0xff51 to 0xff54; KeyUp tests them as a range from left to
// down, so their order matters.
constexpr uint32_t kZVKeyLeft = 0xff51;
constexpr uint32_t kZVKeyUp = 0xff52;
constexpr uint32_t kZVKeyRight = 0xff53;
constexpr uint32_t kZVKeyDown = 0xff54;
constexpr uint32_t kZVKeyInsert = 0xff63;
constexpr uint32_t kZVKeyKeypadEnter = 0xff8d;
// F1 to F35 are one unbroken run (0xffbe + 34 = 0xffe0), so KeyDown can test the range and number
// a key by subtraction: 0xffc0 gives 0xffc0 - 0xffbe + 1 = 3, the key F3.
constexpr uint32_t kZVKeyF1 = 0xffbe;
constexpr uint32_t kZVKeyF35 = 0xffe0;
constexpr uint32_t kZVKeyDelete = 0xffff;
constexpr uint32_t kZVKeyCopy = 0x1004ff02;
constexpr uint32_t kZVKeyCut = 0x1004ff03;
constexpr uint32_t kZVKeyPaste = 0x1004ff04;
constexpr uint32_t kZVKeyUndo = 0x1004ff65;
constexpr uint32_t kZVKeyHelp = 0x1004ff6a;


// ---- Identity.

ZVChunkType ZVObject::GetType() const
{
    return kZVChunkTypeNone;
}

const char *ZVObject::GetTypeString() const
{
    return "control";
}

const ZVPropertyTable *ZVObject::GetPropertyTable() const
{
    return nullptr;
}

const ZVPropertyTable *ZVObject::GetExtraPropertyTable() const
{
    return nullptr;
}

uint32_t ZVObject::GetMinimumFileVersion() const
{
    return kZVObjectMinimumFileVersion;
}

// ---- Visiting.

bool ZVObject::Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    // Depth-last style visits the children before the object; the other styles visit the object
    // first. A false from the visitor stops the walk, because && skips whatever would come next.
    if (p_style == kZVVisitStyleDepthLast)
        return VisitChildren(p_style, p_part, p_visitor) && VisitSelf(p_visitor);
    return VisitSelf(p_visitor) && VisitChildren(p_style, p_part, p_visitor);
}

bool ZVObject::VisitSelf(ZVObjectVisitor *p_visitor)
{
    return p_visitor->OnObject(this);
}

// An object without children answers true, since false would stop the whole walk and not just this
// branch.
bool ZVObject::VisitChildren(ZVVisitStyle, uint32_t, ZVObjectVisitor *)
{
    return true;
}

// ---- Messages.

ZVExecStatus ZVObject::Message(ZVNameRef p_name, ZVParameter *p_parameters, bool p_change_default, bool p_sent,
                              bool p_force)
{
    return ZVObjectMessage(this, p_name, p_parameters, p_change_default, p_sent, p_force);
}

namespace
{
// The parameters of a message the engine sends with values or numbers; deleted once the send returns.
class ZVSentParameters
{
  public:
    ZVSentParameters() = default;
    ~ZVSentParameters() { ZVParameterListDelete(m_head); }
    // The chain has one owner: a copy would delete the same parameters a second time.
    ZVSentParameters(const ZVSentParameters &) = delete;
    ZVSentParameters &operator=(const ZVSentParameters &) = delete;

    // A new empty parameter at the end of the chain; null when memory runs out.
    ZVParameter *Append()
    {
        ZVParameter *t_parameter = new (std::nothrow) ZVParameter();
        if (t_parameter == nullptr)
            return nullptr;
        // The tail is kept so that parameters are linked in the order they are appended, which is
        // the order the handler receives them.
        if (m_tail == nullptr)
            m_head = t_parameter;
        else
            m_tail->SetNext(t_parameter);
        m_tail = t_parameter;
        return t_parameter;
    }
    ZVParameter *Get() const { return m_head; }

  private:
    ZVParameter *m_head = nullptr;
    ZVParameter *m_tail = nullptr;
};
} // namespace

// Builds the parameter chain and sends it. When memory runs out the answer is an error and nothing
// is sent, and the parameters made so far go with t_chain. The chain only has to live until
// Message returns, which is why it can sit on the stack.
ZVExecStatus ZVObject::MessageWithValues(ZVNameRef p_name, const ZVValueRef *p_values, uint32_t p_count)
{
    ZVSentParameters t_chain;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVParameter *t_parameter = t_chain.Append();
        if (t_parameter == nullptr)
            return kZVExecStatusError;
        // A missing value reads as empty, as an omitted parameter of a script's call does.
        t_parameter->SetValueRef(p_values[i] != nullptr ? p_values[i] : ZVValueRef(kZVEmptyString));
    }
    return Message(p_name, t_chain.Get(), true, false, false);
}

ZVExecStatus ZVObject::MessageWithValue(ZVNameRef p_name, ZVValueRef p_value)
{
    // One value is sent as an array of one. A null value therefore still sends a parameter, an
    // empty one, so the handler's parameter count does not change.
    return MessageWithValues(p_name, &p_value, 1);
}

ZVExecStatus ZVObject::MessageWithTwoValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second)
{
    ZVValueRef t_values[2] = {p_first, p_second};
    return MessageWithValues(p_name, t_values, 2);
}

ZVExecStatus ZVObject::MessageWithThreeValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second,
                                              ZVValueRef p_third)
{
    ZVValueRef t_values[3] = {p_first, p_second, p_third};
    return MessageWithValues(p_name, t_values, 3);
}

ZVExecStatus ZVObject::MessageWithFourValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second,
                                             ZVValueRef p_third, ZVValueRef p_fourth)
{
    ZVValueRef t_values[4] = {p_first, p_second, p_third, p_fourth};
    return MessageWithValues(p_name, t_values, 4);
}

// Follows the same path as MessageWithValues, with the same flags. A count of 0 sends the message
// with a null parameter list.
ZVExecStatus ZVObject::MessageWithNumbers(ZVNameRef p_name, const double *p_numbers, uint32_t p_count)
{
    // Plain reals: a handler reads them through the running numberFormat like any number.
    ZVSentParameters t_chain;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVParameter *t_parameter = t_chain.Append();
        if (t_parameter == nullptr)
            return kZVExecStatusError;
        t_parameter->SetReal(p_numbers[i]);
    }
    return Message(p_name, t_chain.Get(), true, false, false);
}

ZVExecStatus ZVObject::MessageWithNumber(ZVNameRef p_name, double p_number)
{
    return MessageWithNumbers(p_name, &p_number, 1);
}

ZVExecStatus ZVObject::MessageWithTwoNumbers(ZVNameRef p_name, double p_first, double p_second)
{
    double t_numbers[2] = {p_first, p_second};
    return MessageWithNumbers(p_name, t_numbers, 2);
}

ZVExecStatus ZVObject::MessageWithThreeNumbers(ZVNameRef p_name, double p_first, double p_second, double p_third)
{
    double t_numbers[3] = {p_first, p_second, p_third};
    return MessageWithNumbers(p_name, t_numbers, 3);
}

ZVExecStatus ZVObject::MessageWithFourNumbers(ZVNameRef p_name, double p_first, double p_second, double p_third,
                                              double p_fourth)
{
    double t_numbers[4] = {p_first, p_second, p_third, p_fourth};
    return MessageWithNumbers(p_name, t_numbers, 4);
}

ZVExecStatus ZVObject::Dispatch(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters)
{
    return ZVObjectDispatch(this, p_kind, p_name, p_parameters);
}

ZVExecStatus ZVObject::Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from)
{
    return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
}

// Sends the message only if some script in the chain handles it, so that a message sent very often
// costs no dispatch when nobody listens. The status is normal both when a handler finished
// normally and when nothing was sent, so it does not tell a caller which of the two happened.
ZVExecStatus ZVObject::ConditionalMessage(uint8_t p_flag, ZVNameRef p_name)
{
    // The object's own script, then each behavior up the chain; the message always goes to the object.
    for (ZVObject *t_object = this; t_object != nullptr; t_object = t_object->GetParentScriptObject())
    {
        // The parse is what fills m_handler_flags, so it has to come before the test. Its result
        // can be ignored: a script that fails to parse has its message bits cleared and the walk
        // goes on to the next behavior.
        t_object->ParseScript(false, false);
        if ((t_object->m_handler_flags & p_flag) != 0)
            return Message(p_name);
        // An object that is its own parent script would keep this loop going forever.
        if (t_object->GetParentScriptObject() == t_object)
            break;
    }
    return kZVExecStatusNormal;
}

// ---- Scripts.

static const char *const kZVHandlerFlagMessages[8] = {
    "idle", "mouseWithin", "mouseStillDown", nullptr, "openControl", "preOpenControl", "resizeControl",
    "closeControl",
};

// Brings the handler list and the message flags in line with the script. True means there is
// nothing left to parse, false that the script failed or that its list is in use. An unforced call
// returns early once a list exists, so the lookup methods can call this each time without cost to
// speak of.
bool ZVObject::ParseScript(bool p_report_errors, bool p_force)
{
    // A script that failed to parse is not tried again until it changes or a parse is forced, so that its
    // error is reported once.
    if (!p_force && (m_handler_flags & kZVHandlerFlagParseFailed) != 0)
        return false;
    // An object without a script or without a live owner counts as parsed. The answer is true
    // although m_handlers may still be null, so callers have to test the list as well as the
    // result.
    if (ZVStringIsEmpty(m_script) || !m_owner.IsValid())
    {
        m_handler_flags = 0;
        return true;
    }
    if (!p_force && m_handlers != nullptr)
        return true;
    // Parsing again frees the handlers of the list, which a running handler of this object still needs:
    // while the object is busy its list stays as it is.
    if (m_handlers != nullptr && m_busy_count != 0)
        return false;

    // The pending idle belongs to the old script. If it stayed queued, the message queued at the
    // end of this method would start a second idle cycle beside it.
    ZVScreenCancelMessages(this, ZVNAME("idle"));
    m_handler_flags = 0;
    // A forced parse goes into the existing list, so that preserveVariables can keep its script locals.
    if (m_handlers == nullptr)
        m_handlers = new (std::nothrow) ZVScriptHandlerList();
    if (m_handlers == nullptr || !m_handlers->ParseString(this, m_script))
    {
        // The mark makes later unforced calls return false at the top. The list is destroyed so
        // that no handlers of a half-parsed script can be found.
        m_handler_flags |= kZVHandlerFlagParseFailed;
        DestroyHandlerList();
        if (p_report_errors && m_owner.IsValid())
            ReportParseErrors();
        return false;
    }

    // Bit i stands for entry i of the table: mouseWithin at index 1 sets 1 << 1 = 2, closeControl
    // at index 7 sets 128. The null entry at index 3 sets nothing here. Moving an entry changes
    // its bit, so the table and the kZVHandlerFlag constants have to keep the same order.
    for (uint32_t i = 0; i < 8; i++)
        if (kZVHandlerFlagMessages[i] != nullptr &&
            ZVScriptHandlerListHasMessageHandler(m_handlers, ZVNAME(kZVHandlerFlagMessages[i])))
            m_handler_flags |= uint8_t(1u << i);
    // This starts the idle cycle for a script that gained an idle handler while the object is
    // open; Timer then queues each following idle itself.
    if ((m_handler_flags & kZVHandlerFlagIdle) != 0 && IsOpen() && g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, ZVNAME("idle"), g_engine.idle_rate);
    return true;
}

// Ends the global parse error list with an entry naming this object and sends the whole text to
// the object as scriptParsingError. If the long id cannot be made the entry goes in without it; if
// the text cannot be copied the list is still emptied but no message is sent.
void ZVObject::ReportParseErrors()
{
    ZVAutoRelease<ZVStringRef> t_id;
    if (GetNames(kZVObjectNameFormLongId, t_id.Out()))
        g_parse_errors.AddWithValue(kZVParseErrorInObject, 0, 0, t_id.Get());
    else
        g_parse_errors.Add(kZVParseErrorInObject, 0, 0);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_copied = g_parse_errors.CopyAsString(t_text.Out());
    // Emptied before the message goes out, so that what its handlers parse is reported on its own.
    g_parse_errors.Clear();
    if (t_copied)
        MessageWithValue(ZVNAME("scriptParsingError"), t_text.Get());
}

ZVScriptHandler *ZVObject::FindHandler(uint32_t p_kind, ZVNameRef p_name)
{
    // Kinds outside the range are turned away before the cast to the enum below.
    if (p_kind == kZVScriptHandlerKindNone || p_kind > kZVScriptHandlerKindCount)
        return nullptr;
    // The script is parsed on the first lookup. The list is tested again afterwards because
    // ParseScript also answers true for an empty script, which leaves no list.
    if (m_handlers == nullptr && !ParseScript(false, false))
        return nullptr;
    if (m_handlers == nullptr)
        return nullptr;
    return m_handlers->FindInKind(ZVScriptHandlerKind(p_kind), p_name);
}

// Looks only in the object's own script, not in its behaviors.
bool ZVObject::HasPrivateHandler(ZVNameRef p_name)
{
    ZVScriptHandler *t_handler = FindHandler(kZVScriptHandlerKindMessage, p_name);
    return t_handler != nullptr && t_handler->IsPrivate();
}

bool ZVObject::SetStringPropQuiet(uint32_t p_property, ZVStringRef p_value)
{
    // The caller only wants to know whether the set worked: nothing of it may reach the engine's error
    // list, where it would join the report of some later, unrelated error.
    ZVErrorSuppression t_quiet;
    // The context belongs to this call alone, so an error it holds disappears with it and only the
    // yes or no reaches the caller.
    ZVExecContext t_context(this, nullptr, nullptr);
    ZVObjectSetStringProp(this, t_context, 0, p_property, false, p_value);
    return !t_context.HasError();
}

// ---- Focus and keys.

void ZVObject::KeyFocus() {}
void ZVObject::KeyUnfocus() {}

// Only tests whether the object could take the focus now: traversal on, not focused already,
// visible or in a stack that shows invisible objects, and not disabled. It moves no focus itself.
bool ZVObject::FocusNext()
{
    return GetFlag(kZVObjectFlagTraversalOn) && !GetState(kZVObjectStateKeyFocused) &&
           (GetFlag(kZVObjectFlagVisible) || GetShowInvisibles()) && !GetFlag(kZVObjectFlagDisabled);
}

bool ZVObject::FocusPrevious()
{
    return FocusNext();
}

// Sends a message with one text parameter made by the format; true when it was handled (status normal).
static bool SendText(ZVObject *p_object, const char *p_message, const char *p_format, ...)
{
    va_list t_args;
    va_start(t_args, p_format);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_made = ZVStringFormatV(t_text.Out(), p_format, t_args);
    // The argument list has to be ended on both paths, so this comes before the test of the
    // result.
    va_end(t_args);
    if (!t_made)
        return false;
    // Only the normal status counts as handled. An error gives false just as an unhandled message
    // does, and KeyDown then goes on to its next step.
    return p_object->MessageWithValue(ZVNAME(p_message), t_text.Get()) == kZVExecStatusNormal;
}

static bool SendValue(ZVObject *p_object, const char *p_message, ZVValueRef p_value)
{
    return p_object->MessageWithValue(ZVNAME(p_message), p_value) == kZVExecStatusNormal;
}

static bool SendPlain(ZVObject *p_object, const char *p_message)
{
    return p_object->Message(ZVNAME(p_message)) == kZVExecStatusNormal;
}

// ---- The popup menu that the mouse grab routes to: one open at a time.

namespace
{

// The one record of the open menu, shared by all objects: BeginMouseGrab fills it, EndMouseGrab
// empties it, and the mouse and key methods read it. The menu and the grabbing object are held by
// handle, because scripts that run during the grab can delete either of them.
struct ZVMenuGrabState
{
    ZVObjectHandle menu;
    ZVObjectHandle grab_object;
    uint32_t open_count = 0;
    // The mouse position when the grab began, for the drag delta of the opening click.
    ZVPoint grab_point{0, 0};
};

ZVMenuGrabState s_menu_grab;

// The object as a stack (a menu opens as one), or null.
ZVObject *MenuStack(ZVObject *p_object)
{
    return p_object != nullptr && p_object->GetType() == kZVChunkTypeStack ? p_object : nullptr;
}

// A point of the object's stack in the coordinates of the menu stack: both rectangles are the windows'
// places on the screen.
ZVPoint MapToMenu(ZVObject *p_object, ZVObject *p_menu, int32_t p_x, int32_t p_y)
{
    // The point is left as it is when the object has no stack or already lies in the menu's own
    // stack, since both then share one coordinate system.
    ZVObjectHandle t_stack = p_object->GetStack();
    ZVObject *t_own = t_stack.Get();
    int32_t t_x = p_x, t_y = p_y;
    if (t_own != nullptr && t_own != p_menu)
    {
        // Each card lies at its stack's rectangle, scrolled by the rows of a menu bar above it.
        ZVRectangle t_own_shift = g_zv_stack_services->stack_to_window_rect(t_own, ZVRectangle{0, 0, 1, 1});
        // Only x and y of the mapped one-pixel rectangle are used: where the stack's origin lands
        // in its window is the shift of its card.
        ZVRectangle t_menu_shift = g_zv_stack_services->stack_to_window_rect(p_menu, ZVRectangle{0, 0, 1, 1});
        // Adding the own stack's place gives a screen position, and taking off the menu's place
        // makes it local to the menu. With the stack at x 100, the menu at x 250 and no shifts, x
        // 180 becomes 180 + 100 - 250 = 30.
        t_x += t_own->GetRect().x + t_own_shift.x - p_menu->GetRect().x - t_menu_shift.x;
        t_y += t_own->GetRect().y + t_own_shift.y - p_menu->GetRect().y - t_menu_shift.y;
    }
    // The coordinates of a point have 16 bits. Without the clamp a sum such as 40000 would wrap to
    // -25536 and land on the other side of the menu; with it the result is 32767.
    auto t_clamp = [](int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    return ZVPoint{t_clamp(t_x), t_clamp(t_y)};
}

// Inside the menu's card, its right and bottom edges included: the point moved by -1, -1 must lie within.
bool PointOnMenuCard(const ZVRectangle &p_card, ZVPoint p_point)
{
    // The arithmetic is done in 32 bits because x + width can exceed the 16-bit range. For a card
    // at x 0 with width 100, points 0 to 100 count as inside: 100 becomes 99, which is below 100,
    // while 101 becomes 100 and fails.
    int32_t t_x = int32_t(p_point.x) - 1;
    int32_t t_y = int32_t(p_point.y) - 1;
    return t_x >= int32_t(p_card.x) - 1 && t_y >= int32_t(p_card.y) - 1 &&
           t_x < int32_t(p_card.x) + p_card.width && t_y < int32_t(p_card.y) + p_card.height;
}

// The keys a grabbing object takes for its open menu: Escape cancels, Space, Return and Enter pick the
// highlighted item, and a menu item's accelerator picks and activates that item.
bool MenuGrabKeyDown(ZVObject *p_object, ZVStringRef p_text, uint32_t p_key)
{
    // The handle is copied because EndMouseGrab releases the shared one. The copy is what tells
    // afterwards whether t_menu can still be used.
    ZVObjectHandle t_menu_handle = s_menu_grab.menu;
    ZVObject *t_menu = MenuStack(t_menu_handle.Get());
    if (t_menu == nullptr)
        return false;
    if (p_key == kZVKeyEscape)
    {
        // Ending the grab as cancelled also takes the focus from the menu, provided nothing was
        // pressed in it.
        p_object->EndMouseGrab(true, true);
        return true;
    }
    ZVObjectHandle t_self = p_object->GetHandle();
    ZVAutoRelease<ZVStringRef> t_label;
    uint32_t t_item = 0;
    if (p_key == ' ' || p_key == kZVKeyReturn || p_key == kZVKeyKeypadEnter)
    {
        // The grab ends before the menu receives the key, so whatever the chosen item runs finds
        // no grab in force. Ending it closes the menu and can run other code, so the menu and this
        // object are both tested through their handles before they are used again.
        p_object->EndMouseGrab(false, true);
        if (t_menu_handle.IsValid())
            t_menu->MenuKeyDown(p_text, p_key, t_label.Out(), t_item);
        // The object's script gets a mouseUp with button 1 although the choice was made by key and
        // no button was released.
        if (t_self.IsValid())
            p_object->MessageWithNumber(ZVNAME("mouseUp"), 1);
        return true;
    }
    ZVObject *t_button = t_menu->FindAccelerator(p_key);
    if (t_button == nullptr)
        return false;
    // Taken before the grab ends, because both EndMouseGrab and the menu's own key handling come
    // between finding the button and activating it.
    ZVObjectHandle t_button_handle = t_button->GetHandle();
    p_object->EndMouseGrab(false, true);
    if (t_menu_handle.IsValid())
        t_menu->MenuKeyDown(p_text, p_key, t_label.Out(), t_item);
    if (t_button_handle.IsValid())
    {
        // The accelerator record is rebuilt for this key press: the folded key code, the modifiers
        // as they are now, the button, and the menu, which is null if it has gone meanwhile.
        ZVAccelerator t_record{ZVU_fold_key_code(p_key), uint8_t(g_zv_input_services->get_modifier_state()), t_button,
                               t_menu_handle.Get()};
        g_zv_control_services->button_activate(t_button, t_record, true, p_key);
    }
    if (t_self.IsValid())
        p_object->MessageWithNumber(ZVNAME("mouseUp"), 1);
    return true;
}

} // namespace

// Offers the key in stages and stops at the first that uses it: rawKeyDown, the function key
// messages, one message for a special key or a text message for the rest, the stacks'
// accelerators, the Control editing shortcuts and last the open menu. True means the key was used.
// The order decides what a script can override, since each later stage only sees what the earlier
// ones left.
bool ZVObject::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (SendText(this, "rawKeyDown", "%d", int32_t(p_key)))
        return true;

    if (p_key >= kZVKeyF1 && p_key <= kZVKeyF35)
    {
        if (SendText(this, "functionKey", "%d", int32_t(p_key - kZVKeyF1 + 1)))
            return true;
        // F1 asks for help only when functionKey was not handled. If help is not handled either,
        // the key goes on through the stages below like any other function key.
        if (p_key == kZVKeyF1 && SendValue(this, "help", p_text))
            return true;
    }

    uint32_t t_modifiers = g_zv_input_services->get_modifier_state();
    bool t_shift = (t_modifiers & kZVModifierShift) != 0;
    bool t_control = (t_modifiers & kZVModifierControl) != 0;
    bool t_option = (t_modifiers & kZVModifierOption) != 0;

    // The special keys send one message; a handled one uses the key, an unhandled one skips to the
    // editing shortcuts.
    bool t_special = true;
    bool t_handled = false;
    switch (p_key)
    {
    case kZVKeyTab:
        t_handled = SendPlain(this, "tabKey");
        if (!t_handled)
        {
            ZVObjectHandle t_stack = GetStack();
            // Moving the focus does not count as handling the key: t_handled stays false, so the
            // stages after the switch still run for an unhandled Tab.
            if (t_stack.IsValid())
                g_zv_stack_services->focus_next_on_current_card(t_stack.Get(), t_shift);
        }
        break;
    case kZVKeyReturn:
        t_handled = SendPlain(this, "returnKey");
        break;
    case kZVKeyKeypadEnter:
        t_handled = SendPlain(this, "enterKey");
        break;
    case kZVKeyEscape:
        t_handled = SendPlain(this, "escapeKey");
        break;
    case kZVKeyLeft:
        t_handled = SendValue(this, "arrowKey", ZVSTR("left"));
        break;
    case kZVKeyUp:
        t_handled = SendValue(this, "arrowKey", ZVSTR("up"));
        break;
    case kZVKeyRight:
        t_handled = SendValue(this, "arrowKey", ZVSTR("right"));
        break;
    case kZVKeyDown:
        t_handled = SendValue(this, "arrowKey", ZVSTR("down"));
        break;
    case kZVKeyBackSpace:
        // The modifiers pick the older editing combinations: Option with Backspace undoes, Shift
        // with Delete cuts, and for Insert Control copies and Shift pastes.
        t_handled = SendPlain(this, t_option ? "undoKey" : "backspaceKey");
        break;
    case kZVKeyDelete:
        t_handled = SendPlain(this, t_shift ? "cutKey" : "deleteKey");
        break;
    case kZVKeyInsert:
        // Insert without Control or Shift sends nothing, yet it is still a special key, so no text
        // message is sent for it below. Control wins when both are down.
        if (t_control)
            t_handled = SendPlain(this, "copyKey");
        else if (t_shift)
            t_handled = SendPlain(this, "pasteKey");
        break;
    case kZVKeyCopy:
        t_handled = SendPlain(this, "copyKey");
        break;
    case kZVKeyCut:
        t_handled = SendPlain(this, "cutKey");
        break;
    case kZVKeyPaste:
        t_handled = SendPlain(this, "pasteKey");
        break;
    case kZVKeyUndo:
        t_handled = SendPlain(this, "undoKey");
        break;
    case kZVKeyHelp:
        t_handled = SendPlain(this, "help");
        break;
    default:
        t_special = false;
        break;
    }
    if (t_handled)
        return true;

    if (!t_special)
    {
        ZVAutoRelease<ZVStringRef> t_param;
        bool t_made;
        // Codes from 0x100 to 0xffffff are sent as decimal text, so F1 (0xffbe) reads "65470". The
        // X keypad codes 0xff80 to 0xffbd are left out and go by their text. With Control the
        // character is taken from the key code, because the text of a Control combination may be a
        // control character.
        if (p_key >= 0x100 && p_key <= 0xffffff && !(p_key >= 0xff80 && p_key <= 0xffbd))
            t_made = ZVStringFormat(t_param.Out(), "%ld", long(p_key));
        else if (t_control)
            t_made = ZVStringFormat(t_param.Out(), "%c", char(p_key & 0xff));
        else
            t_made = ZVStringCopy(p_text, t_param.Out());
        if (t_made)
        {
            // Control wins over Option. With neither, keyDown carries the typed text itself and
            // not the number made above, and a key that produced no text sends no message at all.
            if (t_control)
                t_handled = SendValue(this, "commandKeyDown", t_param.Get());
            else if (t_option)
                t_handled = SendValue(this, "optionKeyDown", t_param.Get());
            else if (!ZVStringIsEmpty(p_text))
                t_handled = SendValue(this, "keyDown", p_text);
            if (t_handled)
                return true;
        }

        // Accelerators come after the scripts, and only for keys that cannot be plain typing: a
        // code above 0xff, or Control or Option held. An ordinary letter without them never gets
        // here.
        if ((p_key > 0xff || t_control || t_option) && ZVStackListHandleAccelerator(p_key, t_modifiers))
            return true;
    }

    // Control-C that no handler or accelerator took has already been sent as commandKeyDown and
    // now becomes copyKey. With the Emacs bindings on, these letters keep whatever other meaning
    // they have.
    if (!g_engine.emacs_key_bindings && t_control)
    {
        const char *t_message = nullptr;
        switch (p_key)
        {
        case 'c': case 'C': t_message = "copyKey"; break;
        case 'v': case 'V': t_message = "pasteKey"; break;
        case 'x': case 'X': t_message = "cutKey"; break;
        case 'z': case 'Z': t_message = "undoKey"; break;
        default: break;
        }
        if (t_message != nullptr && SendPlain(this, t_message))
            return true;
    }

    // The open menu comes last, so a script that handles one of these messages keeps the key from
    // the menu.
    if (GetState(kZVObjectStateGrab))
        return MenuGrabKeyDown(this, p_text, p_key);
    return false;
}

bool ZVObject::KeyUp(ZVStringRef p_text, uint32_t p_key)
{
    if (SendText(this, "rawKeyUp", "%d", int32_t(p_key)))
        return true;
    if (ZVStringIsEmpty(p_text))
        return false;
    // Text that begins with a control character or with delete (127) is not typed text and sends
    // no keyUp. The arrow keys are held back as well, even when they come with text.
    unichar_t t_first = ZVStringGetCharAtIndex(p_text, 0);
    if (t_first < 32 || t_first == 127)
        return false;
    if (p_key >= kZVKeyLeft && p_key <= kZVKeyDown)
        return false;
    return SendValue(this, "keyUp", p_text);
}

// ---- Mouse.

bool ZVObject::MouseMove(int32_t p_x, int32_t p_y)
{
    // During a grab this object receives the mouse in place of the menu and passes each position
    // on in the menu's coordinates. The answer stays true even if the menu has gone, because the
    // grab still owns the mouse.
    if (!GetState(kZVObjectStateGrab))
        return false;
    ZVObject *t_menu = MenuStack(s_menu_grab.menu.Get());
    if (t_menu != nullptr)
    {
        ZVPoint t_point = MapToMenu(this, t_menu, p_x, p_y);
        t_menu->MouseMove(t_point.x, t_point.y);
    }
    return true;
}

// Goes up the owner chain until a class that overrides this takes it; at the top nothing happens.
void ZVObject::MouseLeave()
{
    ZVObject *t_owner = m_owner.Get();
    if (t_owner != nullptr)
        t_owner->MouseLeave();
}

void ZVObject::MouseRelease(uint32_t) {}

// The object becomes the drag source after the message has run, whatever its handler answered.
void ZVObject::DragStart()
{
    SendPlain(this, "dragStart");
    g_zv_input_services->set_drag_source(this);
}

// Starts routing the mouse to a menu. Only one grab can exist, so the answer is false while the
// recorded menu is still alive. The pointer is grabbed for the window of this object's own stack
// and not the menu's: the events keep arriving here, and the mouse methods forward them.
bool ZVObject::BeginMouseGrab(ZVObject *p_menu_stack)
{
    if (s_menu_grab.menu.IsValid() || p_menu_stack == nullptr)
        return false;
    s_menu_grab.menu.Set(p_menu_stack);
    ZVObjectHandle t_stack = GetStack();
    ZVObject *t_own_stack = MenuStack(t_stack.Get());
    if (g_engine.screen != nullptr && t_own_stack != nullptr)
        g_engine.screen->GrabPointer(g_zv_stack_object_services->stack_get_window(t_own_stack));
    g_zv_popup_services->set_active_popup(MenuStack(p_menu_stack));
    SetState(kZVObjectStateGrab, true);
    s_menu_grab.open_count++;
    s_menu_grab.grab_object.Set(this);
    // MouseUp compares its position with this one to recognise the release of the opening click.
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    s_menu_grab.grab_point = ZVPoint{t_mouse.mouse_x, t_mouse.mouse_y};
    return true;
}

// A press during the grab goes to the menu when it lies on the menu's card, or else to a cascading
// menu that holds the point; both answer true. Anywhere else it ends the grab and answers false,
// so the caller knows the press was not used by a menu.
bool ZVObject::MouseDown(uint32_t p_button)
{
    if (!GetState(kZVObjectStateGrab))
        return false;
    ZVObject *t_menu = MenuStack(s_menu_grab.menu.Get());
    if (t_menu != nullptr)
    {
        const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        ZVPoint t_point = MapToMenu(this, t_menu, t_mouse.mouse_x, t_mouse.mouse_y);
        ZVObject *t_card = g_zv_stack_object_services->stack_get_current_card(t_menu);
        if (t_card != nullptr && PointOnMenuCard(t_card->GetRect(), t_point))
        {
            // Marked before the press is passed on, so that an EndMouseGrab called while the menu
            // handles it already sees that something was pressed.
            SetState(kZVObjectStateGrabPress, true);
            t_menu->MouseDown(p_button);
            return true;
        }
        // A cascading menu opened from this one may hold the point.
        if (g_zv_menu_services->cascade_mouse_down(t_menu, t_point.x, t_point.y, p_button))
        {
            SetState(kZVObjectStateGrabPress, true);
            return true;
        }
    }
    EndMouseGrab(false, true);
    SetState(kZVObjectStateGrabPress, false);
    return false;
}

bool ZVObject::MouseUp(uint32_t p_button)
{
    if (!GetState(kZVObjectStateGrab))
        return false;
    // The release of the click that opened the menu leaves it open.
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    // With a drag delta of 4 and a grab that began at (50, 50), a release at (53, 48) is within 4
    // on both axes and leaves the menu open, while one at (55, 50) goes on to make the choice.
    int32_t t_dx = int32_t(t_mouse.mouse_x) - s_menu_grab.grab_point.x;
    int32_t t_dy = int32_t(t_mouse.mouse_y) - s_menu_grab.grab_point.y;
    int32_t t_delta = g_engine.drag_delta;
    if (t_dx >= -t_delta && t_dx <= t_delta && t_dy >= -t_delta && t_dy <= t_delta)
        return true;
    // Cleared before EndMouseGrab is called as cancelled: only without a press does that call take
    // the focus from the menu.
    SetState(kZVObjectStateGrabPress, false);
    ZVObject *t_menu = MenuStack(s_menu_grab.menu.Get());
    // Cascading menus get the release first, and the menu itself is asked only when they decline.
    // The text and item number it returns are dropped here.
    if (t_menu != nullptr && !g_zv_menu_services->cascade_mouse_up(t_menu, p_button))
    {
        ZVAutoRelease<ZVStringRef> t_text;
        uint32_t t_item = 0;
        t_menu->MenuMouseRelease(p_button, t_text.Out(), t_item);
    }
    EndMouseGrab(true, true);
    return true;
}

// The outputs are set even though nothing was handled, so a caller that releases the text
// afterwards holds null and not an undefined pointer.
ZVExecStatus ZVObject::MenuMouseRelease(uint32_t, ZVStringRef &r_text, uint32_t &r_item)
{
    r_text = nullptr;
    r_item = 0;
    return kZVExecStatusNotHandled;
}

bool ZVObject::MenuKeyDown(ZVStringRef, uint32_t, ZVStringRef &r_label, uint32_t &r_item)
{
    r_label = nullptr;
    r_item = 0;
    return false;
}

ZVObject *ZVObject::FindAccelerator(uint32_t) const
{
    return nullptr;
}

bool ZVObject::DoubleDown(uint32_t)
{
    return false;
}

bool ZVObject::DoubleUp(uint32_t)
{
    return false;
}

// Undoes BeginMouseGrab and closes the menu. The grab state is cleared before anything else can
// run, so a nested call for the same object returns at once. p_notify has no effect of its own
// here; it is only passed on to the cascade parent.
void ZVObject::EndMouseGrab(bool p_cancelled, bool p_notify)
{
    if (!GetState(kZVObjectStateGrab))
        return;
    // Closing the menu can run scripts that delete this object, so its members are touched
    // afterwards only if this handle is still valid.
    ZVObjectHandle t_self = GetHandle();
    if (g_engine.screen != nullptr)
        g_engine.screen->UngrabPointer();
    SetState(kZVObjectStateGrab, false);
    g_zv_popup_services->clear_active_popup();
    // The redraw takes in the focus border, which lies outside the object's own rectangle. Types
    // that sort below a group are not redrawn.
    if (GetType() >= kZVChunkTypeGroup)
        ZVRedrawInvalidateStackRect(this, GetRectangle(true));
    ZVObject *t_menu = s_menu_grab.menu.Get();
    if (t_menu != nullptr)
    {
        // A cancelled menu in which nothing was pressed loses the focus it took.
        if (p_cancelled && !GetState(kZVObjectStateGrabPress))
            g_zv_stack_services->kill_focus(t_menu);
        ZVObject *t_parent = g_zv_menu_services->get_cascade_parent(t_menu);
        // A cascading menu takes its parent's grab down with it. The parent's call comes back
        // through this method, and the test against this keeps an object from calling itself.
        if (t_parent != nullptr && t_parent != this)
            t_parent->EndMouseGrab(p_cancelled, p_notify);
        // The parent's call may already have closed the menu and released the record, so the menu
        // is closed only if the record still holds it.
        if (s_menu_grab.menu.Get() == t_menu)
            t_menu->Close();
    }
    // A later grab starts without the press of this one.
    if (t_self.IsValid())
        SetState(kZVObjectStateGrabPress, false);
    // The count is unsigned, and nested calls can reach this point more than once; the test keeps
    // it from wrapping below 0.
    if (s_menu_grab.open_count > 0)
        s_menu_grab.open_count--;
    s_menu_grab.menu.Release();
    // Released only by the object that is recorded, so ending the grab of another object leaves
    // the record alone.
    if (t_self.IsValid() && s_menu_grab.grab_object.Get() == this)
        s_menu_grab.grab_object.Release();
}

ZVObject *ZVEngineGetOpenMenu()
{
    return s_menu_grab.menu.Get();
}

ZVObject *ZVEngineGetGrabObject()
{
    return s_menu_grab.grab_object.Get();
}

uint32_t ZVEngineGetOpenMenuCount()
{
    return s_menu_grab.open_count;
}

// Null is ruled out first: with no menu open the handles give null too, and a null object would
// match them.
bool ZVEngineIsPopupOrGrabObject(ZVObject *p_object)
{
    return p_object != nullptr &&
           (p_object == s_menu_grab.menu.Get() || p_object == s_menu_grab.grab_object.Get() ||
            g_zv_popup_services->get_active_popup() == p_object);
}

// ---- Due pending messages.

void ZVObject::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    // Idle is a cycle and not a single message: each delivery that does not fail queues the next
    // one after the idle rate. It is kept apart from the other due messages for that reason.
    if (ZVNameIsEqualToCaseless(p_name, ZVNAME("idle")))
    {
        // Idle goes only to an open object whose own script handles it, while its stack browses; when
        // these do not hold the cycle ends here, and the next open or tool change starts it again.
        if (!IsOpen() || (m_handler_flags & kZVHandlerFlagIdle) == 0)
            return;
        ZVObjectHandle t_stack = GetStack();
        if (!t_stack.IsValid() || g_zv_stack_object_services->stack_get_current_tool(t_stack.Get()) != kZVToolBrowse)
            return;
        // The message may delete this object; the handle tells whether its members and its dialog
        // can still be used.
        ZVObjectHandle t_self = GetHandle();
        ZVExecStatus t_status = Message(p_name, p_parameters, true, true, false);
        if (!t_self.IsValid())
            return;
        // A failing idle handler would fail again every idle period: it is reported once and stopped.
        if (t_status == kZVExecStatusError)
        {
            SendErrorDialog();
            return;
        }
        // Only an error ends the cycle here. An idle that was not handled is queued again as well.
        if (g_engine.screen != nullptr)
            g_engine.screen->DelayMessage(this, p_name, g_engine.idle_rate);
        return;
    }

    // The passed flag is shared by the whole engine, so it is cleared first; what it says
    // afterwards then concerns this message only.
    ZVEngineClearPassedFlag();
    ZVObjectHandle t_self = GetHandle();
    ZVExecStatus t_status = Message(p_name, p_parameters, true, true, false);
    if (!t_self.IsValid())
        return;
    // A message that a handler passed on can also come back as not handled. The flag tells that
    // case apart, so a message which already ran in a handler is not run again as a script line.
    if (t_status == kZVExecStatusNotHandled && !ZVEngineGetPassedFlag())
    {
        // Nobody took it: it runs as a line of the object's script, "name" or "name first-parameter", unless
        // a private handler of the name would answer that line.
        if (HasPrivateHandler(p_name))
            return;
        ZVAutoRelease<ZVStringRef> t_text;
        if (!CopyMessageLine(p_name, p_parameters, t_text.Out()))
            return;
        ZVObjectExecuteMessageScript(this, t_text.Get(), p_parameters, true);
        return;
    }
    // A failing errorDialog handler must not lead to another errorDialog, which could fail in the
    // same way without end.
    if (t_status == kZVExecStatusError && !ZVNameIsEqualToCaseless(p_name, ZVNAME("errorDialog")))
        SendErrorDialog();
}

// Builds the script line for a message: "refresh" without parameters, "refresh 5" when the first
// parameter is 5. Further parameters are not written into the line; Timer passes the whole list
// along when it runs it.
bool ZVObject::CopyMessageLine(ZVNameRef p_name, ZVParameter *p_parameters, ZVStringRef &r_line)
{
    ZVStringRef t_name = ZVNameGetString(p_name);
    if (p_parameters == nullptr)
        return ZVStringCopy(t_name, r_line);
    ZVExecContext t_context(this, nullptr, nullptr);
    ZVAutoRelease<ZVValueRef> t_value;
    ZVAutoRelease<ZVStringRef> t_text;
    // A first parameter without a text form (an array) adds nothing to the line.
    if (!p_parameters->CopyValue(t_context, t_value.Out()) || !t_context.ConvertToString(t_value, t_text.Out()))
        return ZVStringCopy(t_name, r_line);
    return ZVStringFormat(r_line, "%@ %@", t_name, t_text.Get());
}

// Searches the object's own script and then its behaviors. A script that does not parse is passed
// over, so a broken one does not hide the handlers of the behaviors behind it.
bool ZVObject::HasMessageHandler(ZVNameRef p_name)
{
    for (ZVObject *t_object = this; t_object != nullptr; t_object = t_object->GetParentScriptObject())
    {
        if (t_object->ParseScript(false, false) && t_object->m_handlers != nullptr &&
            ZVScriptHandlerListHasMessageHandler(t_object->m_handlers, p_name))
            return true;
        if (t_object->GetParentScriptObject() == t_object)
            break;
    }
    return false;
}

// Opening an editor is left to whichever script handles editScript. The object is named by its
// long id, and when that cannot be made nothing is sent. A null position leaves the second
// parameter out altogether.
void ZVObject::EditScript(ZVStringRef p_position)
{
    ZVAutoRelease<ZVStringRef> t_id;
    if (!GetNames(kZVObjectNameFormLongId, t_id.Out()))
        return;
    if (p_position != nullptr)
        MessageWithTwoValues(ZVNAME("editScript"), t_id.Get(), p_position);
    else
        MessageWithValue(ZVNAME("editScript"), t_id.Get());
}

void ZVObject::SendHelp()
{
    ZVObjectHandle t_self = GetHandle();
    Message(ZVNAME("help"));
    // The tool goes back before the validity test because it is engine state and must be restored
    // even if the help handler deleted this object. The cursor is reset afterwards, so that it
    // fits the restored tool.
    g_engine.tool = g_engine.old_tool;
    if (!t_self.IsValid())
        return;
    ZVObjectHandle t_stack = GetStack();
    if (t_stack.IsValid())
        g_zv_stack_object_services->stack_reset_cursor(t_stack.Get(), true);
}

void ZVObject::SignalPropertyChanged(uint32_t p_property)
{
    // Objects that nobody listens to leave here at once, which keeps an ordinary property set
    // cheap. The set of custom properties being switched is not reported as a change.
    if ((m_listener_flags & kZVObjectListenerFlagRegistered) == 0 || p_property == kZVPropertyIdCustomPropertySet)
        return;
    // The flag only says that something changed, not what or how often: several changes before the
    // listeners are served leave a single mark.
    m_listener_flags |= kZVObjectListenerFlagPropertyChanged;
    g_zv_listener_services->signal();
}

// ---- Geometry and editing.

uint16_t ZVObject::GetFocusBorderWidth() const
{
    return 0;
}

void ZVObject::SetRect(const ZVRectangle &p_rect)
{
    // Only stores the rectangle: no redraw is asked for and no native layer is told, so a caller
    // that needs either has to see to it.
    m_rect = p_rect;
}

void ZVObject::Select()
{
    SetState(kZVObjectStateSelected, true);
}

void ZVObject::Deselect()
{
    SetState(kZVObjectStateSelected, false);
}

bool ZVObject::Delete()
{
    return true;
}

void ZVObject::Paste() {}
void ZVObject::Undo(ZVUndoRecord *) {}
void ZVObject::FreeUndo(ZVUndoRecord *) {}
void ZVObject::Recompute() {}

// ---- Native layers. Only objects of the extension classes carry a layer; without one nothing happens.

void ZVObject::ToolChanged(uint32_t p_tool)
{
    if (m_native_layer != nullptr)
        m_native_layer->OnToolChanged(p_tool);
}

void ZVObject::LayerChanged()
{
    if (m_native_layer != nullptr)
        m_native_layer->OnLayerChanged();
}

void ZVObject::VisibilityChanged(bool p_visible)
{
    if (m_native_layer != nullptr)
        m_native_layer->OnVisibilityChanged(p_visible);
}

void ZVObject::GeometryChanged()
{
    // The layer is given the rectangle mapped by GetNativeLayerRect, not m_rect itself, so that a
    // class can override the mapping in one place.
    if (m_native_layer != nullptr)
        m_native_layer->OnGeometryChanged(GetNativeLayerRect(m_rect));
}

void ZVObject::ViewportGeometryChanged(const ZVRectangle &p_viewport)
{
    if (m_native_layer != nullptr)
        m_native_layer->OnViewportGeometryChanged(p_viewport);
}

void ZVObject::GeometryRefresh()
{
    if (m_native_layer != nullptr)
        m_native_layer->ReapplyGeometry();
}

void ZVObject::OnOpen()
{
    if (m_native_layer == nullptr)
        return;
    // Opened in another group or on another card than before: the view shows only where it now can.
    m_native_layer->OnViewportGeometryChanged(GetNativeLayerViewport());
    // The viewport was set first, so the layer already knows its visible area when it opens.
    m_native_layer->OnOpen();
}

void ZVObject::OnClose()
{
    if (m_native_layer != nullptr)
        m_native_layer->OnClose();
}

void ZVObject::OnAttach() {}
void ZVObject::OnDetach() {}

// ---- Shapes, rectangles, children.

bool ZVObject::GetShape(ZVObjectShape &r_shape)
{
    // The base shape is a plain rectangle that holds no resources, which is why ReleaseShape has
    // nothing to free. A class whose GetShape allocates something has to override both.
    r_shape.kind = kZVObjectShapeKindRectangle;
    r_shape.rectangle = m_rect;
    r_shape.origin = ZVPoint{m_rect.x, m_rect.y};
    return true;
}

void ZVObject::ReleaseShape(ZVObjectShape &) {}

// With the focus border the rectangle grows on all four sides: a border of 3 turns x 10 and width
// 100 into x 7 and width 106, the width taking the border twice.
ZVRectangle ZVObject::GetRectangle(bool p_with_focus_border) const
{
    if (!p_with_focus_border)
        return m_rect;
    int32_t t_border = GetFocusBorderWidth();
    ZVRectangle t_rect = m_rect;
    t_rect.x = int16_t(t_rect.x - t_border);
    t_rect.y = int16_t(t_rect.y - t_border);
    t_rect.width = uint16_t(t_rect.width + 2 * t_border);
    t_rect.height = uint16_t(t_rect.height + 2 * t_border);
    return t_rect;
}

void ZVObject::RelayerControl(ZVObject *, ZVObject *) {}
void ZVObject::RemoveControl(ZVObject *) {}
void ZVObject::AddControl(ZVObject *) {}

ZVRectangle ZVObject::GetNativeLayerRect(const ZVRectangle &p_rect) const
{
    return p_rect;
}

// The visible area is the whole layer unless a class narrows it.
ZVRectangle ZVObject::GetNativeLayerViewport() const
{
    return GetNativeLayerRect(m_rect);
}

bool ZVObject::ResolveParentScript()
{
    return ZVParentScriptResolveObject(this);
}

void ZVObject::ReleaseImageReference(ZVObject *, bool) {}

// ---- Tests.

bool ZVObject::IsSelectable(bool p_effective) const
{
    if (GetExtraFlag(kZVObjectExtraFlagCantSelect))
        return false;
    if (!p_effective)
        return true;
    // An owner that cannot be selected also blocks what lies in it. The walk ends at the first
    // owner whose type sorts below a background.
    for (ZVObject *t_owner = GetOwner(); t_owner != nullptr && t_owner->GetType() >= kZVChunkTypeBackground;
         t_owner = t_owner->GetOwner())
        if (t_owner->GetExtraFlag(kZVObjectExtraFlagCantSelect))
            return false;
    return true;
}

bool ZVObject::IsVisible(bool p_effective) const
{
    if (!GetFlag(kZVObjectFlagVisible))
        return false;
    if (!p_effective)
        return true;
    // Only the groups directly above count. The walk ends at the first owner that is not a group,
    // so whether the card or the stack is shown plays no part.
    for (ZVObject *t_owner = GetOwner(); t_owner != nullptr && t_owner->GetType() == kZVChunkTypeGroup;
         t_owner = t_owner->GetOwner())
        if (!t_owner->GetFlag(kZVObjectFlagVisible))
            return false;
    return true;
}

bool ZVObject::GetShowInvisibles() const
{
    // GetStack is not const, hence the cast. An object without a stack answers false.
    ZVObjectHandle t_stack = const_cast<ZVObject *>(this)->GetStack();
    return t_stack.IsValid() && g_zv_stack_object_services->stack_get_show_invisibles(t_stack.Get());
}

bool ZVObject::Contains(ZVObject *p_object) const
{
    // Walking up from the object finds this one when it lies inside it.
    for (ZVObject *t_object = p_object; t_object != nullptr; t_object = t_object->GetOwner())
    {
        if (t_object == this)
            return true;
        // Only a group is searched upward from the object. Any other type leaves after one step
        // and so contains nothing but itself.
        if (GetType() != kZVChunkTypeGroup)
            return false;
        // Once the walk reaches a type below a group, no group can follow further up, so the
        // search ends early.
        if (t_object->GetType() < kZVChunkTypeGroup)
            return false;
    }
    return false;
}

// ---- Names and ids.

bool ZVObject::CopyTypeText(ZVStringRef &r_text) const
{
    // In a stack with this addressing the type is prefixed by where the object lives: a "control"
    // in a group reads "bkgnd control", and elsewhere "card control". An object without an owner
    // gets the bare type.
    ZVObject *t_owner = GetOwner();
    if (GetType() >= kZVChunkTypeButton && t_owner != nullptr)
    {
        ZVObjectHandle t_stack = const_cast<ZVObject *>(this)->GetStack();
        if (t_stack.IsValid() && g_zv_stack_object_services->stack_get_hc_addressing(t_stack.Get()))
            return ZVStringFormat(r_text, "%s %s", t_owner->GetType() == kZVChunkTypeGroup ? "bkgnd" : "card",
                                  GetTypeString());
    }
    return ZVStringCreateWithCString(GetTypeString(), r_text);
}

bool ZVObject::GetNames(uint32_t p_form, ZVStringRef &r_text)
{
    return Names(p_form, nullptr, r_text);
}

// The name and id forms are made from this object alone. The long forms call this method on the
// owner and append the result after "of", so one owner whose text cannot be made fails the whole
// call.
bool ZVObject::Names(uint32_t p_form, ZVObject *p_part, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_type;
    if (!CopyTypeText(t_type.Out()))
        return false;
    bool t_unnamed = ZVNameIsEmpty(m_name);
    ZVStringRef t_name = ZVNameGetString(m_name);

    switch (p_form)
    {
    case kZVObjectNameFormName:
    case kZVObjectNameFormAbbreviatedName:
        // An object without a name falls back to its id in the name forms, so the text still
        // identifies it.
        if (t_unnamed)
            return ZVStringFormat(r_text, "%@ id %d", t_type.Get(), int32_t(m_id));
        return ZVStringFormat(r_text, "%@ \"%@\"", t_type.Get(), t_name);
    case kZVObjectNameFormShortName:
        if (t_unnamed)
            return ZVStringFormat(r_text, "%@ id %d", t_type.Get(), int32_t(m_id));
        return ZVStringCopy(t_name, r_text);
    case kZVObjectNameFormId:
    case kZVObjectNameFormShortId:
        return ZVStringFormat(r_text, "%u", m_id);
    case kZVObjectNameFormAbbreviatedId:
        return ZVStringFormat(r_text, "%@ id %d", t_type.Get(), int32_t(m_id));
    case kZVObjectNameFormLongName:
    case kZVObjectNameFormLongId:
    case kZVObjectNameFormLongNameNoFilePaths:
        break;
    default:
        return false;
    }

    // The form used for the owners can differ from the one asked for. An unnamed object switches
    // to long ids, and everything above it then follows in that form.
    uint32_t t_form = p_form;
    if (GetType() == kZVChunkTypeStack)
    {
        // A stack with a file is identified by the file alone, which ends the recursion. The form
        // without file paths skips this and goes on to the name.
        ZVStringRef t_file = g_zv_stack_object_services->stack_get_file_name(this);
        if (t_file != nullptr && !ZVStringIsEmpty(t_file) && p_form != kZVObjectNameFormLongNameNoFilePaths)
            return ZVStringFormat(r_text, "stack \"%@\"", t_file);
        // A main stack without a usable file also ends the recursion, with its name, or with empty
        // text when it has none.
        if (g_zv_stack_object_services->stack_is_main_stack(this))
        {
            if (t_unnamed)
                return ZVStringCopy(kZVEmptyString, r_text);
            return ZVStringFormat(r_text, "stack \"%@\"", t_name);
        }
        if (t_unnamed)
            return ZVStringCopy(kZVEmptyString, r_text);
        // Another stack has to be described through its owner, and this goes on by name even when
        // the long id was asked for.
        t_form = kZVObjectNameFormLongName;
    }
    else if (t_unnamed)
        t_form = kZVObjectNameFormLongId;

    ZVObject *t_owner = GetOwner();
    if (t_owner == nullptr)
    {
        // An object without an owner is a template: "the templateField".
        ZVStringRef t_type_string = t_type.Get();
        uint32_t t_length = ZVStringGetLength(t_type_string);
        if (t_length == 0)
            return ZVStringCopy(ZVSTR("the template"), r_text);
        unichar_t t_first = ZVStringGetCharAtIndex(t_type_string, 0);
        // toupper is defined only for values that fit an unsigned char, so characters outside
        // ASCII are left as they are.
        if (t_first < 128)
            t_first = unichar_t(toupper(int(t_first)));
        // The rest is everything after the first character: for "field" that is start 1 and length
        // 4, and with the capital F the text becomes "the templateField".
        ZVRange t_rest = ZVRangeMake(1, t_length - 1);
        return ZVStringFormat(r_text, "the template%c%*@", int(t_first), &t_rest, t_type_string);
    }

    ZVAutoRelease<ZVStringRef> t_owner_text;
    if (!t_owner->Names(t_form, p_part, t_owner_text.Out()))
        return false;
    const char *t_type_text = nullptr;
    // A group owned directly by the stack, not by a card, is written as "bkgnd" in place of its
    // type.
    if (GetType() == kZVChunkTypeGroup && t_owner->GetType() == kZVChunkTypeStack)
        t_type_text = "bkgnd";
    if (t_form == kZVObjectNameFormLongId)
    {
        if (t_type_text != nullptr)
            return ZVStringFormat(r_text, "%s id %d of %@", t_type_text, int32_t(m_id), t_owner_text.Get());
        return ZVStringFormat(r_text, "%@ id %d of %@", t_type.Get(), int32_t(m_id), t_owner_text.Get());
    }
    // The name cannot be empty here, since unnamed objects were switched to the id form or have
    // already returned. A group Nav of the stack Main gives: bkgnd "Nav" of stack "Main".
    if (t_type_text != nullptr)
        return ZVStringFormat(r_text, "%s \"%@\" of %@", t_type_text, t_name, t_owner_text.Get());
    return ZVStringFormat(r_text, "%@ \"%@\" of %@", t_type.Get(), t_name, t_owner_text.Get());
}
