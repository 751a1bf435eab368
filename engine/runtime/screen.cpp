/*
 * Keeps the engine's timed messages and object moves, runs the wait loop that drives them, and
 * gives a screen without windows its plain answers for displays, windows and pointer. Wait goes
 * round in passes: run-loop actions, one due message or queued event, signals and notifications,
 * then a sleep on the wake event, the sockets and the screen's own descriptors together. Messages
 * sit in a list sorted by due time under a recursive lock, which is released before a script runs.
 * Work arriving from elsewhere reaches a sleeping wait through ZVNotifyWake. The rest reads
 * colours from text and turns bitmaps into window shapes.
 */
#include "engine/runtime/screen.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <cmath>
#include <limits>
#include <new>

#include "engine/objects/deferred_actions.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/socket_services.h"
#include "engine/script/debugger.h"
#include "engine/script/parameter.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "platform/color_names.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/screen_region.h"
#include "engine/runtime/main_loop.h"
#include "platform/notify.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

// The waits in progress (raised on entry to a wait, lowered on exit).
static int32_t s_wait_depth = 0;

// Waits nest: a message run by one wait may itself wait, and the depth is then 2.
int32_t ZVEngineGetWaitDepth()
{
    return s_wait_depth;
}

// Seconds on the engine's clock. Due times, move starts and wait deadlines are compared with one
// another, so a new one must be taken from here too.
double ZVSystemGetTime()
{
    return g_zv_engine_clock->now();
}

// One object travelling along a path of points. The object is held by handle, so that a move whose
// object is deleted meanwhile is noticed and dropped by HandleMoves.
struct ZVScreen::Move
{
    ZVObjectHandle object;
    std::vector<ZVPoint> path;
    // Segment k runs from path[k] to path[k + 1], so the last valid value is the number of points
    // less 2.
    uint32_t segment;
    // Start and duration, in seconds, belong to the current segment and not to the whole path;
    // speed is in coordinate units per second and holds for the whole path.
    double start;
    double duration;
    double speed;
    bool no_message;
};

// Colour channels are 16 bits wide: 32896 is the 8-bit level 128 times 257, and 49344 is 192 times
// 257. The notifier started here is shut down by the destructor.
ZVScreen::ZVScreen()
    : m_messages(new ZVPendingMessageList()), m_white{65535, 65535, 65535}, m_black{0, 0, 0}, m_gray{32896, 32896, 32896},
      m_light_gray{49344, 49344, 49344}
{
    ZVNotifyInitialize();
    g_engine.pen_color = m_black;
    g_engine.brush_color = m_white;
}

uint32_t ZVScreen::CountPendingMessages() const
{
    return m_messages->Count();
}

// The list is sorted by due time, so index 0 is the message due soonest. The answer refers into
// the list itself, so an index or reference should not be kept across a change to it.
const ZVPendingMessage &ZVScreen::GetPendingMessage(uint32_t p_index) const
{
    return (*m_messages)[p_index];
}

bool ZVScreen::HasMoves() const
{
    return !m_moves.empty();
}

// Listener and run-loop records are owned by the screen, their contexts are not: only the records
// are deleted. Each link is read before its record goes.
ZVScreen::~ZVScreen()
{
    m_messages->Clear();
    while (m_listeners != nullptr)
    {
        ListenerCallback *t_next = m_listeners->next;
        ZVMemoryDelete(m_listeners);
        m_listeners = t_next;
    }
    while (m_runloop_actions != nullptr)
    {
        RunloopAction *t_next = m_runloop_actions->next;
        ZVMemoryDelete(m_runloop_actions);
        m_runloop_actions = t_next;
    }
    ZVNotifyFinalize();
}

bool ZVScreen::Open()
{
    return true;
}

bool ZVScreen::Close()
{
    return true;
}

bool ZVScreen::HasFeature(uint32_t)
{
    return false;
}

// Takes "internal" or "system" in any letter case; other text answers false and leaves the earlier
// choice standing.
bool ZVScreen::SetBeepSound(ZVStringRef p_sound)
{
    if (ZVStringIsEqualToCString(p_sound, "internal", kZVStringOptionCaseless))
        m_beep_internal = true;
    else if (ZVStringIsEqualToCString(p_sound, "system", kZVStringOptionCaseless))
        m_beep_internal = false;
    else
        return false;
    m_beep_set = true;
    return true;
}

// Reads "system" until "internal" has been chosen through SetBeepSound.
const char *ZVScreen::GetBeepSound()
{
    return m_beep_set && m_beep_internal ? "internal" : "system";
}

void ZVScreen::GrabPointer(void *) {}
void ZVScreen::UngrabPointer() {}

ZVPrinter *ZVScreen::CreatePrinter()
{
    return nullptr;
}

const uint16_t *ZVScreen::DescribeLookAndFeel()
{
    return nullptr;
}

bool ZVScreen::CheckAbortKey()
{
    return false;
}

// ---- Pending messages.

bool ZVScreen::InsertMessage(ZVPendingMessage &x_message)
{
    std::lock_guard<std::recursive_mutex> t_guard(m_messages_lock);
    // Equal due times keep the order in which they were sent.
    uint32_t t_index = m_messages->Count();
    // The search starts at the late end and stops at the first entry not due later. With due times
    // 1, 3, 3, 5 a new 3 passes only the 5 and goes in at index 3, behind both others.
    while (t_index > 0 && (*m_messages)[t_index - 1].due > x_message.due)
        t_index--;
    return m_messages->InsertAt(t_index, x_message);
}

void ZVScreen::RemoveMessageAt(uint32_t p_index)
{
    m_messages->RemoveAt(p_index, true);
}

// On success the list takes over the parameter chain; on failure it stays with the caller, which
// must delete it. Ids given here are for messages that can be cancelled by number; id 0 is kept
// for the engine's own entries.
bool ZVScreen::AddPendingMessage(ZVObject *p_object, ZVNameRef p_name, double p_due, ZVParameter *p_parameters,
                                 uint32_t &r_id)
{
    {
        // Blocks for as long as the lock is held elsewhere: giving up would drop the message unseen.
        std::lock_guard<std::recursive_mutex> t_guard(m_messages_lock);
        // The new id is only tried here. The counter moves on after the insertion has succeeded,
        // so a failed call uses up no number and leaves r_id alone.
        ZVPendingMessage t_message{ZVObjectHandle(p_object), p_name, p_due, p_parameters, m_message_id + 1};
        if (!InsertMessage(t_message))
            return false;
        m_message_id += 1;
        r_id = m_message_id;
    }
    // A wait that is already asleep chose its deadline without knowing of this message. The wake
    // sends it round again to work out a new one.
    PingWait();
    return true;
}

// Queues the message as due at once, so it runs from a later pass of a dispatching wait and not
// inside this call.
bool ZVScreen::AddPendingMessageWithArgs(ZVObject *p_object, ZVNameRef p_name, ZVValueRef p_first,
                                         ZVValueRef p_second)
{
    ZVValueRef t_values[2] = {p_first, p_second};
    // The values are counted up to the first null: with a null first value the second is not
    // looked at.
    uint32_t t_count = p_first == nullptr ? 0 : p_second == nullptr ? 1 : 2;
    ZVParameter *t_chain = nullptr;
    if (t_count != 0 && !ZVParameterChainCreateWithValues(t_values, t_count, t_chain))
        return false;
    uint32_t t_id;
    if (!AddPendingMessage(p_object, p_name, ZVSystemGetTime(), t_chain, t_id))
    {
        // The message was not queued, so the chain still belongs to this call.
        ZVParameterChainDelete(t_chain);
        return false;
    }
    return true;
}

// Replaces whatever messages of this name the object has pending, so calling it again and again
// puts the message off instead of piling it up. The delay is in milliseconds: 250 makes it due
// 0.25 seconds from now.
bool ZVScreen::DelayMessage(ZVObject *p_object, ZVNameRef p_name, uint32_t p_delay_ms)
{
    std::lock_guard<std::recursive_mutex> t_guard(m_messages_lock);
    CancelMessages(p_object, p_name);
    // Id 0 marks an engine entry: CancelMessageById refuses it, and unless it is named "idle" it
    // runs even in a wait that does not dispatch.
    ZVPendingMessage t_message{ZVObjectHandle(p_object), p_name, ZVSystemGetTime() + p_delay_ms / 1000.0, nullptr,
                               0};
    return InsertMessage(t_message);
}

// A null name cancels all messages of the object. Entries whose object no longer exists are
// dropped on the way, whichever object was asked for.
void ZVScreen::CancelMessages(ZVObject *p_object, ZVNameRef p_name)
{
    std::lock_guard<std::recursive_mutex> t_guard(m_messages_lock);
    // Walked from the end, so that removing an entry does not shift those still to be looked at.
    for (uint32_t i = m_messages->Count(); i > 0; i--)
    {
        ZVPendingMessage &t_entry = (*m_messages)[i - 1];
        ZVObject *t_object = t_entry.object.Get();
        if (t_object == nullptr ||
            (t_object == p_object && (p_name == nullptr || ZVNameIsEqualToCaseless(t_entry.name, p_name))))
            RemoveMessageAt(i - 1);
    }
}

bool ZVScreen::CancelMessageById(uint32_t p_id)
{
    // The engine's own entries all share id 0, so it does not single out one message.
    if (p_id == 0)
        return false;
    std::lock_guard<std::recursive_mutex> t_guard(m_messages_lock);
    for (uint32_t i = 0; i < m_messages->Count(); i++)
        if ((*m_messages)[i].id == p_id)
        {
            RemoveMessageAt(i);
            return true;
        }
    return false;
}

// Runs at most one due message and then answers true at once, leaving x_next and the moves for a
// later pass. When none ran, it steps the moves and lowers x_next to the time at which the next
// work is due. p_dispatch says whether scripts' messages may run.
bool ZVScreen::HandlePendingMessages(double p_now, double &x_next, bool p_dispatch)
{
    std::unique_lock<std::recursive_mutex> t_guard(m_messages_lock);
    uint32_t i = 0;
    while (i < m_messages->Count())
    {
        ZVPendingMessage &t_entry = (*m_messages)[i];
        // The list is sorted, so nothing behind the first entry that is not yet due can be due
        // either.
        if (t_entry.due > p_now)
            break;
        bool t_internal = t_entry.id == 0;
        bool t_idle = ZVNameIsEqualToCaseless(t_entry.name, ZVNAME("idle"));
        // Without dispatching, only the engine's own entries run, and of those not "idle".
        if (p_dispatch || (t_internal && !t_idle))
        {
            // Object, name and parameters are taken out before the removal, because t_entry refers
            // into the list. The name is retained so that it outlives its entry, and the emptied
            // parameter field leaves the chain to this call.
            ZVObjectHandle t_object(t_entry.object);
            ZVNameRef t_name = (ZVNameRef)ZVValueRetain(t_entry.name);
            ZVParameter *t_parameters = t_entry.parameters;
            t_entry.parameters = nullptr;
            RemoveMessageAt(i);
            // The message runs without the lock: its handler may send more, and other threads must not
            // wait for a script.
            t_guard.unlock();
            // The object may have been deleted since the message was sent. The message is then
            // dropped, but its name and parameters are still released below.
            if (t_object.IsValid())
                t_object.Get()->Timer(t_name, t_parameters);
            ZVValueRelease(t_name);
            ZVParameterChainDelete(t_parameters);
            return true;
        }
        if (t_internal)
        {
            // Idle time is not given while a script waits without dispatching: the entry moves on, after
            // every entry due by then.
            double t_due = p_now + g_engine.idle_rate / 1000.0;
            // For example, at time 10.0 with an idle rate of 200 the new due time is 10.2. Behind
            // an idle entry at index 0, entries due at 10.1 and 10.2 are passed and one due at
            // 10.5 is not, so the idle entry moves to index 2 and the order stays sorted.
            uint32_t t_to = i;
            while (t_to + 1 < m_messages->Count() && (*m_messages)[t_to + 1].due <= t_due)
                t_to++;
            if (t_to > i)
                m_messages->Move(t_to, i, t_due);
            else
                t_entry.due = t_due;
            // The index stays as it is, since another entry may have slid into this place and has
            // not been looked at.
            continue;
        }
        // A script's message that is due but may not run now keeps its place until a wait that
        // dispatches.
        i++;
    }
    // Placing a moving object can run scripts, so the lock is given up for the moves just as it is
    // for a message.
    t_guard.unlock();
    if (!m_moves.empty())
        HandleMoves(p_now, x_next);
    t_guard.lock();
    // A script's message at the head does not shorten a wait that would not run it. Were it
    // counted, an overdue one would bring the sleep down to 0 on pass after pass.
    if (m_messages->Count() != 0 && (p_dispatch || (*m_messages)[0].id == 0) && (*m_messages)[0].due < x_next)
        x_next = (*m_messages)[0].due;
    return false;
}

// ---- Displays.

uint32_t ZVScreen::GetWidth()
{
    return 1;
}

uint32_t ZVScreen::GetHeight()
{
    return 1;
}

bool ZVScreen::CachesDisplayInfo()
{
    return false;
}

bool ZVScreen::ListDisplays(bool, std::vector<ZVDisplayInfo> &)
{
    return false;
}

// The list is read again on each call unless the screen keeps display information and the last
// reading was of the same kind. It is never empty: without a listing, one display the size of the
// screen stands in. The reference is to the member, so a later reading replaces what it shows.
const std::vector<ZVDisplayInfo> &ZVScreen::GetDisplays(bool p_effective)
{
    if (m_displays_read && CachesDisplayInfo() && m_displays_effective == p_effective)
        return m_displays;
    m_displays.clear();
    if (!ListDisplays(p_effective, m_displays) || m_displays.empty())
    {
        // A listing that failed may already have added some entries.
        m_displays.clear();
        // Width and height are 16-bit in a rectangle: a screen 70000 wide is held at 65535 instead
        // of wrapping round to 4464.
        ZVRectangle t_rect{0, 0, uint16_t(std::min<uint32_t>(GetWidth(), 65535)),
                           uint16_t(std::min<uint32_t>(GetHeight(), 65535))};
        m_displays.push_back(ZVDisplayInfo{0, t_rect, t_rect, 1.0f});
    }
    m_displays_read = true;
    m_displays_effective = p_effective;
    return m_displays;
}

// The greatest scale of the displays, for callers that need one value to cover them all; 1 when no
// display reports a positive one.
double ZVScreen::GetMaxDisplayScale()
{
    const std::vector<ZVDisplayInfo> &t_displays = GetDisplays(false);
    double t_max = 0;
    for (const ZVDisplayInfo &t_display : t_displays)
        t_max = std::max(t_max, double(t_display.pixel_scale));
    return t_displays.empty() || t_max <= 0 ? 1.0 : t_max;
}

// With this answer and the three that follow, ZVResolutionInitialize leaves scaling out of use at
// scale 1, and a later request to turn it on answers false.
bool ZVScreen::ScalesPixels()
{
    return false;
}

double ZVScreen::GetSystemPixelScale()
{
    return 1.0;
}

bool ZVScreen::CanSetPixelScaling()
{
    return false;
}

bool ZVScreen::SetPixelScaling(bool)
{
    return false;
}

// Picks the display whose work area the rectangle overlaps most, or failing that the one whose
// centre is nearest. GetDisplays gives at least one display, so the answer is not null; it points
// into that list and lasts only until the displays are read again.
const ZVDisplayInfo *ZVScreen::GetNearestDisplay(const ZVRectangle &p_rect)
{
    const std::vector<ZVDisplayInfo> &t_displays = GetDisplays(false);
    const ZVDisplayInfo *t_best = nullptr;
    int64_t t_best_area = 0;
    for (const ZVDisplayInfo &t_display : t_displays)
    {
        const ZVRectangle &t_work = t_display.workarea;
        // The sums are made in 64 bits, so that an edge, an area or a squared distance far off the
        // desktop does not overflow.
        int64_t t_left = std::max<int64_t>(p_rect.x, t_work.x);
        int64_t t_right = std::min<int64_t>(int64_t(p_rect.x) + p_rect.width, int64_t(t_work.x) + t_work.width);
        int64_t t_top = std::max<int64_t>(p_rect.y, t_work.y);
        int64_t t_bottom = std::min<int64_t>(int64_t(p_rect.y) + p_rect.height, int64_t(t_work.y) + t_work.height);
        // A 100 by 100 rectangle at x 1900, over two displays each 1920 wide and side by side,
        // overlaps them by 20 and 80 columns: 2000 against 8000, so the second is chosen. Without
        // this test two negative extents would multiply to a positive area.
        int64_t t_area = t_right > t_left && t_bottom > t_top ? (t_right - t_left) * (t_bottom - t_top) : 0;
        // Only a larger area replaces the best so far, so of equal overlaps the display listed
        // first is kept.
        if (t_area > t_best_area)
        {
            t_best = &t_display;
            t_best_area = t_area;
        }
    }
    if (t_best != nullptr)
        return t_best;
    // No overlap: the nearest centre. Centres are compared doubled, which keeps them whole.
    int64_t t_cx = 2 * int64_t(p_rect.x) + p_rect.width, t_cy = 2 * int64_t(p_rect.y) + p_rect.height;
    int64_t t_best_distance = 0;
    for (const ZVDisplayInfo &t_display : t_displays)
    {
        const ZVRectangle &t_work = t_display.workarea;
        // A work area at x 0 with width 5 has its centre at 2.5, which doubled is 5. Both centres
        // are doubled alike, so the order of the distances is unchanged.
        int64_t t_dx = 2 * int64_t(t_work.x) + t_work.width - t_cx, t_dy = 2 * int64_t(t_work.y) + t_work.height - t_cy;
        int64_t t_distance = t_dx * t_dx + t_dy * t_dy;
        if (t_best == nullptr || t_distance < t_best_distance)
        {
            t_best = &t_display;
            t_best_distance = t_distance;
        }
    }
    return t_best;
}

// ---- Window shapes.

bool ZVScreen::CreateRegionFromBitmap(uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                                      const uint32_t *p_pixels, ZVScreenRegion *&r_region)
{
    // Null pixels are accepted only for an empty bitmap, which gives a region without spans.
    if (p_pixels == nullptr && p_width != 0 && p_height != 0)
        return false;
    ZVScreenRegion *t_region = new (std::nothrow) ZVScreenRegion;
    if (t_region == nullptr)
        return false;
    std::vector<ZVScreenRegion::Span> t_spans;
    for (uint32_t y = 0; y < p_height; y++)
    {
        // The stride counts bytes, not pixels, so the row is found through a byte pointer; rows
        // may have padding at their end.
        const uint32_t *t_row =
            reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(p_pixels) + size_t(y) * p_stride);
        t_spans.clear();
        for (uint32_t x = 0; x < p_width;)
        {
            // The top byte is the alpha: a pixel is inside the shape as soon as it is not fully
            // transparent, however faint.
            if ((t_row[x] >> 24) == 0)
            {
                x += 1;
                continue;
            }
            // A span includes its start and excludes its end: alphas 0, 9, 9, 0 give the one span
            // from 1 to 3.
            uint32_t t_start = x;
            while (x < p_width && (t_row[x] >> 24) != 0)
                x += 1;
            t_spans.push_back({int32_t(t_start), int32_t(x)});
        }
        t_region->AddRow(int32_t(y), t_spans.data(), uint32_t(t_spans.size()));
    }
    // Written only on success, and the region is then the caller's to delete.
    r_region = t_region;
    return true;
}

// ---- Colour at a point.

ZVScreenChooserOutcome ZVScreen::ChooseFiles(ZVScreenChooserKind, ZVStringRef, ZVStringRef, ZVStringRef, ZVStringRef &)
{
    return kZVScreenChooserNone;
}

ZVScreenChooserOutcome ZVScreen::ChooseColor(ZVStringRef, const ZVColor &, ZVColor &)
{
    return kZVScreenChooserNone;
}

bool ZVScreen::QueryPointer(ZVPoint &, uint32_t &, uint32_t &)
{
    return false;
}

bool ZVScreen::SetMouse(const ZVPoint &)
{
    return false;
}

bool ZVScreen::QueryKeysDown(std::vector<uint32_t> &)
{
    return false;
}

bool ZVScreen::SnapshotScreen(const ZVRectangle *, ZVImageBitmap *&)
{
    return false;
}

bool ZVScreen::SnapshotPixel(ZVObject *, int32_t, int32_t, ZVColor &)
{
    return false;
}

void *ZVScreen::CreateColorTransform(const ZVColorSpaceInfo &)
{
    return nullptr;
}

bool ZVScreen::ApplyColorTransform(void *, uint32_t *, uint32_t, uint32_t, uint32_t)
{
    return false;
}

void ZVScreen::ReleaseColorTransform(void *) {}

// With r_color given, the colour is only reported. Otherwise it becomes the brush colour or the
// pen colour, according to the modifiers. A pixel that cannot be read counts as black.
void ZVScreen::PickColorAtPoint(ZVObject *p_window, int32_t p_x, int32_t p_y, uint32_t p_modifiers, ZVColor *r_color)
{
    ZVColor t_color;
    if (!SnapshotPixel(p_window, p_x, p_y, t_color))
        t_color = m_black;
    if (r_color != nullptr)
    {
        *r_color = t_color;
        return;
    }
    if ((p_modifiers & 2) != 0)
    {
        // The pattern id is reset together with the colour, here for the brush and below for the
        // pen.
        g_engine.brush_color = t_color;
        g_interface_settings.brush_pattern_id = 0;
    }
    else
    {
        g_engine.pen_color = t_color;
        g_interface_settings.pen_pattern_id = 0;
    }
}

// ---- Moves.

namespace
{

double SegmentLength(ZVPoint p_from, ZVPoint p_to)
{
    // Widened to double before subtracting, so that points far apart do not overflow the
    // coordinate type.
    double t_dx = double(p_to.x) - p_from.x, t_dy = double(p_to.y) - p_from.y;
    return std::sqrt(t_dx * t_dx + t_dy * t_dy);
}

// The object with its centre on the point (a rectangle's centre being its top-left plus half its size).
void PlaceCentredOn(ZVObject *p_object, double p_x, double p_y)
{
    ZVRectangle t_rect = p_object->GetRect();
    // Fractions are cut off: a centre at 100.7 with width 31 gives 100 - 15 = 85.
    int32_t t_x = int32_t(p_x) - int32_t(t_rect.width / 2), t_y = int32_t(p_y) - int32_t(t_rect.height / 2);
    // Small steps often come to the same whole position; the object is then not touched, and
    // SetRectangle is not called for nothing.
    if (t_x == t_rect.x && t_y == t_rect.y)
        return;
    // Positions are 16-bit. A point beyond the range stops at its edge instead of wrapping round
    // to the other side.
    t_rect.x = int16_t(std::clamp(t_x, -32768, 32767));
    t_rect.y = int16_t(std::clamp(t_y, -32768, 32767));
    p_object->SetRectangle(t_rect);
}

} // namespace

// The start need not be the present: HandleMoves passes the moment at which the segment before it
// ended.
void ZVScreen::StartSegment(Move &x_move, uint32_t p_segment, double p_start, double p_duration)
{
    x_move.segment = p_segment;
    x_move.start = p_start;
    x_move.duration = p_duration;
}

// A positive duration fixes the speed; otherwise the engine's move speed is used and the resulting
// duration is handed back through x_duration. A path 300 long in 2 seconds goes at 150 a second,
// and at a move speed of 200 it takes 1.5 seconds. A path needs at least two points.
bool ZVScreen::StartMove(ZVObject *p_object, const ZVPoint *p_points, uint32_t p_count, double &x_duration,
                         bool p_no_message)
{
    if (p_object == nullptr || p_count < 2)
        return false;
    // An object has one move at a time. The old one ends where it is, without being taken to its
    // last point and without a message.
    StopMove(p_object, false);
    Move t_move;
    t_move.object.Set(p_object);
    t_move.path.assign(p_points, p_points + p_count);
    t_move.no_message = p_no_message;
    double t_length = 0;
    for (uint32_t i = 1; i < p_count; i++)
        t_length += SegmentLength(p_points[i - 1], p_points[i]);
    if (x_duration > 0)
        t_move.speed = t_length / x_duration;
    else
    {
        t_move.speed = g_engine.move_speed != 0 ? double(g_engine.move_speed) : 1.0;
        x_duration = t_length / t_move.speed;
    }
    // A path that goes nowhere is travelled in no time.
    if (t_move.speed <= 0)
        t_move.speed = 1.0;
    bool t_locked = ZVScreenGetLockMoves();
    double t_now = ZVSystemGetTime();
    // Zero means that the moves are not stopped. A move started under the lock notes the time
    // itself if no pass has done so yet.
    if (t_locked && m_moves_locked_at == 0)
        m_moves_locked_at = t_now;
    // Under the lock the move starts as of the time the moves were stopped, because the resume
    // adds the whole pause to every start. Stopped at 10 and resumed at 15, it is moved on from 10
    // to 15 and so begins just then, even if it was added at 12.
    StartSegment(t_move, 0, t_locked ? m_moves_locked_at : t_now, SegmentLength(p_points[0], p_points[1]) / t_move.speed);
    PlaceCentredOn(p_object, p_points[0].x, p_points[0].y);
    m_moves.push_back(std::move(t_move));
    return true;
}

// Ends the object's move without sending moveStopped; p_finish takes the object to the end of its
// path. StartMove keeps one record per object, so the first match is the only one.
void ZVScreen::StopMove(ZVObject *p_object, bool p_finish)
{
    for (size_t i = 0; i < m_moves.size(); i++)
        if (m_moves[i].object.Get() == p_object)
        {
            // The end point is copied, and the record removed, before the object is placed:
            // placing may run a script that starts or stops moves.
            ZVPoint t_end = m_moves[i].path.back();
            m_moves.erase(m_moves.begin() + std::ptrdiff_t(i));
            if (p_finish && p_object != nullptr)
                PlaceCentredOn(p_object, t_end.x, t_end.y);
            return;
        }
}

bool ZVScreen::IsMoving(ZVObject *p_object) const
{
    for (const Move &t_move : m_moves)
        if (t_move.object.Get() == p_object)
            return true;
    return false;
}

// One long id per line. A record whose object has been deleted is passed over, and any failure on
// the way answers false.
bool ZVScreen::ListMovingObjects(ZVStringRef &r_list)
{
    ZVAutoRelease<ZVListRef> t_list;
    if (!ZVListCreateMutable('\n', t_list.Out()))
        return false;
    for (const Move &t_move : m_moves)
    {
        ZVObject *t_object = t_move.object.Get();
        ZVAutoRelease<ZVStringRef> t_id;
        if (t_object != nullptr &&
            (!t_object->GetNames(kZVObjectNameFormLongId, t_id.Out()) || !ZVListAppend(t_list.Get(), t_id.Get())))
            return false;
    }
    return ZVListCopyAsString(t_list.Get(), r_list);
}

// Takes every move to where it should be at p_now, worked out from the times and not from the last
// position, so late or missed passes do not slow a move down.
void ZVScreen::HandleMoves(double p_now, double &x_next)
{
    if (ZVScreenGetLockMoves())
    {
        // The first pass under the lock notes when the moves stopped. Returning before x_next is
        // touched lets a wait sleep on while nothing can move.
        if (m_moves_locked_at == 0)
            m_moves_locked_at = p_now;
        return;
    }
    if (m_moves_locked_at != 0)
    {
        // The moves resume where they stopped.
        for (Move &t_move : m_moves)
            t_move.start += p_now - m_moves_locked_at;
        m_moves_locked_at = 0;
    }
    // The next step comes one sync interval from now, in milliseconds, or 20 when no rate is set:
    // 0.02 seconds, or at most about 50 steps a second from this deadline.
    double t_step = p_now + (g_engine.sync_rate != 0 ? g_engine.sync_rate : 20) / 1000.0;
    if (t_step < x_next)
        x_next = t_step;
    // Placing an object may run scripts that start or stop moves, and a stopped move's message surely may:
    // the records are walked by index, and the finished ones are told after the walk.
    std::vector<ZVObjectHandle> t_finished;
    for (size_t i = 0; i < m_moves.size();)
    {
        Move &t_move = m_moves[i];
        ZVObject *t_object = t_move.object.Get();
        if (t_object == nullptr)
        {
            m_moves.erase(m_moves.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Whole segments that are over pass on their overshoot to the next.
        double t_over = p_now - (t_move.start + t_move.duration);
        // Goes on only while another segment follows. With three points, segment 0 may pass to
        // segment 1 (0 + 2 < 3), and segment 1 is the last (1 + 2 = 3).
        while (t_over >= 0 && t_move.segment + 2 < t_move.path.size())
        {
            uint32_t t_next = t_move.segment + 1;
            double t_duration = SegmentLength(t_move.path[t_next], t_move.path[t_next + 1]) / t_move.speed;
            // p_now - t_over is the moment the finished segment ended. With segments of 1 second
            // from time 10, a pass at 11.25 is 0.25 over: the next segment starts at 11.0 and is
            // already a quarter done, so no time is lost at a corner.
            StartSegment(t_move, t_next, p_now - t_over, t_duration);
            t_over = p_now - (t_move.start + t_move.duration);
        }
        ZVPoint t_from = t_move.path[t_move.segment], t_to = t_move.path[t_move.segment + 1];
        bool t_done = t_over >= 0;
        // A finished move gets exactly 1, so it ends on its last point. The test for a duration of
        // 0 also keeps the division away from zero.
        double t_part = t_done || t_move.duration <= 0 ? 1.0 : (p_now - t_move.start) / t_move.duration;
        // Copied now, because t_move refers into the list and does not outlast the erase below or
        // a change made by a script.
        ZVObjectHandle t_handle = t_move.object;
        bool t_no_message = t_move.no_message;
        // The list and the index are settled before the object is placed, so a script run by the
        // placing finds a finished move already gone and may start a new one.
        if (t_done)
            m_moves.erase(m_moves.begin() + std::ptrdiff_t(i));
        else
            i++;
        PlaceCentredOn(t_object, t_from.x + (double(t_to.x) - t_from.x) * t_part,
                       t_from.y + (double(t_to.y) - t_from.y) * t_part);
        if (t_done && !t_no_message)
            t_finished.push_back(t_handle);
        // A script run by the placing may have changed the records: the walk goes on from the same index,
        // which at worst visits a record once more or once less this pass.
        if (i > m_moves.size())
            i = m_moves.size();
    }
    for (ZVObjectHandle &t_handle : t_finished)
    {
        // An earlier moveStopped handler may have deleted this object.
        ZVObject *t_object = t_handle.Get();
        if (t_object == nullptr)
            continue;
        // With messages locked, the news is queued as a pending message instead of being sent from
        // here.
        if (g_engine.lock_messages)
            AddPendingMessageWithArgs(t_object, ZVNAME("moveStopped"), nullptr, nullptr);
        else
            t_object->Message(ZVNAME("moveStopped"));
    }
}

// ---- Waiting.

namespace
{
// What a wait sleeps on besides the wake event, one row per source: fill appends the source's descriptors
// and answers its next deadline, handle performs what the poll saw in them and answers whether anything
// moved.
struct WaitSource
{
    // The deadline is a time on the engine's clock, not a length of time. The handler is given
    // only the descriptors that its own fill appended.
    double (*fill)(std::vector<pollfd> &x_set, double p_now);
    bool (*handle)(const pollfd *p_set, uint32_t p_count);
};

double FillSockets(std::vector<pollfd> &x_set, double p_now)
{
    return g_zv_socket_services->fill_poll(x_set, p_now);
}

bool HandleSockets(const pollfd *p_set, uint32_t p_count)
{
    return g_zv_socket_services->handle_poll(p_set, p_count);
}

// A further source needs only a row here: PollSources takes its sizes and loops from this table.
const WaitSource kWaitSources[] = {
    {FillSockets, HandleSockets},
};

// Sleeps on the wake event, every source and the screen's own events together; true when the wake event
// woke it, r_moved when a source or the screen performed something.
bool PollSources(ZVScreen &x_screen, double p_sleep, double p_now, bool p_dispatch, bool &r_moved)
{
    r_moved = false;
    // Kept across waits: the set is rebuilt on every pass and must not allocate each time.
    static std::vector<pollfd> s_set;
    // One more than the sources, so that the last source too has an end: source i owns the
    // descriptors from s_starts[i] up to s_starts[i + 1].
    static uint32_t s_starts[std::size(kWaitSources) + 1];
    s_set.clear();
    // The wake descriptor must stay first, since it is looked for at index 0 after the poll.
    s_set.push_back(pollfd{ZVNotifyGetWakeDescriptor(), POLLIN, 0});
    double t_deadline = p_now + p_sleep;
    for (size_t i = 0; i < std::size(kWaitSources); i++)
    {
        s_starts[i] = uint32_t(s_set.size());
        double t_due = kWaitSources[i].fill(s_set, p_now);
        if (t_due < t_deadline)
            t_deadline = t_due;
    }
    s_starts[std::size(kWaitSources)] = uint32_t(s_set.size());
    uint32_t t_screen_start = uint32_t(s_set.size());
    // The screen's descriptors come last, from t_screen_start to the end of the set. Its deadline
    // can only shorten the sleep, like those of the sources.
    double t_screen_due = x_screen.PreparePlatformPoll(s_set, p_now, p_dispatch);
    if (t_screen_due < t_deadline)
        t_deadline = t_screen_due;
    // A deadline already past gives 0: the poll then looks at the descriptors without sleeping.
    double t_sleep = t_deadline > p_now ? t_deadline - p_now : 0;
    bool t_ready = ZVSystemPollSet(t_sleep, s_set.data(), uint32_t(s_set.size()));
    bool t_woken = false;
    if (t_ready && (s_set[0].revents & POLLIN) != 0)
    {
        // The wake signal is taken back before the wait goes round, or the next poll would return
        // at once for the same signal.
        ZVNotifyResetWake();
        t_woken = true;
    }
    // The handlers are called after a timeout as well, not only when a descriptor is ready, so a
    // source whose own deadline ended the sleep gets its turn.
    for (size_t i = 0; i < std::size(kWaitSources); i++)
        if (kWaitSources[i].handle(s_set.data() + s_starts[i], s_starts[i + 1] - s_starts[i]))
            r_moved = true;
    if (x_screen.HandlePlatformPoll(s_set.data() + t_screen_start, uint32_t(s_set.size()) - t_screen_start,
                                    p_dispatch))
        r_moved = true;
    return t_woken;
}
} // namespace

// Null stands for no window. The window operations that follow do nothing, and those that report
// back answer false.
void *ZVScreen::CreateStackWindow(ZVObject *, const ZVRectangle &, uint32_t)
{
    return nullptr;
}

void ZVScreen::DestroyStackWindow(void *) {}
void ZVScreen::ShowStackWindow(void *) {}
void ZVScreen::HideStackWindow(void *) {}
void ZVScreen::SetStackWindowTitle(void *, ZVStringRef) {}
void ZVScreen::SetStackWindowRect(void *, const ZVRectangle &) {}

bool ZVScreen::GetStackWindowRect(void *, ZVRectangle &)
{
    return false;
}

void ZVScreen::SetStackWindowMenuBar(void *, uint16_t) {}
void ZVScreen::SetStackWindowOpacity(void *, uint8_t) {}
void ZVScreen::InvalidateStackWindow(void *, const ZVRectangle &) {}
void ZVScreen::SetStackWindowStyle(void *, const ZVScreenWindowStyle &) {}
void ZVScreen::SetBackdrop(bool, const ZVColor &, const ZVImageBitmap *) {}
void ZVScreen::SetStatusIcon(const ZVImageBitmap *, ZVStringRef, ZVStringRef) {}
void ZVScreen::SetStackWindowShape(void *, const ZVScreenRegion *, const uint8_t *, uint32_t, uint32_t, uint32_t) {}

bool ZVScreen::PlaceNativeView(void *, void *, const ZVRectangle &, const ZVRectangle &, bool)
{
    return false;
}

void ZVScreen::RemoveNativeView(void *) {}

bool ZVScreen::RestackNativeView(void *, void *)
{
    return false;
}

bool ZVScreen::SnapshotNativeView(void *, uint32_t, uint32_t, ZVImageBitmap *&)
{
    return false;
}

bool ZVScreen::GetNativeDisplay(void *&)
{
    return false;
}

double ZVScreen::PreparePlatformPoll(std::vector<pollfd> &, double, bool)
{
    // Infinity means no deadline: compared with any other time it never shortens the sleep.
    return std::numeric_limits<double>::infinity();
}

bool ZVScreen::HandlePlatformPoll(const pollfd *, uint32_t, bool)
{
    return false;
}

void ZVScreen::PingWait()
{
    ZVNotifyWake();
}

// Waits up to p_duration seconds, or with p_any_event until something was handled. Answers true
// when the engine is quitting or the abort key was pressed, false when the wait simply ended.
// p_dispatch lets scripts' messages and queued events run meanwhile. The loop is left only by
// break, so that the depth and the deleted-object pool are put back on every way out.
bool ZVScreen::Wait(double p_duration, bool p_dispatch, bool p_any_event)
{
    s_wait_depth += 1;
    ZVDeletedObjectsEnterPool(p_dispatch);
    double t_now = ZVSystemGetTime();
    // A zero or negative duration still makes one full pass, which lets due work run without
    // sleeping.
    double t_deadline = t_now + (p_duration > 0 ? p_duration : 0);
    bool t_result = false;
    for (;;)
    {
        RunRunloopActions();
        ZVEngineRunPendingActions(kZVPendingActionsAll);

        double t_next = t_deadline;
        // t_next comes back lowered to the next message or move that is due. A queued event is
        // taken only when no message ran, so quit and the abort key are checked between one piece
        // of work and the next.
        bool t_handled = HandlePendingMessages(t_now, t_next, p_dispatch);
        if (!t_handled && p_dispatch)
            t_handled = ZVEventQueueDispatchOne();

        HandlePendingSignals();
        // ZVNotifyDispatch stands first so that it is called on every pass; after t_handled it
        // would be skipped whenever a message had run.
        if ((ZVNotifyDispatch(p_dispatch) || t_handled) && p_any_event)
            break;
        if (ZVEngineGetQuit() || CheckAbortKey())
        {
            t_result = true;
            break;
        }

        bool t_woken = false, t_moved = false;
        {
            // The sockets are polled on every pass, without sleeping when the time is up.
            double t_sleep = t_handled || t_next <= t_now ? 0 : t_next - t_now;
            // A longer sleep is made in pieces: with 5 seconds to go and a limit of 1, the loop
            // wakes after about 1 second, runs the run-loop actions again and sleeps on.
            if (t_sleep > g_engine.max_wait)
                t_sleep = g_engine.max_wait;
            // Freed memory kept for the next allocations is of no use to a program that sleeps.
            if (t_sleep > 0)
                ZVMemoryBeforeSleep(t_sleep);
            // The sockets and the wake event together: a notification, a posted engine event or a message
            // added by another thread signals the event. Its signal is consumed here; what woke the wait is
            // performed by the next pass, which ends the wait when it was something to handle.
            t_woken = PollSources(*this, t_sleep, t_now, p_dispatch, t_moved);
        }
        // The time has moved on during the sleep. The deadline check below and the next pass both
        // work with this value.
        t_now = ZVSystemGetTime();
        // A socket that moved ends a wait for any event: a blocking socket read checks after each one.
        if (t_moved && p_any_event)
            break;
        // Tested before the deadline: even when the time is up, one more pass performs what the
        // wake was about.
        if (t_woken || t_moved)
            continue;
        if (t_now >= t_deadline)
            break;
        if (p_any_event && t_handled)
            break;
    }
    // Quit may have been asked for during the very pass that ended the wait for another reason, so
    // it is checked once more.
    if (ZVEngineGetQuit())
        t_result = true;
    // Undone in the reverse order of the entry, with the same p_dispatch value.
    ZVDeletedObjectsLeavePool(p_dispatch);
    s_wait_depth -= 1;
    return t_result;
}

// ---- Operating-system signals.

namespace
{
// Raised by the signal handlers, lowered by the main thread: lock-free counters are all a handler may touch.
std::atomic<uint32_t> s_pending_signals[2];

// Installed for SIGUSR1 and SIGUSR2 only, so whatever is not the first is the second.
void OnUserSignal(int p_signal)
{
    ZVScreen::RaiseSignal(p_signal == SIGUSR1 ? 1 : 2);
}
} // namespace

// Called inside a signal handler, so it only counts and wakes; the message itself is sent later by
// HandlePendingSignals in the wait loop. Kinds other than 1 and 2 are ignored.
void ZVScreen::RaiseSignal(uint32_t p_kind)
{
    if (p_kind == 1 || p_kind == 2)
    {
        s_pending_signals[p_kind - 1].fetch_add(1, std::memory_order_relaxed);
        ZVNotifyWake();
    }
}

void ZVScreen::InstallSignalHandlers()
{
    struct sigaction t_action = {};
    t_action.sa_handler = OnUserSignal;
    sigemptyset(&t_action.sa_mask);
    // System calls that can be restarted carry on after the signal instead of failing with EINTR.
    t_action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &t_action, nullptr);
    sigaction(SIGUSR2, &t_action, nullptr);
}

// Sends one "signal" message for each signal counted, with "1" or "2" as its parameter, to the
// current card of the default stack. With no such card the signal is still taken off the count.
void ZVScreen::HandlePendingSignals()
{
    static const char *const s_kinds[2] = {"1", "2"};
    for (uint32_t k = 0; k < 2; k++)
    {
        uint32_t t_count = s_pending_signals[k].load(std::memory_order_relaxed);
        // Each delivery lowers the counter first, so that a handler that waits sees the rest still pending.
        while (t_count != 0 && s_pending_signals[k].compare_exchange_weak(t_count, t_count - 1))
        {
            ZVObject *t_stack = ZVEngineGetDefaultStack();
            ZVObject *t_card = t_stack != nullptr ? t_stack->GetStackCurrentCard() : nullptr;
            if (t_card != nullptr)
            {
                ZVParameter t_parameter;
                t_parameter.SetValueRef(ZVSTR(s_kinds[k]));
                t_card->Message(ZVNAME("signal"), &t_parameter);
            }
            // Read again, because the message may have waited, and that inner wait may have
            // delivered some of the rest. If the exchange above fails, the loop ends and what is
            // left stays counted for the next pass.
            t_count = s_pending_signals[k].load(std::memory_order_relaxed);
        }
    }
}

// ---- Run-loop actions.

bool ZVScreen::AddRunloopAction(void (*p_callback)(void *), void *p_context)
{
    // Adding the same callback and context again only raises the count, and the action still runs
    // once per pass. A record with no references is waiting to be swept and is not brought back; a
    // new one is made.
    for (RunloopAction *t_action = m_runloop_actions; t_action != nullptr; t_action = t_action->next)
        if (t_action->callback == p_callback && t_action->context == p_context && t_action->references != 0)
        {
            t_action->references += 1;
            return true;
        }
    RunloopAction *t_action;
    if (!ZVMemoryNew(t_action))
        return false;
    t_action->callback = p_callback;
    t_action->context = p_context;
    t_action->references = 1;
    // Put in front, so an action added while a run is in progress lies behind the walk and is
    // first called by the next run.
    t_action->next = m_runloop_actions;
    m_runloop_actions = t_action;
    return true;
}

// Takes back one AddRunloopAction; the action goes on running until each add has been matched.
void ZVScreen::RemoveRunloopAction(void (*p_callback)(void *), void *p_context)
{
    for (RunloopAction *t_action = m_runloop_actions; t_action != nullptr; t_action = t_action->next)
        if (t_action->callback == p_callback && t_action->context == p_context && t_action->references != 0)
        {
            t_action->references -= 1;
            // During a run the record is left in the list with no references: the walk skips it,
            // and the outermost run sweeps it at its end.
            if (t_action->references == 0 && m_running_actions == 0)
                SweepRunloopActions();
            return;
        }
}

void ZVScreen::SweepRunloopActions()
{
    // t_link is the pointer that leads to the current record, the list head included, so the first
    // record is unlinked in the same way as any other.
    RunloopAction **t_link = &m_runloop_actions;
    while (*t_link != nullptr)
    {
        RunloopAction *t_action = *t_link;
        if (t_action->references == 0)
        {
            *t_link = t_action->next;
            ZVMemoryDelete(t_action);
        }
        else
            t_link = &t_action->next;
    }
}

void ZVScreen::RunRunloopActions()
{
    // Records stay allocated while any run is in progress (an action may wait, and so run them again),
    // so the walk never steps onto freed memory.
    m_running_actions += 1;
    for (RunloopAction *t_action = m_runloop_actions; t_action != nullptr; t_action = t_action->next)
        if (t_action->references != 0)
            t_action->callback(t_action->context);
    // A counter and not a flag, since an action that waits runs the actions again: only when the
    // outermost run ends may records be freed.
    m_running_actions -= 1;
    if (m_running_actions == 0)
        SweepRunloopActions();
}

// ---- Listener callbacks.

bool ZVScreen::AddListenerCallback(void (*p_callback)(void *), void *p_context)
{
    ListenerCallback *t_record;
    if (!ZVMemoryNew(t_record))
        return false;
    t_record->callback = p_callback;
    t_record->context = p_context;
    // Listeners are called with the latest added first.
    t_record->next = m_listeners;
    m_listeners = t_record;
    return true;
}

void ZVScreen::RunListenerCallbacks()
{
    // A callback may add listeners: they go in front of the walk and are first called the next
    // time.
    for (ListenerCallback *t_record = m_listeners; t_record != nullptr; t_record = t_record->next)
    {
        t_record->callback(t_record->context);
        t_record->called = true;
    }
}

// ---- Colours.

void ZVScreen::GetPaletteColor(uint32_t p_index, ZVColor &r_color)
{
    // Ten system colours at each end, the 6 × 6 × 6 cube between them, then twenty greys.
    static const uint32_t kLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                      0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const uint32_t kHigh[10] = {0xFFF6F0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                       0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // An index above 255 matches no range below and comes out black.
    uint32_t t_rgb = 0;
    if (p_index < 10)
        t_rgb = kLow[p_index];
    else if (p_index < 226)
    {
        // Index 100 gives i = 90: 90 / 36 = 2, 15 % 6 = 3 and 90 % 6 = 0, so the colour is 102,
        // 153, 0. Red changes slowest and blue fastest.
        uint32_t i = p_index - 10;
        t_rgb = (51 * (i / 36)) << 16 | (51 * (i / 6 % 6)) << 8 | 51 * (i % 6);
    }
    else if (p_index < 246)
    {
        // Index 226 gives level 16 and index 245 gives 244, in steps of 12; pure black and white
        // are in the system colours.
        uint32_t t_grey = 16 + 12 * (p_index - 226);
        t_rgb = t_grey << 16 | t_grey << 8 | t_grey;
    }
    else if (p_index < 256)
        t_rgb = kHigh[p_index - 246];
    // Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080 and 0xFF the full 0xFFFF. A
    // shift by 8 would leave white short of full.
    r_color = ZVColor{uint16_t((t_rgb >> 16) * 257), uint16_t((t_rgb >> 8 & 0xFF) * 257), uint16_t((t_rgb & 0xFF) * 257)};
}

// Entry n (1 to 256) of the palette a single number picks.
static ZVColor ParsePaletteEntry(int32_t p_entry)
{
    // The caller keeps the entry within 1 to 256. Unlike in GetPaletteColor the cube runs
    // downwards from white: entry 1 is 255, 255, 255 and entry 2 is 255, 255, 204.
    uint32_t i = uint32_t(p_entry - 1);
    uint8_t r = 0, g = 0, b = 0;
    if (i < 215)
    {
        r = uint8_t(255 - 51 * (i / 36));
        g = uint8_t(255 - 51 * ((i / 6) % 6));
        b = uint8_t(255 - 51 * (i % 6));
    }
    else if (i < 255)
    {
        static const uint8_t kRamp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
        // Four ramps of ten levels follow the cube: reds from entry 216, greens from 226, blues
        // from 236 and greys from 246. Entry 256 matches neither range and stays black, the one
        // colour left out of the cube.
        uint8_t t_level = kRamp[(i - 215) % 10];
        switch ((i - 215) / 10)
        {
        case 0:
            r = t_level;
            break;
        case 1:
            g = t_level;
            break;
        case 2:
            b = t_level;
            break;
        default:
            r = g = b = t_level;
            break;
        }
    }
    return ZVColor{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)};
}

// For callers that want only the colour: the copy of the name is released here.
bool ZVScreen::ParseColor(ZVStringRef p_text, ZVColor &r_color)
{
    ZVStringRef t_name = nullptr;
    if (!ParseColorWithName(p_text, r_color, t_name))
        return false;
    if (t_name != nullptr)
        ZVValueRelease(t_name);
    return true;
}

// Reads three numbers as channels, one number as a palette entry, and anything that does not start
// with a number as a name or "#" colour. r_name is set only in the last case and is then the
// caller's to release. On failure r_color is left as it was.
bool ZVScreen::ParseColorWithName(ZVStringRef p_text, ZVColor &r_color, ZVStringRef &r_name)
{
    r_name = nullptr;
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_text, t_length);
    if (t_chars == nullptr)
        return false;

    int32_t t_channels[3];
    uint32_t t_read = 0;
    ZVCharCursor t_cursor = ZVCharCursorMake(t_chars, t_length);
    // Stops after three numbers or at the first item that is not one; the checks that follow also
    // want the text used up. So "10,20" fails for its count, and "1,2,3,4" for what is left over.
    while (t_read < 3 && t_cursor.length != 0 &&
           ZVU_parse_integer(t_cursor, ',', false, false, t_channels[t_read]))
        t_read++;
    if (t_cursor.length == 0 && t_read == 3)
    {
        // Channels are 8-bit: a number outside 0-255 is held at the nearer end.
        for (int32_t &t_channel : t_channels)
            t_channel = t_channel < 0 ? 0 : t_channel > 255 ? 255 : t_channel;
        r_color = ZVColor{uint16_t(t_channels[0] * 257), uint16_t(t_channels[1] * 257),
                          uint16_t(t_channels[2] * 257)};
        return true;
    }
    if (t_cursor.length == 0 && t_read == 1)
    {
        // Numbers outside the palette are held at its ends: 0 reads as entry 1 (white) and 300 as
        // entry 256 (black).
        int32_t t_entry = t_channels[0] < 1 ? 1 : t_channels[0] > 256 ? 256 : t_channels[0];
        r_color = ParsePaletteEntry(t_entry);
        return true;
    }
    if (t_read != 0)
        return false;
    // A name keeps the text as it was written ("Alice Blue", "#F80"): that is what the colour reads back as.
    ZVColor t_color;
    // Looked up into a local first, so that a failed copy of the name does not leave a changed
    // r_color behind.
    if (!LookupColorName(p_text, t_color) || !ZVStringCopy(p_text, r_name))
        return false;
    r_color = t_color;
    return true;
}

// Answers -1 for a character that is no hexadecimal digit.
static int32_t HexDigit(char_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compares as the table is sorted: byte by byte, ASCII letters in lower case.
static int CompareCaseless(const char *p_left, const char *p_right)
{
    for (;; p_left++, p_right++)
    {
        // Through unsigned char, because tolower is not defined for the negative values that a
        // plain char may hold.
        int t_left = std::tolower(static_cast<unsigned char>(*p_left));
        int t_right = std::tolower(static_cast<unsigned char>(*p_right));
        if (t_left != t_right || t_left == 0)
            return t_left - t_right;
    }
}

// A colour name, white space ignored, looked up caselessly in the sorted table; false when unknown.
static bool LookupNamedColor(const char_t *p_chars, uint32_t p_length, ZVColor &r_color)
{
    // No row is longer than the key buffer, so a longer name (white space aside) is unknown.
    char t_key[kZVColorNameSize];
    uint32_t t_key_length = 0;
    for (uint32_t i = 0; i < p_length; i++)
    {
        if (std::isspace(static_cast<unsigned char>(p_chars[i])))
            continue;
        // One place is kept back for the closing zero.
        if (t_key_length + 1 == kZVColorNameSize)
            return false;
        t_key[t_key_length++] = char(std::tolower(static_cast<unsigned char>(p_chars[i])));
    }
    t_key[t_key_length] = '\0';
    const ZVColorNameEntry *t_end = kZVColorNames + kZVColorNameCount;
    // The binary search relies on the table being in the order of CompareCaseless. It finds the
    // first name not before the key, which need not be the key, hence the comparison that follows.
    const ZVColorNameEntry *t_found = std::lower_bound(
        kZVColorNames, t_end, t_key,
        [](const ZVColorNameEntry &p_entry, const char *p_key) { return CompareCaseless(p_entry.name, p_key) < 0; });
    if (t_found == t_end || CompareCaseless(t_found->name, t_key) != 0)
        return false;
    r_color = ZVColor{uint16_t(t_found->red * 257), uint16_t(t_found->green * 257), uint16_t(t_found->blue * 257)};
    return true;
}

// Text starting with "#" is read as hexadecimal digits, in three channels of one to four digits
// each; other text is a name from the table.
bool ZVScreen::LookupColorName(ZVStringRef p_text, ZVColor &r_color)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_text, t_length);
    if (t_chars == nullptr || t_length == 0)
        return false;
    if (t_chars[0] != '#')
        return LookupNamedColor(t_chars, t_length, r_color);
    // "#F80" has one digit a channel and "#FF8000" two. A lone "#" comes to 0 digits and is
    // refused, as is a count that does not divide by 3.
    uint32_t t_digits = (t_length - 1) / 3;
    if ((t_length - 1) % 3 != 0 || t_digits < 1 || t_digits > 4)
        return false;
    uint16_t t_channels[3];
    for (uint32_t c = 0; c < 3; c++)
    {
        uint32_t t_value = 0;
        for (uint32_t d = 0; d < t_digits; d++)
        {
            // In "#FF8000" channel 1 starts at 1 + 1 * 2 = 3, which gives the digits "80".
            int32_t t_digit = HexDigit(t_chars[1 + c * t_digits + d]);
            if (t_digit < 0)
                return false;
            t_value = t_value * 16 + uint32_t(t_digit);
        }
        // Widened by repeating the channel's bits from the top: d to dddd, dd to dddd, abc to abca.
        uint32_t t_bits = t_digits * 4;
        uint32_t t_wide = t_value;
        uint32_t t_width = t_bits;
        // For the digits abc one round gives abcabc, 24 bits wide, and the shift by 24 - 16 = 8
        // below leaves abca. Four digits are already 16 bits and pass through unchanged.
        while (t_width < 16)
        {
            t_wide = (t_wide << t_bits) | t_value;
            t_width += t_bits;
        }
        t_channels[c] = uint16_t(t_wide >> (t_width - 16));
    }
    r_color = ZVColor{t_channels[0], t_channels[1], t_channels[2]};
    return true;
}

// One name per line in the order of the table, with no line break after the last.
bool ZVScreen::GetColorNames(ZVStringRef &r_names)
{
    std::string t_list;
    for (uint32_t i = 0; i < kZVColorNameCount; i++)
    {
        if (i != 0)
            t_list.push_back('\n');
        t_list += kZVColorNames[i].name;
    }
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_list.data()), uint32_t(t_list.size()), r_names);
}

// ---- The engine's screen, for those that only hold an object.

void ZVScreenCancelMessages(ZVObject *p_object, ZVNameRef p_name)
{
    // Without a screen there are no pending messages to cancel, so the call does nothing.
    if (g_engine.screen != nullptr)
        g_engine.screen->CancelMessages(p_object, p_name);
}
