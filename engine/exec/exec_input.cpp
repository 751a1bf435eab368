#include "engine/exec/exec_input.h"

#include <cmath>
#include <cstdlib>

#include "engine/exec/exec_interface.h"
#include "engine/objects/key_codes.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/native_codepage.h"
#include "foundation/string.h"

namespace
{

constexpr double kZVClickHold = 0.2;
constexpr uint32_t kZVKeyControlBase = 0xFF00;
constexpr uint32_t kZVKeyUnicodeTag = 0x1000000;

// What a simulation changes for its length, put back on every path.
class SimulationState
{
  public:
    explicit SimulationState(uint16_t p_modifiers)
    {
        ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        m_modifiers = t_mouse.modifiers;
        m_buttons = t_mouse.buttons_down;
        m_simulating = t_mouse.simulating;
        m_key = t_mouse.key_down;
        t_mouse.modifiers = p_modifiers;
        t_mouse.simulating = true;
    }
    ~SimulationState()
    {
        ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        t_mouse.modifiers = m_modifiers;
        t_mouse.buttons_down = m_buttons;
        t_mouse.simulating = m_simulating;
        t_mouse.key_down = m_key;
    }

  private:
    uint32_t m_modifiers;
    uint32_t m_buttons;
    bool m_simulating;
    uint32_t m_key;
};

uint32_t ButtonBit(uint32_t p_button)
{
    return p_button >= 1 && p_button <= 32 ? 1u << (p_button - 1) : 0;
}

// The default stack when its window is open and visible (the plain screen counts an opened stack's window
// as both); else null.
ZVStack *TargetStack()
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr || g_dispatcher == nullptr || !t_stack->IsOpen() || !t_stack->IsVisible(false))
        return nullptr;
    return t_stack;
}

// The engine clock in milliseconds, as the time of a simulated press or release (it wraps as event times
// do).
uint32_t EventTime()
{
    return uint32_t(uint64_t(ZVSystemGetTime() * 1000.0));
}

// Waits without dispatching script messages; true when the wait was broken by the abort key.
bool Pause(double p_seconds)
{
    if (p_seconds <= 0.0 || g_engine.screen == nullptr)
        return false;
    return g_engine.screen->Wait(p_seconds, false, false);
}

} // namespace

uint32_t ZVInterfaceKeyCodeOfChar(uint32_t p_code_point, bool &r_has_text)
{
    r_has_text = true;
    if (p_code_point == '\n')
    {
        r_has_text = false;
        return kZVKeyReturn;
    }
    if (p_code_point < 32 || p_code_point == 255)
    {
        r_has_text = false;
        return kZVKeyControlBase + p_code_point;
    }
    if (p_code_point < 128 || (p_code_point >= 160 && p_code_point < 256))
        return p_code_point;
    char_t t_byte;
    if (p_code_point <= 0xFFFF && ZVUnicodeMapToNative(unichar_t(p_code_point), t_byte))
        return uint8_t(t_byte);
    return kZVKeyUnicodeTag + p_code_point;
}

namespace
{

uint32_t EventModifierState()
{
    return ZVEngineGetMouseState().modifiers;
}

// An accelerator's button sees the keys that chose it; the simulation or the next queued event puts its own
// word back.
void SetEventModifierState(uint32_t p_modifiers)
{
    ZVEngineGetMouseState().modifiers = p_modifiers;
}

// Keys reach the stack that simulated and queued input targets, so that one has the keyboard focus.
ZVObject *FocusedStack()
{
    return TargetStack();
}

// The stack the pointer was last moved over (the stacks keep it as moves reach them), while it is open.
ZVObject *MouseStack()
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetMouseState().mouse_stack.Get());
    return t_stack != nullptr && t_stack->IsOpen() ? t_stack : nullptr;
}

// The field that has the keyboard focus on the focused stack's current card.
ZVObject *FocusedField()
{
    ZVStack *t_stack = TargetStack();
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    ZVObject *t_focused = t_card != nullptr ? t_card->GetKeyboardFocusedObject() : nullptr;
    return t_focused != nullptr && t_focused->GetType() == kZVChunkTypeField ? t_focused : nullptr;
}

void SetDragSource(ZVObject *p_object)
{
    if (g_dispatcher != nullptr)
        g_dispatcher->SetDragSource(p_object);
}

// A simulated drag's pointer, as a window reports it: moves, until the pointer has gone the drag distance
// from the press and a drag begins; from then on the moves go to the drag, which the release drops.
class DragPointer
{
  public:
    DragPointer(ZVStack *p_stack) : m_stack(p_stack), m_target(p_stack->GetHandle()) {}

    bool IsAlive() const { return m_target.IsValid(); }

    void MoveTo(ZVPoint p_point)
    {
        if (!IsAlive())
            return;
        if (m_dragging)
        {
            g_dispatcher->OnDragMove(m_stack, p_point.x, p_point.y);
            return;
        }
        g_dispatcher->OnMouseMove(m_stack, p_point.x, p_point.y);
        const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        int32_t t_delta = g_engine.drag_delta;
        if (m_checked || !IsAlive() || t_mouse.buttons_down == 0 || g_dispatcher->IsDragging() ||
            (std::abs(p_point.x - t_mouse.click_x) < t_delta && std::abs(p_point.y - t_mouse.click_y) < t_delta))
            return;
        m_checked = true;
        if (!g_dispatcher->OnDragStart(m_stack) || !IsAlive())
            return;
        // On the plain screen the drag runs over the stack it started in.
        m_dragging = true;
        g_dispatcher->OnDragEnter(m_stack);
        g_dispatcher->OnDragMove(m_stack, p_point.x, p_point.y);
    }

    // The release: a drop when a drag is under way (its press was taken over), else a mouse up.
    void Release(uint32_t p_button, bool p_drop)
    {
        ZVEngineGetMouseState().buttons_down &= ~ButtonBit(p_button);
        ZVEngineCountRelease(EventTime());
        if (m_dragging)
        {
            uint32_t t_action = 0;
            if (IsAlive())
            {
                if (p_drop)
                    t_action = g_dispatcher->OnDrop(m_stack);
                else
                    g_dispatcher->OnDragLeave(m_stack);
            }
            else
                g_dispatcher->SetDragOver(false);
            g_dispatcher->EndDragAsSource(t_action);
            return;
        }
        if (IsAlive())
            g_dispatcher->OnMouseUp(m_stack, p_button);
    }

  private:
    ZVStack *m_stack;
    ZVObjectHandle m_target;
    bool m_checked = false;
    bool m_dragging = false;
};

} // namespace

void ZVInterfaceInstallInputServices()
{
    const ZVInputServices &t_defaults = g_zv_input_services.GetDefaults();
    static const ZVInputServices s_input = {
        EventModifierState,
        SetEventModifierState,
        FocusedStack,
        MouseStack,
        FocusedField,
        t_defaults.forget_mouse_object,
        SetDragSource,
        t_defaults.refresh_mouse_state,
    };
    g_zv_input_services.Install(s_input);
}

void ZVInterfaceExecClick(ZVExecContext &x_context, uint32_t p_button, ZVPoint p_point, uint16_t p_modifiers)
{
    ZVStack *t_stack = TargetStack();
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorClickNoWindow);
        return;
    }
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVObjectHandle t_old_stack = t_mouse.mouse_stack;
    ZVPoint t_old_point = {t_mouse.mouse_x, t_mouse.mouse_y};
    ZVObjectHandle t_target = t_stack->GetHandle();
    bool t_aborted;
    {
        SimulationState t_state(p_modifiers);
        t_mouse.buttons_down |= ButtonBit(p_button);
        g_dispatcher->OnMouseMove(t_stack, p_point.x, p_point.y);
        // A simulated click is always a plain press and release, however soon and near it follows the
        // last one; like a drag it ends any series of clicks.
        ZVEngineCountPress(EventTime());
        t_mouse.click_count = 0;
        t_mouse.triple_click = false;
        t_mouse.click_button = p_button;
        if (t_target.IsValid())
            g_dispatcher->OnMouseDown(t_stack, p_button);
        t_aborted = Pause(kZVClickHold);
        t_mouse.click_x = p_point.x;
        t_mouse.click_y = p_point.y;
        ZVEngineSetClickLocation(t_stack, p_point);
        t_mouse.buttons_down &= ~ButtonBit(p_button);
        ZVEngineCountRelease(EventTime());
        if (t_target.IsValid())
            g_dispatcher->OnMouseUp(t_stack, p_button);
    }
    // The pointer goes back where it was, and the stack under it hears of the move.
    ZVStack *t_back = ZVStackFromObject(t_old_stack.Get());
    if (t_back != nullptr && t_back->IsOpen() && g_dispatcher != nullptr)
        g_dispatcher->OnMouseMove(t_back, t_old_point.x, t_old_point.y);
    if (t_aborted)
        x_context.Throw(kZVExecErrorClickAborted);
}

void ZVInterfaceExecDrag(ZVExecContext &x_context, uint32_t p_button, ZVPoint p_from, ZVPoint p_to,
                         uint16_t p_modifiers)
{
    ZVStack *t_stack = TargetStack();
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorClickNoWindow);
        return;
    }
    ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    SimulationState t_state(p_modifiers);
    DragPointer t_pointer(t_stack);
    t_mouse.buttons_down |= ButtonBit(p_button);
    g_dispatcher->OnMouseMove(t_stack, p_from.x, p_from.y);
    // A drag's press is always a plain one; it ends any series of clicks.
    ZVEngineCountPress(EventTime());
    t_mouse.click_count = 0;
    t_mouse.triple_click = false;
    t_mouse.click_button = p_button;
    if (t_pointer.IsAlive())
        g_dispatcher->OnMouseDown(t_stack, p_button);
    // A dragSpeed of 0 moves straight to the end.
    uint32_t t_speed = g_interface_settings.drag_speed;
    if (t_speed != 0 && t_pointer.IsAlive())
    {
        double t_dx = double(p_to.x) - p_from.x, t_dy = double(p_to.y) - p_from.y;
        double t_duration = std::sqrt(t_dx * t_dx + t_dy * t_dy) / t_speed;
        double t_step = (g_engine.sync_rate < 1 ? 1 : g_engine.sync_rate) / 1000.0;
        ZVPoint t_last = p_from;
        for (double t_elapsed = t_step; t_pointer.IsAlive(); t_elapsed += t_step)
        {
            if (Pause(t_step))
            {
                t_pointer.Release(p_button, false);
                x_context.Throw(kZVExecErrorDragAborted);
                return;
            }
            double t_part = t_elapsed >= t_duration ? 1.0 : t_elapsed / t_duration;
            ZVPoint t_point = {int16_t(std::lround(p_from.x + t_dx * t_part)),
                               int16_t(std::lround(p_from.y + t_dy * t_part))};
            if (t_point.x != t_last.x || t_point.y != t_last.y)
                t_pointer.MoveTo(t_point);
            t_last = t_point;
            if (t_part >= 1.0)
                break;
        }
    }
    else
        t_pointer.MoveTo(p_to);
    t_pointer.Release(p_button, true);
}

void ZVInterfaceExecType(ZVExecContext &x_context, ZVStringRef p_text, uint16_t p_modifiers)
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr || g_dispatcher == nullptr)
        return;
    ZVObjectHandle t_target = t_stack->GetHandle();
    SimulationState t_state(p_modifiers);
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_typed = 0;
    for (uint32_t i = 0; i < t_length && t_target.IsValid(); t_typed++)
    {
        codepoint_t t_code = ZVStringGetCodepointAtIndex(p_text, i);
        uint32_t t_units = t_code > 0xFFFF ? 2 : 1;
        bool t_has_text;
        uint32_t t_key = ZVInterfaceKeyCodeOfChar(t_code, t_has_text);
        ZVAutoRelease<ZVStringRef> t_char;
        if (t_has_text)
        {
            if (!ZVStringCopySubstring(p_text, ZVRangeMake(i, t_units), t_char.Out()))
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
        }
        else
            t_char.Out() = ZVValueRetain(kZVEmptyString);
        // Each key is due a typing interval after the one before, counted from the start.
        if (t_typed > 0 && Pause(g_engine.typing_rate / 1000.0))
        {
            x_context.Throw(kZVExecErrorTypeAborted);
            return;
        }
        // The key is held down from its press to its release.
        ZVEngineGetMouseState().key_down = t_key;
        g_dispatcher->OnKeyDown(t_stack, t_char.Get(), t_key);
        ZVEngineGetMouseState().key_down = 0;
        if (t_target.IsValid())
            g_dispatcher->OnKeyUp(t_stack, t_char.Get(), t_key);
        i += t_units;
    }
}
