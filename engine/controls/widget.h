// The widget control (type 59): a control whose look and behaviour come from a widget module of the module
// language. It keeps the module's name (its kind) and the widget's saved state.
//
// This build has no module runtime, so no widget can be bound: a widget is always the control that a
// missing module leaves, which keeps its state untouched, answers no events and saves the state back as it
// was read, so that a stack holding widgets survives a load and a save here.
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

class ZVWidget : public ZVObjectKind<ZVWidget, ZVControl, kZVChunkTypeWidget, "widget",
                                     &kZVWidgetPropertyTable, &ZVObjectVisitor::OnWidget>
{
  public:
    ZVWidget();
    // The control part only: the copy is bound anew by Clone.
    ZVWidget(const ZVWidget &p_source);
    ~ZVWidget() override;

    uint32_t GetMinimumFileVersion() const override;
    // Unbound: the placeholder would be drawn, which needs the graphics library.
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    // An unbound widget takes no part in hit tests.
    ZVControl *HitTest(int32_t p_x, int32_t p_y) override;
    bool IntersectsRect(const ZVRectangle &p_rect) override;

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    // Binds the widget to its module with a state (or none). Without a module runtime this always fails,
    // and the widget keeps the state as its saved state.
    void Bind(ZVStringRef p_kind, ZVValueRef p_state);
    // Deletes the widget keeping its state for undo.
    bool DeleteKeepingState(bool p_undoable);

    bool IsBound() const { return false; }
    // The kind as the file spelt it (empty before a bind); the name of the kind.
    ZVStringRef GetKindText() const { return m_kind_text; }
    ZVNameRef GetKind() const { return m_kind; }
    ZVValueRef GetSavedState() const { return m_saved_state; }

  private:
    void ForgetStateBytes();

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
