// The engine event queue: one FIFO of events on the main thread, posted by code other than the platform's
// own event pump (extensions, the engine module's logging, window-system glue) and performed one per pass
// of a dispatching wait. Events name their stack through an object handle, so an event whose stack was
// deleted meanwhile does nothing. Posting wakes a wait in progress. Not locked: main thread only (other
// threads use the notifications of platform/notify.h).
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;

enum ZVEngineEventKind : uint32_t
{
    kZVEngineEventCallback = 0,
    kZVEngineEventQuitRequest = 1,
    kZVEngineEventSuspend = 2,
    kZVEngineEventResume = 3,
    kZVEngineEventMenuMouseDown = 4,
    kZVEngineEventMenuPick = 5,
    kZVEngineEventWindowReshape = 6,
    kZVEngineEventMouseFocus = 7,
    kZVEngineEventMousePress = 8,
    kZVEngineEventMouseWheel = 9,
    kZVEngineEventMousePosition = 10,
    kZVEngineEventKeyFocus = 11,
    kZVEngineEventKeyPress = 12,
    kZVEngineEventImeCompose = 13,
    kZVEngineEventObject = 20,
};

// A callback event's function; completed is 0 when the queue is flushed before the event was performed.
typedef void (*ZVEngineEventCallback)(void *p_context, int p_completed);

// The engine-API object of kind 20: destroyed when its event is freed, run when performed.
class ZVEngineEventObject
{
  public:
    virtual void Destroy() = 0;
    virtual void Run() = 0;

  protected:
    ~ZVEngineEventObject() = default;
};

// Mouse press states.
constexpr uint8_t kZVMouseStateRelease = 0;
constexpr uint8_t kZVMouseStatePress = 1;
constexpr uint8_t kZVMouseStateReleaseElsewhere = 2;
// Key press states.
constexpr uint8_t kZVKeyStateDown = 0;
constexpr uint8_t kZVKeyStateUp = 1;
constexpr uint8_t kZVKeyStateDownUp = 2;

struct ZVEngineEvent
{
    ZVEngineEvent *next;
    ZVEngineEventKind kind;
    // The object or stack of kinds 4 to 13.
    ZVObjectHandle object;
    uint32_t time;
    uint16_t modifiers;
    union
    {
        struct
        {
            ZVEngineEventCallback function;
            void *context;
        } callback;
        // Kind 5 (owned).
        ZVStringRef item;
        float scale;
        bool entered;
        struct
        {
            uint8_t state;
            uint8_t button;
        } press;
        struct
        {
            int32_t dx, dy;
        } wheel;
        struct
        {
            int16_t x, y;
        } position;
        bool gained;
        struct
        {
            uint32_t key_code;
            uint32_t character;
            uint8_t state;
        } key;
        struct
        {
            bool composing;
            uint32_t caret;
            uint32_t count;
            // Owned.
            uint16_t *chars;
        } ime;
        ZVEngineEventObject *api_object;
    };
};

// ---- Posting: false only when memory runs out; each appends at the tail unless said otherwise.

bool ZVEventQueuePostCallback(ZVEngineEventCallback p_function, void *p_context);
bool ZVEventQueuePostQuitRequest();
bool ZVEventQueuePostSuspend();
bool ZVEventQueuePostResume();
bool ZVEventQueuePostMenuMouseDown(ZVObject *p_object);
// The item is retained.
bool ZVEventQueuePostMenuPick(ZVObject *p_object, ZVStringRef p_item);
// The seven window-event posts are exported by the program under these plain names, for extensions.
extern "C"
{
// Only the latest reshape of a stack stays queued.
bool ZVEventQueuePostWindowReshape(ZVObject *p_stack, float p_scale);
bool ZVEventQueuePostMouseFocus(ZVObject *p_stack, uint32_t p_time, bool p_entered);
bool ZVEventQueuePostMousePress(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, uint8_t p_state,
                                uint8_t p_button);
// Replaces the stack's last mouse event when that is a position too.
bool ZVEventQueuePostMousePosition(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, int32_t p_x,
                                   int32_t p_y);
bool ZVEventQueuePostKeyFocus(ZVObject *p_stack, bool p_gained);
bool ZVEventQueuePostKeyPress(ZVObject *p_stack, uint32_t p_modifiers, uint32_t p_character, uint32_t p_key_code,
                              uint8_t p_state);
// The characters are copied.
bool ZVEventQueuePostImeCompose(ZVObject *p_stack, bool p_composing, uint32_t p_caret, const uint16_t *p_chars,
                                uint32_t p_count);
}
bool ZVEventQueuePostMouseWheel(ZVObject *p_stack, uint32_t p_time, uint32_t p_modifiers, int32_t p_dx,
                                int32_t p_dy);
bool ZVEventQueuePostObject(ZVEngineEventObject *p_object);
bool ZVEventQueuePostObjectAtHead(ZVEngineEventObject *p_object);

// ---- The queue.

// Empties the queue (start-up).
bool ZVEventQueueInitialize();
// Performs and frees the head event; false when the queue was empty.
bool ZVEventQueueDispatchOne();
// Frees every event; callbacks are told they did not complete.
void ZVEventQueueFlush();
// Removes the window events (kinds 6 to 13) of the stack and of stacks that no longer exist.
void ZVEventQueueRemoveForStack(ZVObject *p_stack);
// A complete click of the button (0 any) waiting in the queue: consumed with the mouse events before it.
bool ZVEventQueueWaitForClick(uint32_t p_button);
// Keeps, in order, the events the predicate accepts.
void ZVEventQueueFilter(bool (*p_predicate)(void *p_context, const ZVEngineEvent &p_event), void *p_context);
// For inspection: the head event, or null.
const ZVEngineEvent *ZVEventQueueGetHead();

// ---- Mouse state kept by dispatch (shared with the platform's event pump).

struct ZVEngineMouseState
{
    ZVObjectHandle mouse_stack;
    int16_t mouse_x, mouse_y;
    ZVObjectHandle click_stack;
    int16_t click_x, click_y;
    uint32_t buttons_down;
    uint32_t click_count;
    // The button of the last press (1 the first button), 0 before any.
    uint32_t click_button = 0;
    uint32_t last_release_time;
    uint32_t last_event_time;
    uint32_t modifiers;
    bool triple_click;
    // Set by the first release: before it no press can be the second of a pair.
    bool release_seen = false;
    // While a script simulates input (click, drag, type) its modifiers and buttons are the ones held down,
    // and key_down the key it is pressing (0 none): what a screen without a keyboard of its own reports.
    bool simulating = false;
    uint32_t key_down = 0;
};

ZVEngineMouseState &ZVEngineGetMouseState();

// A press at the last mouse position at p_time (milliseconds): the click count rises when it comes less
// than doubleClickInterval after the last release and less than doubleClickDelta from the last click on
// both axes, else restarts at 0; the click position becomes the mouse position and the triple-click flag is
// set for the third press of a series. Answers the new count: 1 makes the press a double press.
uint32_t ZVEngineCountPress(uint32_t p_time);
// A release at p_time: the interval for the next press counts from it.
void ZVEngineCountRelease(uint32_t p_time);

// ---- What dispatch needs of the stacks, cards and fields above it: reached through the "event targets"
// seam, which the program fills in (engine/program/program_seams.cpp). Its defaults answer as an engine
// without stacks: no popup, no control under the mouse, no focused field, nothing to configure.

struct ZVEventTargetServices
{
    // The dispatcher's open popup, or null.
    ZVObject *(*get_popup)();
    void (*set_scale_factor)(ZVObject *p_stack, float p_scale);
    void (*configure_view)(ZVObject *p_stack, bool p_user);
    // The stack's cursor is reset and "mouseEnter" goes to its current card.
    void (*enter_card)(ZVObject *p_stack);
    void (*view_to_stack_point)(ZVObject *p_stack, int32_t &x_x, int32_t &x_y);
    // The control under the mouse on the stack's current card, or null.
    ZVObject *(*get_mouse_control)(ZVObject *p_stack);
    // The focused field's composition (input methods).
    ZVObject *(*get_active_field)();
    void (*ime_compose)(ZVObject *p_field, bool p_composing, uint32_t p_caret, const uint16_t *p_chars,
                        uint32_t p_count);
    // The screen rectangle of the field's composition text; false when it has none.
    bool (*get_composition_rect)(ZVObject *p_field, ZVRectangle &r_rect);
};

extern ZVSeam<ZVEventTargetServices> g_zv_event_target_services;

// The control under the mouse on the stack's current card, or null (the cards ask it too).
ZVObject *ZVStackGetMouseControl(ZVObject *p_stack);
