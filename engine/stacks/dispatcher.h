// The dispatcher: the root object of the engine. It owns the main stacks (the first loaded is the home
// stack), the stacks made for button menus and the transient stacks (popups, tooltips), ends the message
// path, gives every object the root defaults of the inherited properties, and finds, reads and writes
// stack files.
//
// One engine-wide instance (g_dispatcher), made at start-up and destroyed at shut-down; main thread only.
// Lookups hand out borrowed objects and never raise errors; the loading and saving operations answer a
// ZVIOStatus and, for status 2, leave an English message in the script result.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_kind.h"
#include "foundation/value.h"

class ZVStack;
class ZVSystemFileHandle;
class ZVExecContext;
struct ZVExecValue;

// Dispatcher flag bit: foreign (HyperCard) stacks may be imported even with a user interface.
constexpr uint32_t kZVDispatcherFlagImportForeign = 0x4000;
// Stack state bit: the stack is receiving "startUp".
constexpr uint32_t kZVStackStateStartingUp = 0x20000000;

// The stack-file version written when none is asked for, and the lower one used when the content allows.
constexpr int32_t kZVStackFileVersionNewest = 8100;
constexpr int32_t kZVStackFileVersionCompact = 7000;
constexpr uint32_t kZVStackFileVersionBase = 2400;

// Script-result texts of the loaders and savers.
extern const char *const kZVDispatcherErrorScriptOnlyLoad;   // "failed to load script only stack"
extern const char *const kZVDispatcherErrorNotAStack;        // "file is not a stack"
extern const char *const kZVDispatcherErrorNoFileName;       // "stack does not have a filename"
extern const char *const kZVDispatcherErrorNoPermission;     // "can't open stack file, no permission"
extern const char *const kZVDispatcherErrorBackup;           // "can't open stack backup file"
extern const char *const kZVDispatcherErrorOpen;             // "can't open stack file"
extern const char *const kZVDispatcherErrorWrite;            // "Error writing stack (disk full?)"

// A callback over stacks; answering false stops the walk.
typedef bool (*ZVDispatcherStackCallback)(ZVStack *p_stack, void *p_context);

// The root defaults as read-only rows (dispatcher_properties.cpp).
extern const ZVPropertyTable kZVDispatcherPropertyTable;

class ZVDispatcher : public ZVObject
{
    ZV_OBJECT_KIND(kZVChunkTypeNone, "dispatcher", &kZVDispatcherPropertyTable, &ZVObjectVisitor::OnObject)

  public:
    ZVDispatcher();
    // Deletes every main, menu and transient stack (and with them their substacks, cards and controls).
    ~ZVDispatcher() override;

    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    // The tail of the message path: library stacks, back scripts, externals, "messageNotHandled".
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                        ZVObject *p_pass_from) override;
    // Its part is the tail of the path, not a script of its own.
    bool HandlesOwnPartFirst() const override { return false; }
    // True when asked with p_flag (which every caller does), without a user interface, or with the
    // dispatcher's import flag set.
    virtual bool CanImportForeignStacks(bool p_flag);
    // The root of property inheritance (read-only): false for a property that has no root default.
    bool GetDefaultProperty(uint32_t p_property, ZVExecValue &r_value);
    // Own font, then every main stack's; always true.
    bool RecomputeFonts();

    // ---- Lists.

    // The head of the main stacks: the home stack, or null.
    ZVStack *GetStacks() const { return m_stacks; }
    ZVStack *GetHomeStack() const { return m_stacks; }
    bool IsMainStack(const ZVObject *p_stack) const;
    // Both mark the engine's stack lists as changed.
    void AppendMainStack(ZVStack *p_stack);
    void RemoveMainStack(ZVStack *p_stack);
    void AppendMenuStack(ZVStack *p_stack);
    void RemoveMenuStack(ZVStack *p_stack);
    ZVStack *GetMenuStacks() const { return m_menu_stacks; }
    void AppendTransientStack(ZVStack *p_stack);
    void RemoveTransientStack(ZVStack *p_stack);
    bool IsTransientStack(const ZVObject *p_stack) const;
    ZVStack *GetTransientStacks() const { return m_transient_stacks; }
    // The short name of each main stack, one per line.
    bool GetMainStackNames(ZVStringRef &r_names);
    // Locks messages, prepares (and with p_substacks deletes) the substacks, fixes the default and top stack
    // references, then deletes the stack.
    void DestroyStack(ZVStack *p_stack, bool p_substacks);

    // ---- Event entry points of a stack (dispatcher_input.cpp), as its window or the input simulation
    // reports them: an open popup takes the events in the stack's place. Coordinates are the stack's.
    bool OnMouseMove(ZVStack *p_stack, int32_t p_x, int32_t p_y);
    bool OnMouseDown(ZVStack *p_stack, uint32_t p_button);
    bool OnMouseUp(ZVStack *p_stack, uint32_t p_button);
    // The second press of a quick pair and its release.
    bool OnDoubleDown(ZVStack *p_stack, uint32_t p_button);
    bool OnDoubleUp(ZVStack *p_stack, uint32_t p_button);
    bool OnKeyDown(ZVStack *p_stack, ZVStringRef p_text, uint32_t p_key);
    bool OnKeyUp(ZVStack *p_stack, ZVStringRef p_text, uint32_t p_key);

    // ---- Drag and drop (dispatcher_drag.cpp). A drag starts in the engine with OnDragStart: the pressed
    // control (or the card) decides whether it starts and fills the drag board. Whoever runs the drag (the
    // windowed screen's drag loop, or the input simulation on the plain screen) then reports the pointer
    // through the drag-target entries and ends it with EndDragAsSource and the action the drop chose.

    // True when a drag began (the dragging flag is then set).
    bool OnDragStart(ZVStack *p_stack);
    void EndDragAsSource(uint32_t p_action);
    void OnDragEnter(ZVStack *p_stack);
    // Answers the drag action after the move.
    uint32_t OnDragMove(ZVStack *p_stack, int32_t p_x, int32_t p_y);
    void OnDragLeave(ZVStack *p_stack);
    // Answers the action the drop was made with (0 when none was chosen).
    uint32_t OnDrop(ZVStack *p_stack);
    // The object a drag started from, the object the pointer is over that may take the drop, and the field
    // and character index the drop goes to; null when none.
    ZVObject *GetDragSource() const { return m_drag_source.Get(); }
    void SetDragSource(ZVObject *p_object) { m_drag_source.Set(p_object); }
    ZVObject *GetDragDestination() const { return m_drop_target.Get(); }
    void SetDragDestination(ZVObject *p_object) { m_drop_target.Set(p_object); }
    ZVObject *GetDropField() const { return m_drop_field.Get(); }
    int32_t GetDropIndex() const { return m_drop_index; }

    void SetActivePopup(ZVStack *p_stack);
    void ClearActivePopup();
    ZVStack *GetActivePopup() const;
    bool IsDragOver() const { return m_drag_over; }
    void SetDragOver(bool p_flag) { m_drag_over = p_flag; }
    bool IsDragging() const { return m_dragging; }
    // The image the drag shows under the pointer (the dragImage id, looked up for the drag's source when the
    // drag began); null without one. Showing it is the windowed screen's drag loop's work.
    ZVObject *GetDragImage() const { return m_drag_image.Get(); }
    void SetDragging(bool p_flag) { m_dragging = p_flag; }
    bool GetCommandKey() const { return m_command_key; }
    void SetCommandKey(bool p_flag) { m_command_key = p_flag; }

    // After the screen recreated its standard cursors: forgets the standard ones and lets every main stack
    // reset its cursor.
    void ClearCursors();

    // The folder the engine started in and the executable's folder (null until the start-up sets them).
    ZVStringRef GetStartFolder() const { return m_start_folder; }
    ZVStringRef GetEngineFolder() const { return m_engine_folder; }
    void SetFolders(ZVStringRef p_start_folder, ZVStringRef p_engine_folder);

    // The library mapping: library name to path. The lookup fails for a missing or empty path.
    bool SetLibraryMapping(ZVStringRef p_name, ZVStringRef p_path);
    bool LookUpLibraryMapping(ZVStringRef p_name, ZVStringRef &r_path);

    // ---- Loading and saving.

    // Finds the file (as given, then by its last path component in the start and engine folders, ZVPATH,
    // PATH and under HOME) and reads it.
    ZVIOStatus LoadStackFile(ZVStringRef p_path, ZVStack *&r_stack);
    // Tries the binary form, the script-only form, the plain script (only when no main stack exists) and the
    // foreign importer, in that order.
    ZVIOStatus ReadFile(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle, ZVStack *&r_stack);
    // ReadFile over a stream that did not come from a file (path and name may be empty); clears the logical
    // font table after.
    ZVIOStatus ReadStackFromHandle(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                   ZVStack *&r_stack);
    // A freshly read stack joins the main stacks, or gives way to an open stack of the same name.
    ZVIOStatus AddLoadedStack(ZVStringRef p_path, ZVStack *&x_stack);
    // The installer start-up: the stack read becomes the home stack.
    ZVIOStatus LoadCapsuleStack(ZVSystemFileHandle *p_handle, ZVStack *&r_stack);
    ZVIOStatus LoadCapsuleScriptOnlyStack(ZVSystemFileHandle *p_handle, uint32_t p_size, ZVStack *&r_stack);
    void ResolveAllParentScripts();

    // p_version -1 means the newest format (7000 when the content needs no more).
    ZVIOStatus SaveStack(ZVStack *p_stack, ZVStringRef p_path, int32_t p_version);
    ZVIOStatus SaveBinaryStack(ZVStack *p_stack, ZVStringRef p_path, int32_t p_version);
    ZVIOStatus SaveScriptOnlyStack(ZVStack *p_stack, ZVStringRef p_path);

    // The binary stack-file reader and the writer of a file body (over the stack-file format's entry points).
    // Reader: status 0 with no stack means "not this format"; status 2 comes with r_error.
    ZVIOStatus LoadBinaryStack(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                               ZVStack *p_parent, ZVStack *&r_stack, ZVStringRef &r_error);
    // Writes the whole file (header, stack records, end byte) to an open handle.
    ZVIOStatus WriteBinaryStackBody(ZVSystemFileHandle *p_handle, ZVStack *p_stack, uint32_t p_version);

    // ---- Lookups across the main stacks (home stack first). Borrowed results, null when nothing matches.

    // May load a stack file from disk (when secure mode allows disk access).
    ZVStack *FindStackByName(ZVNameRef p_name);
    ZVStack *FindStackById(uint32_t p_id);
    ZVStack *FindStackByWindow(void *p_window);
    ZVStack *FindStackByWindowId(uintptr_t p_window_id);
    ZVObject *FindObjectById(uint32_t p_type, uint32_t p_id);
    ZVObject *FindObjectByName(uint32_t p_type, ZVNameRef p_name);
    // Each main stack and each of its substacks.
    bool ForEachStack(ZVDispatcherStackCallback p_function, void *p_context);
    // Each substack of each main stack.
    bool ForEachFamilySubstack(ZVDispatcherStackCallback p_function, void *p_context);

    // ---- Stacks waiting to be destroyed (emptied by the main loop).

    bool QueueStackToDestroy(ZVStack *p_stack);
    // A stack that opens again leaves the queue.
    void UnqueueStackToDestroy(ZVStack *p_stack);
    bool HasStacksToDestroy() const;
    void DestroyPendingStacks();
    // A stack named to become the default stack at the end of the main-loop step.
    void RequestDefaultStack(ZVStack *p_stack);
    void ApplyRequestedDefaultStack();

    // The engine-wide externals: the libraries of the externals global, one a line, loaded into one list that
    // the end of the message path asks (after the back scripts, before the extensions). Setting the text
    // loads the new list in the old one's place; the text is kept even when nothing of it loaded.
    void SetExternals(ZVStringRef p_externals);
    ZVStringRef GetExternals() const { return m_externals; }
    // The loaded list's packages, commands or functions (kZVExternalListing...), one a line; empty without one.
    bool DescribeExternals(uint32_t p_what, ZVStringRef &r_text);

  private:
    // Runs the finding of a file of the search path; the handle is open on success.
    bool OpenOnSearchPath(ZVStringRef p_path, ZVSystemFileHandle *&r_handle, ZVStringRef &r_resolved);
    ZVIOStatus ReadPlainScript(ZVSystemFileHandle *p_handle, ZVStack *&r_stack);
    // Closes the handle (when open) and deletes the partly written temporary file; answers error.
    ZVIOStatus SaveAbandon(ZVSystemFileHandle *&x_handle, ZVStringRef p_temporary);
    // The path a save writes to: the one given, else the stack's file name; null, with the result set, when
    // the stack has neither.
    ZVStringRef SaveTargetPath(ZVStack *p_stack, ZVStringRef p_path);

    ZVStack *m_stacks = nullptr;
    ZVStack *m_menu_stacks = nullptr;
    ZVStack *m_transient_stacks = nullptr;
    ZVObjectHandle m_active_popup;
    ZVObjectHandle m_requested_default;
    ZVStringRef m_start_folder = nullptr;
    ZVStringRef m_engine_folder = nullptr;
    ZVArrayRef m_library_mapping = nullptr;
    ZVStringRef m_externals = nullptr;
    void *m_externals_handlers = nullptr;
    // Handles of stacks queued for destruction (a handle dies with its stack).
    ZVObjectHandle *m_to_destroy = nullptr;
    uint32_t m_to_destroy_count = 0;
    bool m_drag_over = false;
    bool m_dragging = false;
    ZVObjectHandle m_drag_source;
    ZVObjectHandle m_drag_origin;
    ZVObjectHandle m_drag_image;
    ZVObjectHandle m_drop_target;
    ZVObjectHandle m_drop_field;
    ZVObjectHandle m_drop_stack;
    int32_t m_drop_index = 0;
    // The drop took the drag with an action: the source's end has nothing left to do.
    bool m_drop_taken = false;
    // The last drag move passed on, with the modifiers then; a repeat of both is not passed on.
    bool m_has_drag_point = false;
    ZVPoint m_drag_point = {0, 0};
    uint32_t m_drag_modifiers = 0;

    // The drop's work at the destination (EndDragAsSource with p_source false from OnDrop).
    void EndDrag(bool p_source);
    bool m_command_key = false;
};

// The engine's dispatcher; null before start-up and after shut-down.
extern ZVDispatcher *g_dispatcher;

// Makes the dispatcher (once) and destroys it with every stack it holds.
bool ZVDispatcherInitialize();
void ZVDispatcherFinalize();

// ---- Free forms called by parts that see stacks as ZVObject.

ZVObject *ZVDispatcherGetHomeStack();
bool ZVDispatcherIsTransientStack(ZVObject *p_stack);
ZVObject *ZVDispatcherGetPopup();
bool ZVDispatcherHasIconifiedStack();
bool ZVDispatcherHasStacksToDestroy();
void ZVDispatcherDestroyPendingStacks();
void ZVDispatcherApplyRequestedDefaultStack();
// Whether any main stack is held (the plain-script and script-only paths keep the engine running on it).
bool ZVDispatcherHasMainStacks();

// Start-up helpers of the installer start-up.
void ZVEngineRelaunchCheck();
void ZVEngineStartUpMessage(bool p_check_first);

// ---- The dispatcher's answers on plain object pointers, for the other classes and the commands.

// Tooltip stacks and the like, left out of the open stack names.
bool ZVDispatcherIsTransientStack(ZVObject *p_stack);
// The dispatcher's defaults, for objects whose owners set none.
bool ZVDispatcherGetDefaultColor(uint32_t p_index, ZVColor &r_color);
ZVTextStyle ZVDispatcherGetDefaultTextStyle();
// The dispatcher's home stack, or null.
ZVObject *ZVDispatcherGetHomeStack();
// The popup menu open now, or null.
ZVObject *ZVDispatcherGetPopup();
