// The widget control (type 59): a control whose look and behaviour come from a widget module of the module
// language. It keeps the module's name (its kind) and, once bound, the root of its widget tree, which draws
// the control and answers its events through the widget layer (engine/objects/widget_services.h).
//
// A control whose module cannot be found or fails stays unbound: it keeps its state untouched, draws a
// placeholder, answers no events and saves the state back as it was read, so that a stack holding widgets
// survives being opened where a widget is missing.
//
// Stack-file record (formats 8000 and later only; an older format leaves the widget out): tag 28; the
// object part; the kind as a new-form name; the state as one typed value (tag 0 for none); the custom
// property sets.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"

// The oldest format that holds a widget.
constexpr uint32_t kZVWidgetMinimumFileVersion = 8000;
// The property id of "kind".
constexpr uint32_t kZVPropertyIdKind = 734;

extern const ZVPropertyTable kZVWidgetPropertyTable;

class ZVWidget : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeWidget, "widget", &kZVWidgetPropertyTable, &ZVObjectVisitor::OnWidget)

  public:
    ZVWidget();
    // The control part only: the copy is bound anew by Clone.
    ZVWidget(const ZVWidget &p_source);
    ~ZVWidget() override;

    uint32_t GetMinimumFileVersion() const override;
    // Bound: the widget tree paints itself; unbound: a stippled placeholder in the background colour.
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    // An unbound widget takes no part in hit tests; a bound one is hit where a widget of its tree is.
    ZVControl *HitTest(int32_t p_x, int32_t p_y) override;
    bool IntersectsRect(const ZVRectangle &p_rect) override;

    // Events go to the widget event manager in the browse tool, to the control's own handling otherwise.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    void MouseRelease(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    void OnOpen() override;
    void OnClose() override;
    void ToolChanged(uint32_t p_tool) override;
    void LayerChanged() override;
    void VisibilityChanged(bool p_visible) override;
    void GeometryChanged() override;
    void Recompute() override;
    bool Delete() override;
    void Undo(ZVUndoRecord *p_record) override;

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    // Binds the widget to its module with a state (or none). Without a module runtime this always fails,
    // and the widget keeps the state as its saved state.
    void Bind(ZVStringRef p_kind, ZVValueRef p_state);
    // Deletes the widget keeping its state for undo.
    bool DeleteKeepingState(bool p_undoable);

    bool IsBound() const { return m_widget != nullptr; }
    // The root widget value (null when unbound).
    ZVValueRef GetWidgetValue() const { return m_widget; }
    // The state to save or clone: the widget's own when bound, else the state kept (both may be null).
    ZVValueRef CopyState() const;
    // The kind as the file spelt it (empty before a bind); the name of the kind.
    ZVStringRef GetKindText() const { return m_kind_text; }
    ZVNameRef GetKind() const { return m_kind; }
    ZVValueRef GetSavedState() const { return m_saved_state; }

  private:
    void ForgetStateBytes();
    // Whether events go to the widget tree: bound, and the browse or help tool is active.
    bool IsLive();
    void ReleaseWidget();

    ZVValueRef m_widget = nullptr;
    ZVNameRef m_kind = nullptr;
    ZVStringRef m_kind_text = nullptr;
    ZVValueRef m_saved_state = nullptr;
    // The state as it stood in the file, and the stack key it was read under: written back in place of a
    // new encoding of the state while the key is the same, so the record keeps every byte.
    ZVDataRef m_state_bytes = nullptr;
    ZVDataRef m_state_key = nullptr;
};

// The widget behind an object pointer; null for anything else.
ZVWidget *ZVWidgetCast(ZVObject *p_object);

// ---- For the other classes and the commands.

// Widgets delete themselves keeping their state, so that undo can bring them back.
bool ZVWidgetDeleteKeepingState(ZVObject *p_widget, bool p_undoable);
