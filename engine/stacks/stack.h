// The stack: the document object of the engine. A stack holds its cards (in card order), every control
// that its cards place (cards refer to them by id), its audio and video clips and, for a main stack, its
// substacks; it owns the window that shows its current card.
//
// The stack's id field is its id counter: the last id handed out to an object of the stack. It only
// grows, so ids are never reused within a stack.
//
// Every stack the engine makes is a ZVPasswordStack made by the stack factories
// (engine/stacks/stack_security.h); the plain class behaves as an unprotected stack.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_kind.h"
#include "engine/objects/property_table.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/value.h"

class ZVCard;
class ZVExecContext;
class ZVStackIdCache;
class ZVWindowShape;
class ZVObjectInputStream;
class ZVObjectOutputStream;
struct ZVInterfaceNamedColor;

// ---- Window modes. The stack's mode field holds 0-15; open requests may pass 16, the stack's own mode.
enum ZVWindowMode : uint32_t
{
    kZVWindowModeClosed = 0,
    kZVWindowModeTopLevel = 1,
    kZVWindowModeTopLevelLocked = 2,
    kZVWindowModeModeless = 3,
    kZVWindowModePalette = 4,
    kZVWindowModeModal = 5,
    kZVWindowModeSheet = 6,
    kZVWindowModePulldown = 7,
    kZVWindowModePopup = 8,
    kZVWindowModeOption = 9,
    kZVWindowModeCascade = 10,
    kZVWindowModeCombobox = 11,
    kZVWindowModeIconified = 12,
    kZVWindowModeDrawer = 13,
    kZVWindowModeMenuLike = 14,
    kZVWindowModeModalLike = 15,
    kZVWindowModeOwn = 16,
};

// Placement position and alignment of an open (popups: position 1 takes the rectangle as given).
enum ZVWindowPosition : uint32_t
{
    kZVWindowPositionNone = 0,
    kZVWindowPositionExactRect = 1,
    kZVWindowPositionRight = 5,
    kZVWindowPositionLeft = 6,
    kZVWindowPositionTop = 7,
    kZVWindowPositionBottom = 8,
};

enum ZVWindowAlignment : uint32_t
{
    kZVWindowAlignmentNone = 0,
    kZVWindowAlignmentLeft = 1,
    kZVWindowAlignmentCenter = 3,
    kZVWindowAlignmentRight = 5,
    kZVWindowAlignmentTop = 6,
    kZVWindowAlignmentBottom = 10,
};

enum ZVStackFullscreenMode : uint32_t
{
    kZVStackFullscreenModeNone = 1,
    kZVStackFullscreenModeExactFit = 2,
    kZVStackFullscreenModeLetterbox = 3,
    kZVStackFullscreenModeNoBorder = 4,
    kZVStackFullscreenModeNoScale = 5,
    kZVStackFullscreenModeShowAll = 6,
};

// ---- Flag word bits of a stack (besides the object bits).
constexpr uint32_t kZVStackFlagStyleMask = 0x7; // 0 top-level, 1 modeless, 2 palette, 3 modal, 4 sheet
constexpr uint32_t kZVStackFlagCantDelete = 0x4000;
constexpr uint32_t kZVStackFlagAlwaysBuffer = 0x8000;
constexpr uint32_t kZVStackFlagCantAbort = 0x10000;
constexpr uint32_t kZVStackFlagHasMenubar = 0x20000;
constexpr uint32_t kZVStackFlagCantModify = 0x40000;
constexpr uint32_t kZVStackFlagDynamicPaths = 0x80000;
constexpr uint32_t kZVStackFlagWindowManagerPlace = 0x100000;
constexpr uint32_t kZVStackFlagDecorations = 0x200000;
constexpr uint32_t kZVStackFlagHCAddressing = 0x400000;
constexpr uint32_t kZVStackFlagHCStack = 0x800000;
constexpr uint32_t kZVStackFlagResizable = 0x1000000;
constexpr uint32_t kZVStackFlagStartUpIconic = 0x4000000;
constexpr uint32_t kZVStackFlagFormatForPrinting = 0x8000000;
constexpr uint32_t kZVStackFlagDestroyWindow = 0x10000000;
constexpr uint32_t kZVStackFlagDestroyStack = 0x20000000;
constexpr uint32_t kZVStackFlagHasStackFiles = 0x80000000;

// ---- State word bits of a stack (besides the object bits).
constexpr uint32_t kZVStackStateDefer = 0x4000; // re-opening defers the raise to a reshape
constexpr uint32_t kZVStackStateEngineLocation = 0x2000;
constexpr uint32_t kZVStackStateOpening = 0x8000;
constexpr uint32_t kZVStackStateRestoreFocus = 0x10000;
constexpr uint32_t kZVStackStateMarkedOnly = 0x20000;
constexpr uint32_t kZVStackStateIconified = 0x40000;
constexpr uint32_t kZVStackStateBorrowedWindow = 0x200000;
constexpr uint32_t kZVStackStateClosing = 0x400000;
constexpr uint32_t kZVStackStateReshapePending = 0x800000;
constexpr uint32_t kZVStackStateBeingDeleted = 0x1000000;
constexpr uint32_t kZVStackStateApplyingReshape = 0x2000000;
constexpr uint32_t kZVStackStateTitleStale = 0x4000000;
constexpr uint32_t kZVStackStateEditMenus = 0x8000000;
constexpr uint32_t kZVStackStateMacCharset = 0x10000000;
constexpr uint32_t kZVStackStateWindowMove = 0x40000000;

// ---- Second flag word.
constexpr uint32_t kZVStackFlag2IgnoreMouseEvents = 0x20000;
constexpr uint32_t kZVStackFlag2ModifiedMark = 0x200000;
constexpr uint32_t kZVStackFlag2SubstacksResolved = 0x400000;
constexpr uint32_t kZVStackFlag2NameChanged = 0x800000;
constexpr uint32_t kZVStackFlag2Fullscreen = 0x1000000;

// ---- Option byte.
constexpr uint8_t kZVStackOptionMenu = 0x1;
constexpr uint8_t kZVStackOptionScriptOnly = 0x2;

// ---- Decoration word.
constexpr uint16_t kZVDecorationTitle = 0x01;
constexpr uint16_t kZVDecorationMenu = 0x02;
constexpr uint16_t kZVDecorationMinimize = 0x04;
constexpr uint16_t kZVDecorationMaximize = 0x08;
constexpr uint16_t kZVDecorationClose = 0x10;
constexpr uint16_t kZVDecorationShape = 0x20;
constexpr uint16_t kZVDecorationMetal = 0x40;
constexpr uint16_t kZVDecorationNoShadow = 0x80;
constexpr uint16_t kZVDecorationSystem = 0x100;
constexpr uint16_t kZVDecorationLiveResizing = 0x200;
constexpr uint16_t kZVDecorationForceTaskbar = 0x400;
// A word parsed from a plain number.
constexpr uint16_t kZVDecorationRawNumber = 0x8000;
constexpr uint16_t kZVDecorationsDefault = 0x21f;
// The word a first single-decoration change starts from.
constexpr uint16_t kZVDecorationsExplicitDefault = 0x1f;

// Chunk designators of the lookups besides the ordinals of ZVChunkType.
constexpr uint32_t kZVChunkTermId = 27;
constexpr uint32_t kZVChunkTermExpression = 28;

// ---- Defaults.
constexpr uint32_t kZVStackFirstId = 1001;
// The engine's size unit; a new stack is 32 units square.
constexpr uint16_t kZVEngineSizeUnit = 8;
constexpr uint16_t kZVStackDefaultSize = 32 * kZVEngineSizeUnit;
constexpr uint16_t kZVStackDefaultMinSize = 32;
constexpr uint16_t kZVStackDefaultMaxSize = 65535;

// ---- Execution errors of the stack.
constexpr uint32_t kZVExecErrorStackMissingValue = 354;
constexpr uint32_t kZVExecErrorStackBadDecoration = 556;
constexpr uint32_t kZVExecErrorStackIdTooLow = 557;
constexpr uint32_t kZVExecErrorStackNoSubstack = 559;
constexpr uint32_t kZVExecErrorStackMainStackChange = 560;
constexpr uint32_t kZVExecErrorStackLocked = 564;
constexpr uint32_t kZVExecErrorStackNoMainStack = 565;
constexpr uint32_t kZVExecErrorStackNotMainStack = 566;
constexpr uint32_t kZVExecErrorStackModalAborted = 624;
constexpr uint32_t kZVExecErrorStackBadTileSize = 744;
constexpr uint32_t kZVExecErrorStackBadCompositor = 746;
constexpr uint32_t kZVExecErrorStackBadScaleFactor = 802;
constexpr uint32_t kZVExecErrorStackBadDocumentPath = 882;
constexpr uint32_t kZVExecErrorStackScriptOnlyProtected = 887;
constexpr uint32_t kZVExecErrorStackNoPassword = 904;

// The value of the decorations property: whether decorations are explicit, and the word.
struct ZVStackDecorations
{
    bool set;
    uint16_t word;
};

// "default", a number (kept with bit 0x8000) or a comma list of decoration words; false with the item
// that is no decoration word.
bool ZVStackParseDecorations(ZVStringRef p_text, ZVStackDecorations &r_value, ZVStringRef &r_bad_item);
bool ZVStackFormatDecorations(const ZVStackDecorations &p_value, ZVStringRef &r_text);

// The cursors a tool gives besides the tool's own (tool numbers 2-25 name their own cursors).
constexpr uint32_t kZVStackCursorBrowse = 1;
constexpr uint32_t kZVStackCursorDrawing = 100;
constexpr uint32_t kZVStackCursorBusy = 101;

// A keyboard accelerator of the stack: the folded key and the control it activates. The control is held by
// its handle cell, so an entry whose control was deleted answers null and is passed over.
struct ZVStackAccelerator
{
    uint32_t key;
    ZVObjectHandle::Cell *target;
};

// One stackFiles entry: a stack name and the file it is loaded from.
struct ZVStackFilePair
{
    ZVStringRef stack_name;
    ZVStringRef file;
};

// The stack's own link colours; absent means the engine defaults apply.
struct ZVStackLinkAttributes
{
    ZVColor color;
    ZVStringRef color_name;
    ZVColor hilite_color;
    ZVStringRef hilite_color_name;
    ZVColor visited_color;
    ZVStringRef visited_color_name;
    bool underline;
};

// Events told to attachments: 0 deleted, 1 window realised, 2 window released or stack destroyed.
enum ZVStackAttachmentEvent : uint32_t
{
    kZVStackAttachmentEventDeleted = 0,
    kZVStackAttachmentEventRealized = 1,
    kZVStackAttachmentEventReleased = 2,
};

class ZVStack;
typedef void (*ZVStackAttachmentCallback)(void *p_context, ZVStack *p_stack, ZVStackAttachmentEvent p_event);
typedef void (*ZVStackIdleCallback)(ZVStack *p_stack);
// Answers false to stop the walk.
typedef bool (*ZVStackCallback)(ZVStack *p_stack, void *p_context);

struct ZVStackAttachment
{
    ZVStackAttachment *next;
    void *context;
    ZVStackAttachmentCallback callback;
};

// The geometry of the view inside the window; the host keeps it as data (no compositor here).
struct ZVStackView
{
    bool fullscreen;
    ZVStackFullscreenMode fullscreen_mode;
    ZVRectangle requested_rect;
    ZVRectangle stack_rect;
    ZVRectangle window_rect;
    ZVRectangle view_rect;
    // a, b, c, d, tx, ty of the content-to-view transform.
    float transform[6];
    void *tile_cache;
    void *redraw_region;
    float scale_factor;
    float backing_scale;
};

// The stack's property table (its parent is the object table).
extern const ZVPropertyTable kZVStackPropertyTable;

class ZVStack : public ZVObject
{
    ZV_OBJECT_KIND(kZVChunkTypeStack, "stack", &kZVStackPropertyTable, &ZVObjectVisitor::OnStack)

  public:
    ZVStack();
    // The copy of Part "copying": lists are cloned, window state is not.
    ZVStack(const ZVStack &p_source);
    ~ZVStack() override;

    // ---- ZVObject overrides.

    bool FormatsForPrinting() const override { return GetFlag(kZVStackFlagFormatForPrinting); }
    const ZVPropertyTable *GetExtraPropertyTable() const override;
    bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;
    // Opens in the stack's own mode.
    void Open() override;
    void Close() override;
    void SetRect(const ZVRectangle &p_rect) override;
    bool Delete() override;
    void Paste() override;
    void RemoveReferences() override;
    ZVObjectHandle GetStack() override;
    ZVObject *GetStackCurrentCard() const override;
    ZVStringRef GetStackFileName() const override { return m_file_name; }
    bool IsMainStack() const override;
    bool IsUnlocked() const override;
    uint32_t GetCurrentTool(ZVObject *p_object) override;
    void ResetCursor(bool p_force) override;
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                        ZVObject *p_pass_from) override;
    // A stack with externals may realise its window first.
    bool HandlesOwnPartFirst() const override { return m_externals == nullptr || ZVStringIsEmpty(m_externals); }
    void Recompute() override;
    void ToolChanged(uint32_t p_tool) override;
    void GeometryRefresh() override;
    void OnAttach() override;
    void OnDetach() override;
    bool GetShape(ZVObjectShape &r_shape) override;
    void ReleaseShape(ZVObjectShape &x_shape) override;
    ZVRectangle GetRectangle(bool p_with_focus_border) const override;
    void RemoveControl(ZVObject *p_control) override;
    void AddControl(ZVObject *p_control) override;
    bool IsDeletable() override;
    uint32_t GetMinimumFileVersion() const override;

    // ---- Virtual operations the stack adds.

    virtual bool HasStandardWindow() const;
    virtual bool IsPasswordProtected() const;
    void SecureScript(ZVObject *p_object) override;
    virtual void UnsecureScript(ZVObject *p_object);
    // The object's script as UTF-16 code units and a 2-byte zero terminator.
    virtual bool GetScriptBytes(ZVObject *p_object, ZVDataRef &r_bytes);
    virtual void ReleaseScriptBytes(ZVDataRef p_bytes);

    // ---- Object setters the stack overrides (property side effects, stack_properties.cpp).

    // Below the counter: error 557; higher: the new counter and "idChanged".
    void SetId(ZVExecContext &x_context, uint32_t p_id) override;
    void SetNameProp(ZVExecContext &x_context, ZVStringRef p_name) override;
    void SetVisible(ZVExecContext &x_context, bool p_visible) override;
    void SetBlendLevel(ZVExecContext &x_context, uint32_t p_level) override;
    // Every open stack redraws after a colour, pattern or text attribute of a stack changed.
    void AppearanceSet(ZVExecContext &x_context, uint32_t p_property) override;

    // ---- Lists and ids (stack_substacks.cpp).

    // The next id of the stack's objects.
    uint32_t NewObjectId();
    // Link or unlink in the control list, no messages (RemoveControl/AddControl are the same operations).
    void AppendControl(ZVObject *p_control);
    void AppendAudioClip(ZVObject *p_clip);
    void AppendVideoClip(ZVObject *p_clip);
    void RemoveAudioClip(ZVObject *p_clip);
    void RemoveVideoClip(ZVObject *p_clip);
    // Appends a substack (owned by this stack); RemoveSubstack unlinks it.
    void AppendSubstack(ZVStack *p_substack);
    void RemoveSubstack(ZVStack *p_substack);
    // Replaces the substacks by the stacks named one a line; 559 for the first unknown name.
    bool SetSubstacks(ZVExecContext &x_context, ZVStringRef p_text);
    bool GetGroupList(ZVExecContext &x_context, uint32_t p_property, ZVStringRef &r_text);
    void RaiseWindow();

    // Input (stack_input.cpp, the keys in stack_keys.cpp): the events of the stack's window, or of the input
    // simulation, in stack coordinates, handed to the current card. A key the card leaves may be an editing
    // key for the selected objects, Return or Enter for the default button, an arrow between cards or a
    // button's accelerator.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    void DragStart() override;
    bool MouseUp(uint32_t p_button) override;
    // The second press of a quick pair and its release.
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool KeyUp(ZVStringRef p_text, uint32_t p_key) override;
    // The current card of an open stack that is not closing; else null (no keys are taken).
    ZVCard *CardTakingKeys();
    // Activates the current card's default button, else its initial one; false when it has neither.
    bool PressDefaultButton(uint32_t p_key);
    // An arrow key between cards (Control: to the first or last) or through the recent cards (Control: to
    // their ends). False when navigationArrows is off or the stack is a menu window.
    bool NavigateByArrow(uint32_t p_key, bool p_control);

    // Menu stacks.
    void InitMenuStack(ZVObject *p_controls, uint16_t p_width, uint16_t p_height);
    void SetMenuItemPosition(uint32_t p_item, uint16_t p_default);
    ZVExecStatus MenuMouseRelease(uint32_t p_button, ZVStringRef &r_text, uint32_t &r_item) override;
    bool MenuKeyDown(ZVStringRef p_text, uint32_t p_key, ZVStringRef &r_label, uint32_t &r_item) override;
    void FindMenuItemByAccelerator(uint32_t p_key, ZVStringRef &r_text, bool &r_disabled);
    // Menu windows shorter than their content (stack_menu_scroll.cpp). The scroll is 0 or below: the
    // controls sit that far above their places.
    int16_t GetMenuScroll() const { return m_menu_scroll; }
    // Moves every control of the stack down by the delta and changes the scroll by it.
    void ScrollContent(int32_t p_delta, bool p_redraw);
    // Scrolls a menu window whose content does not fit so that the focused control shows clear of the
    // 16-pixel scroll strips.
    void ScrollToFocusedObject();
    // A menu window shorter than its content scrolls by itself while the pointer (menu coordinates) rests
    // on a scroll strip or lies past the window's top or bottom edge; true when the move started or kept
    // that scrolling (the items then see the pointer nowhere). Any other move stops it.
    bool AutoScrollMenu(int32_t p_x, int32_t p_y);
    // One step of the auto-scroll, scheduling the next while the content can go on.
    void StepMenuAutoScroll();
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    // Keeps a menu-like window inside the work area of its display; false when the screen knows none.
    bool FitMenuToWorkArea(uint32_t p_mode, const ZVRectangle &p_reference);

    // Accelerators: {folded key, control} in the order added. False when memory runs out.
    bool AddAccelerator(ZVObject *p_control, uint32_t p_key);
    // The control's first entry; the others keep their order.
    void RemoveAccelerator(ZVObject *p_control);
    // The control of the first entry whose key equals the folded key; null when none.
    ZVObject *FindAccelerator(uint32_t p_key) const override;
    // The key step of the stack's key handling: the first entry of the folded key whose control is visible
    // (effective) and enabled activates it with the key; true then. Entries of hidden or disabled controls
    // are passed over.
    bool HandleAcceleratorKey(uint32_t p_key);
    uint16_t GetAcceleratorCount() const { return m_accelerator_count; }
    // The buttons that use this stack as their menu (they add and remove themselves).
    bool AddMenuButton(ZVObject *p_button);
    void RemoveMenuButton(ZVObject *p_button);
    uint16_t GetMenuButtonCount() const { return m_menu_button_count; }
    ZVObject *GetMenuButton(uint16_t p_index) const { return m_menu_buttons[p_index]; }
    // Every control of the current card installs (or removes) its accelerator for the target stack; used by
    // the buttons whose menu this stack is.
    void InstallCardAccelerators(ZVStack *p_target);
    void RemoveCardAccelerators(ZVStack *p_target);

    // Property helpers.
    void SetDecoration(uint32_t p_property, bool p_flag);
    // An empty name removes the record (every link property returns to the engine default).
    void SetLinkColor(uint32_t p_property, const ZVInterfaceNamedColor &p_color);
    // The stack's record, or the engine's default one.
    const ZVStackLinkAttributes *GetLinkColorRecord() const;
    // Sets underlineLinks: null removes the record.
    void SetUnderlineLinks(const bool *p_value);
    void ClearLinkAttributes();

    // ---- Id cache.

    void CacheObjectId(ZVObject *p_object);
    void UncacheObjectId(ZVObject *p_object);
    ZVObject *FindObjectInIdCache(uint32_t p_id);
    void FreeIdCache();
    ZVStackIdCache **GetIdCacheSlot() { return &m_id_cache; }

    // ---- Lookups of the stack's children.

    // Terms: 10 this, 11-20 first to tenth, 21 last, 22 next, 23 previous, 24 middle, 25 any, 27 id, 28 an
    // expression. A stack without cards first gets one.
    ZVCard *GetCardByChunk(uint32_t p_term, ZVStringRef p_text, uint32_t p_type);
    ZVObject *GetBackgroundByChunk(uint32_t p_term, ZVStringRef p_text, uint32_t p_type);
    ZVObject *GetGroupByChunk(uint32_t p_term, ZVStringRef p_text, uint32_t p_type);
    ZVObject *GetAVClip(uint32_t p_term, ZVStringRef p_text, uint32_t p_type);
    ZVObject *FindBackgroundById(uint32_t p_id);
    ZVObject *FindBackgroundByName(ZVNameRef p_name);
    bool MatchesName(uint32_t p_type, ZVNameRef p_name) const;
    bool MatchesId(uint32_t p_type, uint32_t p_id, bool p_alternate) const;
    // Number of children of the type; with p_up_to, the position of that child.
    uint32_t CountChildren(uint32_t p_type, ZVObject *p_up_to);
    void SetMarkedOnly() { SetState(kZVStackStateMarkedOnly, true); }
    void ClearMarkedOnly() { SetState(kZVStackStateMarkedOnly, false); }
    bool GetMarkedOnly() const { return GetState(kZVStackStateMarkedOnly); }
    void SetBackgroundFilter(ZVObject *p_group);
    void ClearBackgroundFilter() { m_background_filter = 0; }
    uint32_t GetBackgroundFilter() const { return m_background_filter; }
    // Whether the card passes the background filter and the marked-only rule.
    bool CardPassesFilter(ZVCard *p_card) const;
    bool IsObjectOnCard(uint32_t p_card_id, ZVObject *p_control);
    // The position of the card in the list (from 1) among the cards that pass the filter; 0 none.
    uint32_t GetCardNumber(ZVCard *p_card);
    void SetCardNumber(ZVCard *p_card, uint32_t p_number);
    // A stack without cards gets one from the card template; the first card becomes current.
    bool EnsureCard();

    // ---- Stack commands.

    ZVStack *NewStack();
    int32_t SaveStackFile(ZVStringRef p_file_name, uint32_t p_version);
    bool ResolveFilePath(ZVStringRef p_path, ZVStringRef &r_path);
    bool ResolveExistingFilePath(ZVStringRef p_path, ZVStringRef &r_path);
    bool PathInCurrentFolder(ZVStringRef p_path, ZVStringRef &r_path);
    bool GetStackFilesString(ZVStringRef &r_text) const;
    bool SetStackFilesString(ZVStringRef p_text);
    bool FindStackFile(ZVStringRef p_stack_name, ZVStringRef &r_path) const;
    bool SetFileNameFromPath(ZVStringRef p_path);
    bool ForEachSubstackOwnedBy(ZVStackCallback p_callback, void *p_context);
    bool ForEachStackInFamily(ZVStackCallback p_callback, void *p_context);
    bool AddAttachment(void *p_context, ZVStackAttachmentCallback p_callback);
    void RemoveAttachment(void *p_context, ZVStackAttachmentCallback p_callback);
    void NotifyAttachments(ZVStackAttachmentEvent p_event);
    void LoadExternals();
    void UnloadExternals();
    bool SetScriptOnlyScript(ZVStringRef p_script);
    bool ReportScriptParse(ZVStringRef p_script);
    void SetIdleCallback(ZVStackIdleCallback p_callback);
    ZVStackIdleCallback GetIdleCallback() const { return m_idle_callback; }
    // The after-load step of a stack with substacks: open step then close count, so it stays closed.
    void ResolveAfterLoad(bool p_force);
    void UnresolveAfterLoad(bool p_force);
    // Queues a closed, unused main stack with destroyStack set for destruction.
    void DestroyIfUnused();

    // ---- Windows and modes (stack_window.cpp).

    // 1 when the open completed or the stack was left alone; 0 when a handler error or an aborted modal
    // wait cut it short.
    // The steps that reach the platform window (OpenInMode, UpdateRectFromWindow, UpdateStep, DirtyRect)
    // are virtual so that a window layer can take them over.
    virtual uint32_t OpenInMode(const ZVRectangle &p_rect, uint32_t p_mode, ZVStack *p_parent,
                                uint32_t p_position, uint32_t p_alignment);
    void Reopen();
    bool RealizeWindowIfNeeded();
    bool RealizeWindow();
    void UnrealizeWindow();
    void DestroyWindow(bool p_flag = false);
    void ShowWindow(bool p_menu_like);
    bool TakeOverWindow(ZVStack *p_other);
    bool AdoptWindow(void *p_window);
    void *GetWindow() const;
    bool HasWindow() const { return m_window != nullptr; }
    void *GetParentWindow();
    void SetParentStack(ZVStack *p_stack);
    ZVStack *GetParentStack();
    uint32_t GetMode() const;
    uint32_t GetStoredMode() const { return m_mode; }
    uint32_t GetWindowPosition() const { return m_window_position; }
    uint32_t GetWindowAlignment() const { return m_window_alignment; }
    // The mode an open request with mode 16 gets: the current mode when open, else that of the style.
    uint32_t GetOwnMode() const;
    uint32_t GetStyle() const { return m_flags & kZVStackFlagStyleMask; }
    bool GetHCAddressing() const { return GetFlag(kZVStackFlagHCAddressing); }
    bool GetHCStack() const { return GetFlag(kZVStackFlagHCStack); }
    bool GetCantModify() const { return GetFlag(kZVStackFlagCantModify); }
    bool IsIconified() const { return GetState(kZVStackStateIconified); }
    bool IsEditingGroup() const { return m_edited_group != nullptr; }
    void Iconify();
    void Uniconify();
    void SetIconified(bool p_iconified);
    // The title text the window gets (label, name, card number and editing marks).
    bool ComputeWindowTitle(ZVStringRef &r_title);
    void UpdateWindowTitle();
    void MarkTitleStale();
    void UpdateMenuBar();
    // The rows of the card that the stack's menubar group takes, shown as a bar of the window's own above
    // the content while editMenus is off: the vertical scroll follows them, and the stack's rectangle (its
    // content) starts below them. A group that is going away (p_going) shows no bar.
    void UpdateMenuBarScroll(ZVObject *p_going = nullptr);
    // The group shown as the bar of the stack's window, or null when the window has none.
    ZVObject *GetWindowMenuBarGroup();
    void SyncRectFromWindow(bool p_notify);
    void ApplyResize(uint16_t p_old_width, uint16_t p_old_height);
    virtual void UpdateRectFromWindow();
    void RecordOwnerWindow();
    // Builds the window's shape from the windowShape image at the stack's scale (an image without
    // transparency gives none); a windowShape of 0 or an image not found leaves no shape.
    void UpdateWindowShape();
    // Takes the shape (null for none), dropping the one before, and redraws.
    void SetWindowShape(ZVWindowShape *p_shape);
    void ReleaseWindowShape();
    // The shape the window is given (kept on the plain screen too, which shows no windows); null for none.
    const ZVWindowShape *GetWindowShape() const { return m_window_shape; }
    void UpdateWindowStyle();
    // Hands the screen the window's style (and, with p_shape, its shape) as the stack's properties give it.
    void ApplyWindowStyle(bool p_shape);
    // A modal window disables the windows it blocks; kept as data when there is no platform window.
    void EnableWindow(bool p_enabled);
    bool IsWindowEnabled() const { return m_window_enabled; }
    void SetWindowOpacity(uint8_t p_opacity);
    uint32_t GetToolCursor();
    void SetCursor(void *p_cursor, bool p_force);
    void PushBusyCursor();
    void RestoreCursor();
    void ResetCursorIfStandard();
    void ApplyStandardCursor();
    void ClampToSizeLimits(uint16_t &x_width, uint16_t &x_height) const;
    virtual void UpdateStep();
    // Sizes (the platform layer has no windows here, so the window's rectangle is the stack's).
    bool GetStackRect(ZVRectangle &r_rect) const;
    ZVRectangle GetContentRect() const;

    // ---- View as data.

    void InitView();
    void CopyView(const ZVStack &p_source);
    void FinalizeView();
    void SetViewRect(const ZVRectangle &p_rect);
    void UpdateView();
    void ConfigureView(bool p_user_reshape);
    bool IsViewScaled() const;
    void SetFullscreen(bool p_fullscreen);
    void SetFullscreenMode(ZVStackFullscreenMode p_mode);
    void SetScaleFactor(float p_scale);
    void RecomputeFontsAndRedraw();
    void DirtyAll();
    virtual void DirtyRect(const ZVRectangle &p_rect);
    // The union of the areas marked since the last update step (stack coordinates; empty when clean).
    const ZVRectangle &GetDirtyRect() const { return m_dirty_rect; }
    const ZVStackView &GetView() const { return m_view; }
    // The tile cache's owner (stack_tile_cache.cpp) keeps it here.
    void SetTileCache(void *p_cache) { m_view.tile_cache = p_cache; }

    // ---- Field access.

    ZVStack *GetSubstacks() const { return m_substacks; }
    ZVCard *GetCards() const { return m_cards; }
    ZVCard *GetCurrentCard() const { return m_current_card; }
    // The list searched by lookups: the saved one while a background is edited.
    ZVCard *GetCardList() const { return IsEditingGroup() && m_saved_cards != nullptr ? m_saved_cards : m_cards; }
    ZVObject *GetControls() const { return m_controls; }
    ZVObject *GetControlList() const { return IsEditingGroup() ? m_saved_controls : m_controls; }
    ZVObject *GetEditedGroup() const { return m_edited_group; }
    // The card the stand-in replaces while a group is edited; null otherwise.
    ZVCard *GetSavedCurrentCard() const { return m_saved_current_card; }
    ZVObject *GetAudioClips() const { return m_audio_clips; }
    ZVObject *GetVideoClips() const { return m_video_clips; }
    ZVStringRef GetLabel() const { return m_label; }
    void SetLabel(ZVStringRef p_label);
    ZVStringRef GetCachedTitle() const { return m_cached_title; }
    uint32_t GetIconId() const { return m_icon_id; }
    uint32_t GetWindowShapeId() const { return m_window_shape_id; }
    uint16_t GetMinWidth() const { return m_min_width; }
    uint16_t GetMinHeight() const { return m_min_height; }
    uint16_t GetMaxWidth() const { return m_max_width; }
    uint16_t GetMaxHeight() const { return m_max_height; }
    void SetSizeLimits(uint16_t p_min_width, uint16_t p_min_height, uint16_t p_max_width, uint16_t p_max_height);
    uint16_t GetDecorations() const { return m_decorations; }
    bool HasExplicitDecorations() const { return GetFlag(kZVStackFlagDecorations); }
    // Stores the explicit flag and the word; true when either changed.
    bool SetDecorations(bool p_explicit, uint16_t p_decorations);
    uint16_t GetStackFileCount() const { return m_stack_file_count; }
    const ZVStackFilePair *GetStackFiles() const { return m_stack_files; }
    const ZVStackLinkAttributes *GetLinkAttributes() const { return m_link_attributes; }
    ZVStringRef GetExternals() const { return m_externals; }
    // The loaded externals' handler list (the externals seam's), null when none is loaded.
    void *GetExternalsHandlers() const { return m_externals_handlers; }
    void SetExternals(ZVStringRef p_externals);
    ZVStringRef GetFileName() const { return m_file_name; }
    void SetFileName(ZVStringRef p_file_name);
    ZVStringRef GetDocumentFilename() const { return m_document_filename; }
    void SetDocumentFilename(ZVStringRef p_path);
    ZVNameRef GetMenubar() const { return m_menubar; }
    void SetMenubarName(ZVNameRef p_name);
    uint32_t GetFlags2() const { return m_flags2; }
    bool GetFlag2(uint32_t p_mask) const { return (m_flags2 & p_mask) != 0; }
    bool ChangeFlag2(uint32_t p_mask, bool p_on) { return ChangeBits(m_flags2, p_mask, p_on); }
    int32_t GetVerticalScroll() const { return m_vertical_scroll; }
    void SetVerticalScroll(int32_t p_scroll) { m_vertical_scroll = p_scroll; }
    uint16_t GetMenuItemPosition() const { return m_menu_item_position; }
    uint16_t GetMenuHeight() const { return m_menu_height; }
    bool GetDeferScreenUpdates() const { return m_defer_screen_updates; }
    void SetDeferScreenUpdates(bool p_defer) { m_defer_screen_updates = p_defer; }
    uint8_t GetWindowOpacity() const { return m_window_opacity; }
    bool IsMenu() const { return (m_option_flags & kZVStackOptionMenu) != 0; }
    bool IsScriptOnly() const { return (m_option_flags & kZVStackOptionScriptOnly) != 0; }
    void SetScriptOnly(bool p_on);
    // 0 the global setting, 1 true, 2 false.
    uint8_t GetShowInvisiblesSetting() const { return m_show_invisibles; }
    void SetShowInvisiblesSetting(uint8_t p_setting) { m_show_invisibles = p_setting; }
    bool GetEffectiveShowInvisibles() const;
    // The main stack: this one for a main stack, else the owner.
    ZVStack *GetMainStack();
    bool IsHomeStack() const;
    // Sets the current card without messages (readers, card operations).
    void SetCurrentCardField(ZVCard *p_card) { m_current_card = p_card; }
    // The card list head (readers, card operations).
    ZVCard *&GetCardsHead() { return m_cards; }
    ZVObject *&GetControlsHead() { return m_controls; }
    ZVStack *&GetSubstacksHead() { return m_substacks; }
    ZVObject *&GetAudioClipsHead() { return m_audio_clips; }
    ZVObject *&GetVideoClipsHead() { return m_video_clips; }
    void SetIconId(uint32_t p_id) { m_icon_id = p_id; }
    void SetWindowShapeId(uint32_t p_id) { m_window_shape_id = p_id; }
    void SetModeField(uint32_t p_mode) { m_mode = p_mode; }
    void SetStateWord(uint32_t p_state) { m_state = p_state; }
    void SetIdCounter(uint32_t p_id) { m_id = p_id; }

    // ---- Lookups by name, id and window within the family (stack_lookup.cpp; the dispatcher engineer
    // defines these and may adjust this block).

    ZVStack *FindSubstackByName(ZVNameRef p_name);
    ZVStack *FindStackByName(ZVNameRef p_name);
    ZVStack *FindStackByString(ZVStringRef p_text);
    ZVStack *FindSubstackById(uint32_t p_id);
    ZVStack *FindStackById(uint32_t p_id);
    ZVStack *LoadFromStackFiles(ZVNameRef p_name);
    ZVStack *FindStackByWindowInFamily(void *p_window);
    ZVCard *FindCardByIdCached(uint32_t p_id);
    ZVCard *FindCardById(uint32_t p_id);
    ZVObject *FindControlById(uint32_t p_type, uint32_t p_id, bool p_descend);
    ZVObject *FindControlByName(uint32_t p_type, ZVNameRef p_name);
    ZVObject *FindAVClipById(uint32_t p_type, uint32_t p_id);
    ZVObject *FindAVClipByName(uint32_t p_type, ZVNameRef p_name);
    ZVObject *FindObjectByIdInFamily(uint32_t p_type, uint32_t p_id);
    ZVObject *FindObjectById(uint32_t p_type, uint32_t p_id);
    ZVObject *FindObjectByNameInFamily(uint32_t p_type, ZVNameRef p_name);
    ZVObject *FindObjectByName(uint32_t p_type, ZVNameRef p_name);
    void MapPointToStack(ZVStack *p_other, int32_t &x_x, int32_t &x_y);

    // ---- Cards: changing, adding, stepping, marking, sorting, finding (stack_cards.cpp)

    // Makes the card current: close messages to the old card and the backgrounds it does not share, open
    // messages to the new one, redraw, visual effects (p_effects) and the recent cards (p_record with
    // effects). 0 when a handler ended with an error while the requested card stayed current in the open
    // stack; 1 otherwise, including changes that handlers redirected.
    uint32_t SetCard(ZVCard *p_card, bool p_effects, bool p_record);
    // The stack owns the card; it goes after the current card and becomes current; "newCard" follows.
    void AppendCard(ZVCard *p_card);
    // Takes the card out of the stack (a stack never stays without a card).
    void RemoveCard(ZVCard *p_card);
    // Goes p_count qualifying cards forward (0 counts as 1), one SetCard per card; the abort key stops it
    // with error 488.
    void StepCards(uint16_t p_count);
    // Without a condition every card's mark becomes p_mark; else the cards for which it is true.
    void MarkCards(ZVExecContext &x_context, class ZVExpression *p_condition, bool p_mark);
    void MarkCardsByFind(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, class ZVChunk *p_field,
                         bool p_mark);
    // Orders the cards (or with p_marked_only the marked ones first) by the key computed on each card as the
    // current card; p_direction 12 ascending, 13 descending; p_type a sort type. False without a key.
    bool SortCards(ZVExecContext &x_context, uint32_t p_direction, uint32_t p_type, class ZVExpression *p_key,
                   bool p_marked_only);
    // One round of the card list from the current card; the result is empty when found, else "not found".
    void Find(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, class ZVChunk *p_field);
    // The words of find modes 1, 3 and 4 (split at runs of spaces), else the whole text: a list of strings.
    static bool SplitFindText(ZVStringRef p_text, uint32_t p_mode, ZVProperListRef &r_words);
    // Whether every word is found on the card, in order (in the field's text when one is given).
    bool FindOnCard(ZVExecContext &x_context, ZVCard *p_card, uint32_t p_mode, ZVProperListRef p_words,
                    class ZVChunk *p_field, bool p_first);
    // Resets the cursor and sends "mouseEnter" to the current card.
    void EnterCard();

    // ---- Stack record (stack_record.cpp)

    // The whole record: tag 3, the object record, two empty legacy strings, then SaveStackFields. p_part is
    // the card whose per-card data goes with the record (0 for all); p_force_extended as the object record
    // takes it.
    virtual ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version);
    // A stack cannot be read through the generic object loader: status 2.
    virtual ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);
    // The stack's own record in the extended block, before the object's: a header with tag 0 and length 0.
    // On reading, a tag with bit 0 set carries a 32-bit value, read and ignored; the rest of the record is
    // passed over.
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;
    // After the tag (read by the caller): the object record, the owner string, the password digest and the
    // stack fields. Every loaded stack is a password stack, whose override handles tags 3 and 22.
    virtual ZVIOStatus LoadRecord(ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag);
    // Substack records while the next tag is 3 or 22; the first other tag stays in the stream.
    virtual ZVIOStatus LoadSubstacks(ZVStreamRef p_stream, uint32_t p_version);
    // Icon to custom property sets, then the child records; the first tag that is no child's stays.
    ZVIOStatus LoadStackFields(ZVStreamRef p_stream, uint32_t p_version);
    // Icon to custom property sets, the children and the substacks.
    ZVIOStatus SaveStackFields(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version);
    // The record's leading steps shared with the password stack: the font table, leaving background
    // editing, the presence bits; then the object record with the saved rectangle (restored after).
    ZVIOStatus SaveObjectPart(ZVStreamRef p_stream, bool p_force_extended, uint32_t p_version);
    void PrepareRecordSave(uint32_t p_version);
    // After a read: groups placed on no card or on several get the shared bit.
    void MarkSharedGroups();
    // The stack, its cards and controls and, recursively, its substacks resolve their behaviors; false at
    // the first that fails.
    bool ResolveParentScripts();
    // The font index the object record read, applied once the stack's font table is read.
    void SetPendingFontIndex(uint16_t p_index) override { m_pending_font_index = p_index; }
    // The rectangle as last loaded or before the stack went fullscreen.
    const ZVRectangle &GetRememberedRect() const { return m_remembered_rect; }
    void SetRememberedRect(const ZVRectangle &p_rect) { m_remembered_rect = p_rect; }
    // Child records of kinds this build cannot make, kept as their bytes and written back in their places.
    // A record whose end its layout shows without its class (magnifiers, colour palettes, EPS objects
    // without a preview) is kept alone, after the first `position` controls of the control list. Any other is kept with every byte that followed it in the
    // file up to the end byte (the opaque tail: later children, clips, substacks), which goes out in place
    // of all that followed it. Kept bytes can only go back at the version and under the stack key they
    // were read with.
    struct KeptRecord
    {
        ZVDataRef bytes;
        uint32_t position;
        bool tail;
    };
    bool HasKeptRecords() const { return m_kept_count != 0; }
    bool HasOpaqueTail() const { return m_kept_count != 0 && m_kept[m_kept_count - 1].tail; }
    uint32_t GetKeptRecordCount() const { return m_kept_count; }
    const KeptRecord &GetKeptRecord(uint32_t p_index) const { return m_kept[p_index]; }
    uint32_t GetKeptRecordsVersion() const { return m_kept_version; }
    // Every record must come at the same version and key; nothing may follow a tail. False when memory
    // runs out.
    bool AddKeptRecord(ZVDataRef p_bytes, uint32_t p_position, bool p_tail, uint32_t p_version, ZVDataRef p_key);
    void ClearKeptRecords();
    // Whether the records can go out at this version under the current stack key.
    bool CanWriteKeptRecords(uint32_t p_version) const;

  protected:
    uint16_t m_pending_font_index = 0;
    ZVRectangle m_remembered_rect{};
    KeptRecord *m_kept = nullptr;
    uint32_t m_kept_count = 0;
    uint32_t m_kept_capacity = 0;
    uint32_t m_kept_version = 0;
    ZVDataRef m_kept_key = nullptr;

  public:

  protected:
    friend struct ZVStackEditState;

    // Deletes every object of the ring (owned by the stack).
    static void DeleteRing(ZVObject *&x_head);
    // Releases every accelerator entry and the array.
    void FreeAccelerators();
    // The card made when the stack has none.
    ZVCard *MakeFirstCard();
    // Index among cards passing the filter; null when too few.
    ZVCard *GetFilteredCard(uint32_t p_index);

    // 1.
    void *m_window = nullptr;
    // 2.
    void *m_cursor = nullptr;
    // 3-6.
    ZVStack *m_substacks = nullptr;
    ZVCard *m_cards = nullptr;
    ZVCard *m_current_card = nullptr;
    ZVObject *m_controls = nullptr;
    // 7-8.
    ZVObject *m_edited_group = nullptr;
    ZVCard *m_saved_current_card = nullptr;
    ZVCard *m_saved_cards = nullptr;
    ZVObject *m_saved_controls = nullptr;
    // The card that stands in for the current card while a group is edited.
    ZVCard *m_edit_card = nullptr;
    // 9-10.
    ZVObject *m_audio_clips = nullptr;
    ZVObject *m_video_clips = nullptr;
    uint32_t m_background_filter = 0;
    // 11.
    uint32_t m_mode = kZVWindowModeClosed;
    uint32_t m_window_position = 0;
    uint32_t m_window_alignment = 0;
    // 12-13.
    ZVRectangle m_dirty_rect{0, 0, 0, 0};
    ZVStackAccelerator *m_accelerators = nullptr;
    uint16_t m_accelerator_count = 0;
    ZVObject **m_menu_buttons = nullptr;
    uint16_t m_menu_button_count = 0;
    // 14-15.
    ZVStringRef m_label = nullptr;
    ZVStringRef m_cached_title = nullptr;
    uint32_t m_icon_id = 0;
    uint32_t m_window_shape_id = 0;
    // 16-17.
    uint16_t m_min_width = kZVStackDefaultMinSize;
    uint16_t m_min_height = kZVStackDefaultMinSize;
    uint16_t m_max_width = kZVStackDefaultMaxSize;
    uint16_t m_max_height = kZVStackDefaultMaxSize;
    uint16_t m_decorations = kZVDecorationsDefault;
    // 18-19.
    ZVStackFilePair *m_stack_files = nullptr;
    uint16_t m_stack_file_count = 0;
    ZVStackLinkAttributes *m_link_attributes = nullptr;
    // 20-22.
    ZVStringRef m_externals = nullptr;
    void *m_externals_handlers = nullptr;
    bool m_externals_attempted = false;
    ZVStringRef m_file_name = nullptr;
    ZVStringRef m_document_filename = nullptr;
    ZVNameRef m_menubar = nullptr;
    // 23-24.
    ZVStackIdleCallback m_idle_callback = nullptr;
    uint32_t m_flags2 = 0;
    // 25-28.
    ZVObjectHandle m_parent_stack;
    // The stack whose window this one's belongs to (the default stack's, else the top stack's), chosen once
    // the window is open.
    ZVObjectHandle m_owner_stack;
    int32_t m_vertical_scroll = 0;
    void *m_effect_snapshot = nullptr;
    ZVWindowShape *m_window_shape = nullptr;
    // 29.
    int16_t m_menu_scroll = 0;
    uint16_t m_menu_height = 0;
    uint8_t m_scroll_direction = 0;
    uint16_t m_menu_item_position = 0;
    // 30-31.
    bool m_defer_screen_updates = false;
    uint8_t m_window_opacity = 100;
    ZVStackView m_view{};
    // 32.
    uint8_t m_option_flags = 0;
    uint8_t m_menu_owner_mark = 0;
    uint8_t m_field_chose_cursor = 0;
    // 33-34.
    ZVStackAttachment *m_attachments = nullptr;
    uint8_t m_show_invisibles = 0;

    ZVStackIdCache *m_id_cache = nullptr;
    bool m_window_enabled = true;
};

// The types of the stack property table's rows.
extern const ZVExecEnumTypeInfo kZVInterfaceStackStyleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceCharsetTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceCompositorTypeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceStackFullscreenModeTypeInfo;
extern const ZVExecCustomTypeInfo kZVInterfaceDecorationTypeInfo;
extern const ZVExecCustomTypeInfo kZVInterfaceStackPasswordTypeInfo;

// The stack of an object as its class: null unless the object is of the stack class. Type 41 alone does
// not say so (stand-in objects of other classes carry it too): the class is known by its property table,
// which every stack class has or extends.
ZVStack *ZVStackFromObject(ZVObject *p_object);

// A new stack or a copy (password stacks, through the stack security factories); null without memory.
ZVStack *ZVStackCreate();
ZVStack *ZVStackClone(const ZVStack &p_source);

// ---- The stack's operations on a plain object pointer, for the other classes and the commands.

void ZVStackEnableWindow(ZVObject *p_stack, bool p_enabled);
// The stack's effective window mode (0 without an open window).
uint32_t ZVStackGetMode(ZVObject *p_stack);
void *ZVStackGetParentWindow(ZVObject *p_stack);
// The stack's window, and the window of its owner stack while that one shows; null when none.
void *ZVStackGetWindow(ZVObject *p_stack);
// Re-creates the stack's window, keeping it open and visible.
void ZVStackReopen(ZVObject *p_stack);
// The stack's current card, or null.
ZVObject *ZVStackGetCurrentCard(ZVObject *p_stack);
bool ZVStackIsEditingGroup(ZVObject *p_stack);
bool ZVStackIsUnlocked(ZVObject *p_stack);
void ZVStackSecureScript(ZVObject *p_stack, ZVObject *p_object);
void ZVStackUnsecureScript(ZVObject *p_stack, ZVObject *p_object);
// Unlinks a control from the stack's control list (grouping).
void ZVStackRemoveControl(ZVObject *p_stack, ZVObject *p_control);
// Opens or re-opens the stack's window in the mode (16: its current mode).
void ZVStackOpenInMode(ZVObject *p_stack, uint32_t p_mode);
// The stack makes the card its current one (close-card and open-card messages, redraw).
void ZVStackSetCard(ZVObject *p_stack, ZVObject *p_card, uint32_t p_flags);
void ZVStackConfigureView(ZVObject *p_stack, bool p_user);
void ZVStackEnterCard(ZVObject *p_stack);
void ZVStackSetScaleFactor(ZVObject *p_stack, float p_scale);
// The tool in effect for a stack.
uint32_t ZVStackGetCurrentTool(ZVObject *p_stack);
void ZVStackResetCursor(ZVObject *p_stack, bool p_flag);
void ZVStackUpdateMenuBar(ZVObject *p_stack);
// A group's rectangle changed, or it is going (p_going): when it is the bar of its stack's window, the bar
// follows it.
void ZVStackMenuBarGroupChanged(ZVObject *p_group, bool p_going);
void ZVStackApplyPendingUpdates(ZVObject *p_stack);
void ZVStackDirtyAll(ZVObject *p_stack);
void ZVStackDirtyRect(ZVObject *p_stack, const ZVRectangle &p_rect);
void ZVStackReopenInMode(ZVObject *p_stack);
// True once for a window reshape that is waiting, which the stack then forgets.
bool ZVStackTakePendingReshape(ZVObject *p_stack);
void ZVStackUpdateRectFromWindow(ZVObject *p_stack);
// The stack's file name, or null when it has none.
ZVStringRef ZVStackGetFileName(ZVObject *p_stack);
// Whether the stack numbers card and background controls separately.
bool ZVStackGetHCAddressing(ZVObject *p_stack);
// Whether the stack shows invisible objects.
bool ZVStackGetShowInvisibles(ZVObject *p_stack);
// Whether the stack is a main stack (its owner is the dispatcher).
bool ZVStackIsMainStack(ZVObject *p_stack);
// The stack's next object id.
uint32_t ZVStackNewObjectId(ZVObject *p_stack);
// The address of the stack's id cache pointer (null for an object that is no stack).
ZVStackIdCache **ZVStackGetIdCacheSlot(ZVObject *p_stack);
