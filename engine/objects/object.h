// The base class of every script object: identity (id, name, owner), appearance attributes, script, weak
// handle, deferred deletion and the virtual operations the rest of the engine calls.
//
// Objects are told apart by their type number (GetType, a ZVChunkType), never by run-time type
// information. An object is owned by its owner's intrusive list and destroyed either when its deletion
// pool is drained or by an owner that deletes its whole list. Code that keeps an object across a call that
// may run scripts or wait keeps a ZVObjectHandle (GetHandle), never the pointer.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "engine/objects/exec_status.h"
#include "engine/objects/geometry.h"
#include "engine/objects/list_node.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_visitor.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "platform/io_status.h"

struct ZVDeletedObjectPool;
struct ZVPropertyTable;
class ZVExecContext;
class ZVScriptHandlerList;
class ZVScriptHandler;
class ZVParentScriptUse;
class ZVCustomPropertySet;
class ZVParameter;
class ZVFont;
class ZVNativeLayer;
class ZVImagePattern;
class ZVObjectInputStream;
class ZVObjectOutputStream;
struct ZVUndoRecord;

// Flags word bits of the base class; the other bits belong to subclasses.
constexpr uint32_t kZVObjectFlagFontIndex = 0x8; // stack files only: font stored as a font-table index
constexpr uint32_t kZVObjectFlagScript = 0x10;   // stack files only: a script is stored
constexpr uint32_t kZVObjectFlagShowBorder = 0x20;
constexpr uint32_t kZVObjectFlagOpaque = 0x40;
constexpr uint32_t kZVObjectFlagShadow = 0x80;
constexpr uint32_t kZVObjectFlagThreeD = 0x100;
constexpr uint32_t kZVObjectFlagVisible = 0x800;
constexpr uint32_t kZVObjectFlagDisabled = 0x1000;
constexpr uint32_t kZVObjectFlagTraversalOn = 0x2000;
constexpr uint32_t kZVObjectFlagLockLocation = 0x8000000;
// showBorder, opaque, threeD and visible.
constexpr uint32_t kZVObjectDefaultFlags = 2400;

// State word bits used by the base class.
constexpr uint32_t kZVObjectStateNoMessages = 0x1;
constexpr uint32_t kZVObjectStateSelected = 0x8;
constexpr uint32_t kZVObjectStateKeyFocused = 0x10;
constexpr uint32_t kZVObjectStateGrabPress = 0x20;
constexpr uint32_t kZVObjectStateMouseInside = 0x40000000; // controls
constexpr uint32_t kZVObjectStateGrab = 0x80000000;

// Extra flags.
constexpr uint8_t kZVObjectExtraFlagCantSelect = 0x1;
constexpr uint8_t kZVObjectExtraFlagNoFocusBorder = 0x4;

// Font flags.
constexpr uint8_t kZVObjectFontFlagHasFont = 0x1;
constexpr uint8_t kZVObjectFontFlagHasStyle = 0x2;
constexpr uint8_t kZVObjectFontFlagHasSize = 0x4;
constexpr uint8_t kZVObjectFontFlagHasAttributes = 0x7;
constexpr uint8_t kZVObjectFontFlagUnicodeText = 0x40;
constexpr uint8_t kZVObjectFontFlagUnicodeFont = 0x80;

// Listener flags.
constexpr uint8_t kZVObjectListenerFlagRegistered = 0x1;
constexpr uint8_t kZVObjectListenerFlagPropertyChanged = 0x2;
constexpr uint8_t kZVObjectListenerFlagInIdCache = 0x80;

// Object flags.
constexpr uint8_t kZVObjectObjectFlagSecuredScript = 0x1;
constexpr uint8_t kZVObjectObjectFlagParentScript = 0x2;
constexpr uint8_t kZVObjectObjectFlagPoolMoved = 0x4;

// Handler flags: one bit per frequently polled message that the object's own script handles.
constexpr uint8_t kZVHandlerFlagIdle = 0x1;
constexpr uint8_t kZVHandlerFlagMouseWithin = 0x2;
constexpr uint8_t kZVHandlerFlagMouseStillDown = 0x4;
constexpr uint8_t kZVHandlerFlagParseFailed = 0x8;
constexpr uint8_t kZVHandlerFlagOpenControl = 0x10;
constexpr uint8_t kZVHandlerFlagPreOpenControl = 0x20;
constexpr uint8_t kZVHandlerFlagResizeControl = 0x40;
constexpr uint8_t kZVHandlerFlagCloseControl = 0x80;

// Colour indices, and the pattern bits of the colour mask that follow them.
enum ZVObjectColorIndex : uint32_t
{
    kZVObjectColorFore = 0,
    kZVObjectColorBack = 1,
    kZVObjectColorHilite = 2,
    kZVObjectColorBorder = 3,
    kZVObjectColorTop = 4,
    kZVObjectColorBottom = 5,
    kZVObjectColorShadow = 6,
    kZVObjectColorFocus = 7,
};
constexpr uint16_t kZVObjectPatternMaskShift = 8;

// The name and id forms (the ids of their properties).
enum ZVObjectNameForm : uint32_t
{
    kZVObjectNameFormName = 217,
    kZVObjectNameFormShortName = 218,
    kZVObjectNameFormAbbreviatedName = 219,
    kZVObjectNameFormLongName = 220,
    kZVObjectNameFormId = 221,
    kZVObjectNameFormShortId = 222,
    kZVObjectNameFormAbbreviatedId = 223,
    kZVObjectNameFormLongId = 224,
    kZVObjectNameFormLongNameNoFilePaths = 743,
};

// Ink 3 is the plain copy mode.
constexpr uint8_t kZVObjectDefaultInk = 3;
// The lowest stack-file format that can hold a plain object.
constexpr uint32_t kZVObjectMinimumFileVersion = 2400;

// The property id of customPropertySet, whose changes listeners are not told of.
constexpr uint32_t kZVPropertyIdCustomPropertySet = 363;

// Execution error: the object cannot be deleted now.
constexpr uint32_t kZVExecErrorObjectNotDeletable = 347;

// One of the object's own fill patterns: the image id, and the pattern acquired from it while open.
struct ZVObjectPattern
{
    uint32_t image_id;
    ZVImagePattern *pattern;
};

// The object's own font attributes, present when a font-flag bit 0-2 is set.
struct ZVObjectFontAttributes
{
    ZVNameRef text_font;
    uint16_t text_style;
    uint16_t text_size;
};

// The area an object covers, for hit tests and intersection.
enum ZVObjectShapeKind : uint32_t
{
    kZVObjectShapeKindNone = 0,
    kZVObjectShapeKindUnbounded = 1, // stacks and cards: only an origin
    kZVObjectShapeKindMask = 2,      // masked images and button icons
    kZVObjectShapeKindRectangle = 3,
};

struct ZVObjectShape
{
    ZVObjectShapeKind kind;
    ZVRectangle rectangle;
    ZVPoint origin;
};

// Asks for an object about to be read from a record, which gives it its name: until then it holds none (a
// null name, which its destruction allows), so that the empty name is not retained only to be released.
struct ZVObjectNamedByRecord
{
};

class ZVObject : public ZVListNode
{
  public:
    ZVObject();
    explicit ZVObject(ZVObjectNamedByRecord);
    ZVObject(const ZVObject &p_source);
    ZVObject &operator=(const ZVObject &) = delete;
    ~ZVObject() override;

    // ---- Identity and properties.

    virtual ZVChunkType GetType() const;
    virtual const char *GetTypeString() const;
    // The class's property table; the object table until property dispatch lands (null now).
    virtual const ZVPropertyTable *GetPropertyTable() const;
    // A second table searched after the class table; empty in every class.
    virtual const ZVPropertyTable *GetExtraPropertyTable() const;

    // ---- Visiting.

    // The object and its children in the style's order; false when the visitor stopped the walk.
    virtual bool Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor);
    // Calls the visitor operation of the object's own class.
    virtual bool VisitSelf(ZVObjectVisitor *p_visitor);
    virtual bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor);

    // ---- Opening.

    virtual void Open();
    virtual void Close();

    // ---- Focus and keys.

    virtual void KeyFocus();
    virtual bool FocusNext();
    virtual bool FocusPrevious();
    virtual void KeyUnfocus();
    // p_key: a key code in the X keysym space or one of the engine's own codes; p_text: its characters.
    virtual bool KeyDown(ZVStringRef p_text, uint32_t p_key);
    virtual bool KeyUp(ZVStringRef p_text, uint32_t p_key);

    // ---- Mouse.

    virtual bool MouseMove(int32_t p_x, int32_t p_y);
    virtual void MouseLeave();
    virtual void MouseRelease(uint32_t p_button);
    virtual void DragStart();
    virtual bool MouseDown(uint32_t p_button);
    virtual bool MouseUp(uint32_t p_button);
    virtual bool DoubleDown(uint32_t p_button);
    virtual bool DoubleUp(uint32_t p_button);

    // ---- An open menu: what an object that grabs the mouse for a menu asks of it. Only a menu stack has
    // items; any other object picks nothing and has no accelerators.

    // The item picked by a release, its text and number; not handled when nothing took the release.
    virtual ZVExecStatus MenuMouseRelease(uint32_t p_button, ZVStringRef &r_text, uint32_t &r_item);
    // The item a key picks (Space, Return, Enter: the highlighted one; else its accelerator); false for none.
    virtual bool MenuKeyDown(ZVStringRef p_text, uint32_t p_key, ZVStringRef &r_label, uint32_t &r_item);
    // The menu item whose accelerator is the key, or null.
    virtual ZVObject *FindAccelerator(uint32_t p_key) const;

    // ---- Pending messages: a message sent with a delay is due.

    virtual void Timer(ZVNameRef p_name, ZVParameter *p_parameters);

    // ---- Fonts.

    // Whether its text is laid out for the printer, so that its fonts and its children's are printer
    // fonts: only a stack can be set so.
    virtual bool FormatsForPrinting() const { return false; }

    // ---- Geometry.

    virtual uint16_t GetFocusBorderWidth() const;
    virtual void SetRect(const ZVRectangle &p_rect);

    // ---- Editing.

    virtual void Select();
    virtual void Deselect();
    virtual bool Delete();
    virtual void Paste();
    virtual void Undo(ZVUndoRecord *p_record);
    virtual void FreeUndo(ZVUndoRecord *p_record);

    // ---- Deletion and stack.

    // Detaches the object when it is deleted (before ScheduleDelete): handles answer null from now on.
    virtual void RemoveReferences();
    // A retained handle to the object's stack (through the owner; the default stack when it has none).
    virtual ZVObjectHandle GetStack();

    // ---- What the engine asks a stack about itself. The stacks answer; any other object answers as an
    // object that is no stack.

    // The card the stack is on; null.
    virtual ZVObject *GetStackCurrentCard() const;
    // The file the stack was read from or saved to; null.
    virtual ZVStringRef GetStackFileName() const;
    // Whether the stack is a main stack. Any other object: one that a stack owns is a substack.
    virtual bool IsMainStack() const;
    // Whether the stack's scripts may be read (a password stack that is not unlocked keeps them); true.
    virtual bool IsUnlocked() const;
    // The tool in force over an object of the stack (null: the stack itself); the engine's tool.
    virtual uint32_t GetCurrentTool(ZVObject *p_object);
    // Shows the stack's cursor again, p_force even when it has not changed; nothing.
    virtual void ResetCursor(bool p_force);

    // ---- Messages.

    // The object's part of the message path; p_pass_from continues to the owner (null: here only). The base
    // runs the object's behaviors and own script, then continues with the owner; classes that override it
    // fall back on the base for their own part.
    virtual ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                                ZVObject *p_pass_from);
    // Whether Handle would do nothing before the object's own part (ZVObjectHandleSelf); a class whose Handle
    // does something first answers false while it would.
    virtual bool HandlesOwnPartFirst() const { return true; }

    // ---- Grab and layout.

    // While a popup menu is open the object that opened it holds the mouse grab: presses, releases, moves
    // and keys go to the menu stack. Refused (false) while another menu is open.
    bool BeginMouseGrab(ZVObject *p_menu_stack);
    virtual void EndMouseGrab(bool p_cancelled, bool p_notify);
    virtual void Recompute();

    // ---- Native-layer notifications and life.

    virtual void ToolChanged(uint32_t p_tool);
    virtual void LayerChanged();
    virtual void VisibilityChanged(bool p_visible);
    virtual void GeometryChanged();
    virtual void ViewportGeometryChanged(const ZVRectangle &p_rect);
    virtual void GeometryRefresh();
    virtual void OnOpen();
    virtual void OnClose();
    virtual void OnAttach();
    virtual void OnDetach();

    // ---- Shapes.

    virtual bool GetShape(ZVObjectShape &r_shape);
    virtual void ReleaseShape(ZVObjectShape &x_shape);

    // ---- Rectangles and children.

    virtual ZVRectangle GetRectangle(bool p_with_focus_border) const;
    virtual void RelayerControl(ZVObject *p_control, ZVObject *p_target);
    virtual void RemoveControl(ZVObject *p_control);
    virtual void AddControl(ZVObject *p_control);
    virtual ZVRectangle GetNativeLayerRect(const ZVRectangle &p_rect) const;
    // The part of the card a native layer's view may show in (the object's own rectangle in the base).
    virtual ZVRectangle GetNativeLayerViewport() const;

    // ---- Behaviors, deletion, images, file format.

    virtual bool ResolveParentScript();
    // Hands the object to the deletion pools unless p_keep.
    virtual void ScheduleDelete(bool p_keep);
    // Whether the object may be deleted now; records execution error 347 when not.
    virtual bool IsDeletable();
    // An image the object refers to changed, or is being destroyed (then the object must forget it).
    virtual void ReleaseImageReference(ZVObject *p_image, bool p_destroying);
    virtual uint32_t GetMinimumFileVersion() const;

    // ---- The object's own parts of its record (the bodies of the defaults are in object_record.cpp).

    // The extended block as the object's class writes and reads it: a class with extended data of its own
    // puts it around the object's block; the default is the plain block.
    virtual ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version);
    virtual ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length);
    // The layer effects block, kept as it was read (null when there is none). Only controls carry one:
    // other objects drop what they are given.
    virtual ZVDataRef GetEffectsBlock() const { return nullptr; }
    virtual void SetEffectsBlock(ZVDataRef) {}
    // The requested layer mode (0-7) of a control; other objects have none.
    virtual uint8_t GetRequestedLayerMode() const { return 0; }
    virtual void SetRequestedLayerMode(uint8_t) {}
    // The font-table index read with a stack's record, applied once the stack's font table is read; other
    // objects take their font from the table at once.
    virtual void SetPendingFontIndex(uint16_t) {}
    // A protected stack keeps the scripts of its objects scrambled in memory; any other object leaves the
    // object's script as it is.
    virtual void SecureScript(ZVObject *) {}

    // ---- Setters of the common properties that classes refine: the object table's rows call these, so
    // that one row serves every class (the bodies are in object_properties.cpp).

    virtual void SetId(ZVExecContext &x_context, uint32_t p_id);
    virtual void SetNameProp(ZVExecContext &x_context, ZVStringRef p_name);
    virtual void SetVisible(ZVExecContext &x_context, bool p_visible);
    virtual void SetBlendLevel(ZVExecContext &x_context, uint32_t p_level);
    // After a row set a pixel, colour, pattern or text attribute (the property's id): nothing more here.
    virtual void AppearanceSet(ZVExecContext &x_context, uint32_t p_property);

    // ---- Field access.

    uint32_t GetId() const { return m_id; }
    ZVObject *GetOwner() const { return m_owner.Get(); }
    const ZVObjectHandle &GetOwnerHandle() const { return m_owner; }
    // The owner links the object into its list and then sets itself as the owner.
    void SetOwner(ZVObject *p_owner) { m_owner.SetCell(p_owner != nullptr ? p_owner->GetHandleCell() : nullptr); }

    ZVNameRef GetName() const { return m_name; }
    // Retains the new name; the old one is released.
    void SetName(ZVNameRef p_name);
    // The same with the caller's reference, which the object takes over. An object read from a record has
    // no name before it (see ZVObjectNamedByRecord): nothing to release, and no call made.
    void SetNameAndRelease(ZVNameRef p_name)
    {
        ZVNameRef t_old = m_name;
        m_name = p_name;
        if (t_old != nullptr)
            ZVValueRelease(t_old);
    }
    bool SetNameFromCString(const char *p_name);
    bool HasName(ZVNameRef p_name) const;

    uint32_t GetFlags() const { return m_flags; }
    bool GetFlag(uint32_t p_mask) const { return (m_flags & p_mask) != 0; }
    // Set or clear the bits; the Change forms answer whether the word changed.
    bool ChangeFlag(uint32_t p_mask, bool p_on) { return ChangeBits(m_flags, p_mask, p_on); }
    void SetFlag(uint32_t p_mask, bool p_on) { ChangeBits(m_flags, p_mask, p_on); }
    uint8_t GetExtraFlags() const { return m_extra_flags; }
    bool GetExtraFlag(uint8_t p_mask) const { return (m_extra_flags & p_mask) != 0; }
    bool ChangeExtraFlag(uint8_t p_mask, bool p_on) { return ChangeBits(m_extra_flags, p_mask, p_on); }
    void SetExtraFlag(uint8_t p_mask, bool p_on) { ChangeBits(m_extra_flags, p_mask, p_on); }
    uint32_t GetStateWord() const { return m_state; }
    bool GetState(uint32_t p_mask) const { return (m_state & p_mask) != 0; }
    bool ChangeState(uint32_t p_mask, bool p_on) { return ChangeBits(m_state, p_mask, p_on); }
    void SetState(uint32_t p_mask, bool p_on) { ChangeBits(m_state, p_mask, p_on); }
    uint8_t GetObjectFlags() const { return m_object_flags; }
    uint8_t GetFontFlags() const { return m_font_flags; }
    uint8_t GetListenerFlags() const { return m_listener_flags; }
    uint8_t GetHandlerFlags() const { return m_handler_flags; }

    ZVRectangle *GetRectPointer() { return &m_rect; }
    const ZVRectangle &GetRect() const { return m_rect; }
    // SetRect, then the native layer learns the new geometry.
    void SetRectangle(const ZVRectangle &p_rect);

    ZVStringRef GetScript() const { return m_script; }
    // Replaces the text without parsing it or touching the handler list (record readers).
    void SetScriptText(ZVStringRef p_script);
    ZVStringRef GetToolTip() const { return m_tooltip; }

    uint8_t GetBorderWidth() const { return m_border_width; }
    int8_t GetShadowOffset() const { return m_shadow_offset; }
    uint8_t GetInk() const { return m_ink; }
    uint8_t GetOpacity() const { return m_opacity; }
    uint16_t GetTextHeight() const { return m_text_height; }
    uint16_t GetAltId() const { return m_alt_id; }
    uint32_t GetTheme() const { return m_theme; }
    uint32_t GetThemeClass() const { return m_theme_class; }
    uint16_t GetColorMask() const { return m_color_mask; }
    uint16_t GetColorCount() const { return m_color_count; }
    uint16_t GetPatternCount() const { return m_pattern_count; }
    const ZVColor *GetColors() const { return m_colors; }
    ZVStringRef const *GetColorNames() const { return m_color_names; }
    const ZVObjectPattern *GetPatterns() const { return m_patterns; }
    const ZVObjectFontAttributes *GetFontAttributes() const { return m_font_attributes; }
    ZVFont *GetFont() const { return m_font; }
    ZVScriptHandlerList *GetHandlerList() const { return m_handlers; }
    ZVCustomPropertySet *GetCustomPropertySets() const { return m_props; }
    ZVParentScriptUse *GetParentScript() const { return m_parent_script; }
    // The object whose script is this object's behavior, or null.
    ZVObject *GetParentScriptObject() const;
    ZVNativeLayer *GetNativeLayer() const { return m_native_layer; }
    // Gives the object a native layer for the platform view, or removes it for null; false when memory ran
    // out (the object then has none).
    bool SetNativeLayer(void *p_view);

    // A retained handle on the object; an empty one once it was detached.
    ZVObjectHandle GetHandle() const { return ZVObjectHandle::Adopt(ZVObjectHandle::Retain(m_handle)); }
    ZVObjectHandle::Cell *GetHandleCell() const { return m_handle; }
    // Gives a detached object that is brought back (undoing a deletion) a new cell; the old one stays dead.
    bool RenewHandle();

    uint32_t GetOpenCount() const { return m_open_count; }
    bool IsOpen() const { return m_open_count != 0; }

    // Handlers of this object now running and messages being handled on it; a busy object is not deletable.
    uint32_t GetBusyCount() const { return m_busy_count; }
    void RaiseBusyCount() { m_busy_count += 1; }
    void LowerBusyCount() { m_busy_count -= 1; }

    ZVDeletedObjectPool *GetDeletedObjectPool() const { return m_pool; }

    void SetMessagesEnabled(bool p_enabled) { SetState(kZVObjectStateNoMessages, !p_enabled); }
    bool GetMessagesEnabled() const { return !GetState(kZVObjectStateNoMessages); }

    // ---- Messages.

    // Sends one message to the object along the message path (front scripts, the object, its owners).
    // Nothing is delivered while messages are locked, during an exit to top, to an object that refuses
    // messages or has no live owner, or (unless sent by a script or forced) to a disabled object while
    // browsing. The receiver's pool is moved one level out for the duration, so that a handler deleting its
    // own receiver leaves it readable here.
    ZVExecStatus Message(ZVNameRef p_name, ZVParameter *p_parameters = nullptr, bool p_change_default = true,
                         bool p_sent = false, bool p_force = false);
    // The forms with values or numbers build a parameter chain of them (values retained by the chain) and
    // send Message(name, chain). A chain that cannot be made (memory) is an error.
    ZVExecStatus MessageWithValue(ZVNameRef p_name, ZVValueRef p_value);
    ZVExecStatus MessageWithTwoValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second);
    ZVExecStatus MessageWithThreeValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second,
                                        ZVValueRef p_third);
    ZVExecStatus MessageWithFourValues(ZVNameRef p_name, ZVValueRef p_first, ZVValueRef p_second,
                                       ZVValueRef p_third, ZVValueRef p_fourth);
    ZVExecStatus MessageWithValues(ZVNameRef p_name, const ZVValueRef *p_values, uint32_t p_count);
    ZVExecStatus MessageWithNumber(ZVNameRef p_name, double p_number);
    ZVExecStatus MessageWithTwoNumbers(ZVNameRef p_name, double p_first, double p_second);
    ZVExecStatus MessageWithThreeNumbers(ZVNameRef p_name, double p_first, double p_second, double p_third);
    ZVExecStatus MessageWithFourNumbers(ZVNameRef p_name, double p_first, double p_second, double p_third,
                                        double p_fourth);
    ZVExecStatus MessageWithNumbers(ZVNameRef p_name, const double *p_numbers, uint32_t p_count);
    // Puts a message of the handler kind on the path from this object without the delivery checks of
    // Message (the module language's dispatch).
    ZVExecStatus Dispatch(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters);
    // Message(name) to this object when it or a behavior up its chain has the handler flag; else normal.
    ZVExecStatus ConditionalMessage(uint8_t p_flag, ZVNameRef p_name);

    // Defined by the message path: the report of an execution error at the end of a message ("errorDialog"
    // posted to the error object), and one-line runs.
    void SendErrorDialog();
    // Runs a text as a statement of the object's script; false on failure, the errors left to the caller.
    bool ExecuteMessageScript(ZVStringRef p_text, ZVParameter *p_parameters);

    // ---- Scripts.

    // True when the object has usable handlers or an empty script.
    bool ParseScript(bool p_report_errors, bool p_force);
    // The object or a behavior up its chain has a public message handler, or a before or after handler, of
    // the name; a script that does not parse has none.
    bool HasMessageHandler(ZVNameRef p_name);
    // The handler of the kind (a ZVScriptHandlerKind) and name in the object's own script, private ones
    // included; the script is parsed first when there is no handler list. Null when there is none or the
    // script does not parse.
    ZVScriptHandler *FindHandler(uint32_t p_kind, ZVNameRef p_name);
    // Whether the object's own script has a private message handler of the name.
    bool HasPrivateHandler(ZVNameRef p_name);
    // Sends "editScript" with the object's long id, and the position when one is given.
    void EditScript(ZVStringRef p_position);
    // Sends "help", goes back to the tool used before the help tool, and lets the stack reset its cursor.
    void SendHelp();
    // Marks an object with property listeners as changed (any property but customPropertySet).
    void SignalPropertyChanged(uint32_t p_property);

    // ---- Properties.

    // Sets a table property from a string in a private execution context, with execution errors kept out of
    // the engine's list; true unless the status afterwards is error, not handled or not found.
    bool SetStringPropQuiet(uint32_t p_property, ZVStringRef p_value);

    // ---- Names and ids.

    // The name or id text in the given form; false for any other form.
    bool GetNames(uint32_t p_form, ZVStringRef &r_text);
    bool Names(uint32_t p_form, ZVObject *p_part, ZVStringRef &r_text);

    // ---- Tests.

    bool IsSelectable(bool p_effective) const;
    bool IsVisible(bool p_effective) const;
    bool GetShowInvisibles() const;
    // This object, or (this being a group) an object inside it at any depth.
    bool Contains(ZVObject *p_object) const;

  protected:
    // The pool functions keep the object's pool pointer and its moved flag.
    friend void ZVDeletedObjectsOnObjectCreated(ZVObject *p_object);
    friend void ZVDeletedObjectsOnObjectDeleted(ZVObject *p_object);
    friend void ZVDeletedObjectsOnObjectDestroyed(ZVObject *p_object);
    friend ZVDeletedObjectPool *ZVDeletedObjectsMoveToOuterPool(ZVObject *p_object);
    friend void ZVDeletedObjectsRestorePool(ZVObject *p_object, ZVDeletedObjectPool *p_saved);

    template <typename T> static bool ChangeBits(T &x_word, T p_mask, bool p_on)
    {
        T t_old = x_word;
        x_word = p_on ? T(x_word | p_mask) : T(x_word & ~p_mask);
        return x_word != t_old;
    }

    // The type text of the name forms: the type name, or with hcAddressing "card" or "bkgnd" before it.
    bool CopyTypeText(ZVStringRef &r_text) const;
    // Custom property sets: copied with the object, freed with it.
    bool CopyCustomPropertySets(const ZVObject &p_source);
    void FreeCustomPropertySets();
    // Frees the handler list (and the script-local variables in it).
    void DestroyHandlerList();
    // After a failed parse: the object's line joins the parse errors, whose text goes out as
    // "scriptParsingError"; the list is emptied.
    void ReportParseErrors();
    // The one-line script of a due message nobody handled: the name, or the name and its first parameter.
    bool CopyMessageLine(ZVNameRef p_name, ZVParameter *p_parameters, ZVStringRef &r_line);

    uint32_t m_id = 0;
    ZVObjectHandle m_owner;
    ZVNameRef m_name = nullptr;
    uint32_t m_flags = kZVObjectDefaultFlags;
    ZVRectangle m_rect{};
    ZVColor *m_colors = nullptr;
    ZVStringRef *m_color_names = nullptr;
    ZVStringRef m_script = nullptr;
    ZVObjectPattern *m_patterns = nullptr;
    ZVScriptHandlerList *m_handlers = nullptr;
    ZVCustomPropertySet *m_props = nullptr;
    uint32_t m_state = 0;
    uint32_t m_busy_count = 0;
    uint16_t m_text_height = 0;
    uint16_t m_color_mask = 0;
    uint16_t m_color_count = 0;
    uint16_t m_pattern_count = 0;
    uint16_t m_alt_id = 0;
    uint8_t m_handler_flags = 0;
    uint8_t m_border_width = 2;
    int8_t m_shadow_offset = 4;
    uint8_t m_ink = kZVObjectDefaultInk;
    uint8_t m_extra_flags = 0;
    uint8_t m_opacity = 100;
    uint8_t m_font_flags = 0;
    uint8_t m_listener_flags = 0;
    uint8_t m_object_flags = 0;
    uint32_t m_theme = 0;
    uint32_t m_theme_class = 0;
    ZVStringRef m_tooltip = nullptr;
    ZVParentScriptUse *m_parent_script = nullptr;
    ZVObjectHandle::Cell *m_handle = nullptr;
    uint32_t m_open_count = 0;
    ZVFont *m_font = nullptr;
    ZVObjectFontAttributes *m_font_attributes = nullptr;
    ZVDeletedObjectPool *m_pool = nullptr;
    ZVNativeLayer *m_native_layer = nullptr;
};
