/*
 * Connects the engine core to the stack, card, control and media classes by handing it tables of
 * functions, so that lower code can call upward through a table. The tables in the anonymous
 * namespace are constants, with small adapters where a service's signature differs from the
 * function that does the work. ZVObjectClassesInstallSeams then puts them in place. The stack and
 * chunk tables are built inside that function instead, because some of their entries are copied
 * from tables the core already holds at run time.
 */
#include <algorithm>

#include "engine/stacks/object_class_seams.h"
#include "engine/stacks/menubar.h"

#include "engine/stacks/card_drawing.h"

#include "engine/controls/graphic.h"
#include "engine/controls/control_lookup.h"
#include "engine/media/audio_clip_lookup.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/cipher_services.h"
#include "engine/objects/control_services.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/focus_services.h"
#include "engine/objects/font_table_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_id_cache.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/popup_services.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_services.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/template_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_tile_cache.h"
#include "engine/stacks/stack_visual_effects.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/script/chunk.h"
#include "engine/stacks/hypercard_importer.h"
#include "engine/stacks/stack_security.h"
#include "engine/stacks/tooltip_stack.h"
#include "engine/text/field_chunks.h"
#include "engine/text/line_layout.h"
#include "engine/text/text_range_formats.h"
#include "engine/controls/button.h"
#include "engine/controls/control.h"
#include "engine/controls/group.h"
#include "engine/media/image.h"
#include "engine/stacks/object_pickle.h"
#include "engine/media/player.h"
#include "engine/controls/widget.h"

namespace
{

constexpr ZVTemplateServices kTemplates = {ZVEngineCreateTemplates, ZVEngineDeleteTemplates};

// The dispatcher keeps the open popup; before it is made and after it is gone there is none.
void SetActivePopup(ZVObject *p_menu_stack)
{
    // A popup set while there is no dispatcher is dropped, not remembered: a dispatcher made later
    // does not learn of it.
    if (g_dispatcher != nullptr)
        g_dispatcher->SetActivePopup(ZVStackFromObject(p_menu_stack));
}

void ClearActivePopup()
{
    if (g_dispatcher != nullptr)
        g_dispatcher->ClearActivePopup();
}

constexpr ZVPopupServices kPopups = {SetActivePopup, ClearActivePopup, ZVDispatcherGetPopup};

constexpr ZVFocusServices kFocus = {ZVGetActiveFocusedObject};

// Decrypts the buffer in place. The key is fetched on each call, so the bytes are read with
// whichever stack key is current at that moment, and the caller supplies only the buffer and its
// length.
void DecipherWithStackKey(byte_t *x_bytes, uint32_t p_count)
{
    ZVStackCipherDecrypt(x_bytes, ZVStackSecurityGetKey(), p_count);
}

// The first entry is the address of a flag, not a function, so a reader going through the table
// sees the flag's present value and not a copy taken at install time.
constexpr ZVCipherServices kCipher = {
    &g_zv_stack_security_key_set, ZVStackSecurityIsEncrypted, ZVStackSecuritySetEncrypted,
    ZVStackSecurityWrite,  DecipherWithStackKey,       ZVStackSecurityCreateInputStream,
    ZVStackSecurityCreateOutputStream,
};

// Spreads the table's entry over separate outputs, so that the core can ask for a font without
// knowing the ZVLogicalFontEntry type. The four outputs are overwritten on each call.
void LookupLogicalFont(uint32_t p_index, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style, bool &r_unicode)
{
    ZVLogicalFontEntry t_entry;
    ZVLogicalFontTableLookup(p_index, t_entry);
    r_name = t_entry.name;
    r_size = t_entry.size;
    r_style = t_entry.style;
    r_unicode = t_entry.unicode;
}

constexpr ZVFontTableServices kFontTable = {LookupLogicalFont, ZVLogicalFontTableAdd};

// The stacks, cards, dispatcher and controls that exist answer the objects below them directly.
constexpr ZVStackObjectServices kStackObjectServices = {
    ZVStackGetCurrentCard,
    ZVStackFindCardById,
    ZVStackFindControlById,
    ZVStackFindStackByName,
    ZVStackNewObjectId,
    ZVStackGetIdCacheSlot,
    ZVStackGetFileName,
    ZVStackIsMainStack,
    ZVStackGetHCAddressing,
    ZVStackGetShowInvisibles,
    ZVStackIsEditingGroup,
    ZVStackIsUnlocked,
    ZVStackGetCurrentTool,
    ZVStackGetMode,
    ZVStackSecureScript,
    ZVStackUnsecureScript,
    ZVStackSetCard,
    ZVStackRemoveControl,
    ZVStackResetCursor,
    ZVStackUpdateMenuBar,
    ZVStackGetWindow,
    ZVStackGetParentWindow,
    ZVStackEnableWindow,
    ZVStackOpenInMode,
    ZVStackReopen,
    ZVStackReopenInMode,
    ZVStackDirtyRect,
    ZVStackDirtyAll,
    ZVStackApplyPendingUpdates,
    ZVStackTakePendingReshape,
    ZVStackUpdateRectFromWindow,
    ZVCardCountObjects,
    ZVCardRelayer,
    ZVCardReplaceControlId,
    ZVCardRemoveObjectRef,
    ZVDispatcherGetHomeStack,
    ZVDispatcherIsTransientStack,
    ZVDispatcherGetDefaultColor,
    ZVDispatcherGetDefaultTextStyle,
    ZVObjectPickleCreate,
    ZVObjectPickleWrite,
    ZVObjectPickleFinish,
};

// As in the table above, entries are matched to the struct's fields by position alone. Two
// functions of the same signature that changed places would still compile and then be called for
// each other, so a new service has to go in at the same place in both lists.
constexpr ZVControlServices kControlServices = {
    ZVObjectSetRectAndRedraw,
    ZVObjectNotifyOwningGroup,
    ZVControlCopy,
    ZVControlHasBitmapEffects,
    ZVButtonActivate,
    ZVGraphicColorWillChange,
    ZVWidgetDeleteKeepingState,
    ZVFieldUnselect,
    ZVImageGetEncodedData,
    ZVGroupRemoveControl,
    ZVGroupTakeSpare,
    ZVGroupCloneTemplate,
    ZVGroupReparent,
    ZVPlayerSyncNativeVisibility,
};

} // namespace

// The constant tables need no preparation. The two tables built here differ in their source: the
// stack table copies from whatever is in place when it is built, while the chunk table copies from
// the defaults and ignores anything installed before.
void ZVObjectClassesInstallSeams()
{
    g_zv_template_services.Install(kTemplates);
    ZVHyperCardInstallImporter();
    g_zv_popup_services.Install(kPopups);
    g_zv_focus_services.Install(kFocus);
    g_zv_cipher_services.Install(kCipher);
    g_zv_font_table_services.Install(kFontTable);
    g_zv_stack_object_services.Install(kStackObjectServices);
    g_zv_control_services.Install(kControlServices);
    ZVMenubarInstallSeams();
    // Tab traversal and visual effects are built; the other stack services keep the table in place (their defaults, or what a
    // test put there).
    const ZVStackServices &t_stack_defaults = g_zv_stack_services.Get();
    // Being static, the table is built on the first call only; a later call installs it again with
    // the entries copied the first time. The lambdas capture nothing, which lets them serve as
    // plain function pointers, and t_stack_defaults is read only while the table is being built.
    static const ZVStackServices s_stacks = {
        [](ZVObject *p_stack, bool p_previous) {
            // A menu window that scrolls its content shows the newly focused item.
            ZVObjectHandle t_stack = p_stack->GetHandle();
            // The handle is taken before the focus moves and checked afterwards, because p_stack
            // may be gone by then; without the check the next line could use a deleted object.
            // When the move reports false, nothing is scrolled.
            if (ZVStackMoveFocusOnCurrentCard(p_stack, p_previous) && t_stack.IsValid())
                if (ZVStack *t_menu = ZVStackFromObject(p_stack))
                    t_menu->ScrollToFocusedObject();
        },
        t_stack_defaults.kill_focus,
        t_stack_defaults.card_key_unfocus,
        t_stack_defaults.change_card_id,
        [](ZVObject *p_stack, const ZVRectangle &p_rect) {
            // The card is scrolled by the rows its menu bar takes above the content.
            ZVRectangle t_rect = p_rect;
            // Scrolling moves the rectangle up: y 40 with a scroll of 25 gives 15. The subtraction
            // is done in 32 bits and clamped, since the result has to fit 16: y -32760 with a
            // scroll of 100 gives -32860, which is held at -32768 where a plain cast would wrap to
            // 32676. An object that yields no stack gets its rectangle back unchanged.
            if (ZVStack *t_stack = ZVStackFromObject(p_stack))
                t_rect.y = int16_t(std::clamp(int32_t(t_rect.y) - t_stack->GetVerticalScroll(), -32768, 32767));
            return t_rect;
        },
        t_stack_defaults.closes_on_forward,
        [](ZVObject *p_stack) { ZVStackPlayVisualEffects(p_stack); },
    };
    g_zv_stack_services.Install(s_stacks);
    ZVStackTileCacheInstallSeam();
    ZVTextFormatsInstallSeam();
    ZVTextLayoutInstallSeams();
    ZVCardDrawingInstallSeams();
    ZVTooltipStackInstallSeams();
    ZVImagePaintInstallSeams();
    // The card an object was reached through is not built yet and keeps the script layer's default; the
    // text-valued chunk functions (clickLine, selectedChunk, ...) are put in by the exec layer.
    const ZVChunkServices &t_chunk_defaults = g_zv_chunk_services.GetDefaults();
    // The first two entries are the defaults whatever was installed earlier, so a layer that
    // supplies its own versions of them has to do so after this call.
    static const ZVChunkServices s_chunk = {
        t_chunk_defaults.get_card_id_of_object,
        t_chunk_defaults.eval_chunk_function,
        ZVInterfaceEvalClipByChunk,
        ZVInterfaceEvalGroupByChunk,
        ZVInterfaceEvalControlByChunk,
        ZVInterfaceGetObjectText,
        ZVInterfacePutIntoObject,
    };
    g_zv_chunk_services.Install(s_chunk);
}
