// Helpers shared by the stack's sources (stack.cpp, stack_window.cpp, stack_properties.cpp,
// stack_substacks.cpp); not for other parts.
#pragma once

#include <cstdint>

#include "engine/stacks/stack.h"

class ZVScriptHandlerList;

// The property ids of the stack's table (the property keywords' ids).
enum ZVStackProp : uint32_t
{
    kZVStackPropEditBackground = 25,
    kZVStackPropStackFiles = 27,
    kZVStackPropLockScreen = 35,
    kZVStackPropIgnoreMouseEvents = 48,
    kZVStackPropMinStackFileVersion = 144,
    kZVStackPropEditMenus = 148,
    kZVStackPropShowInvisibles = 159,
    kZVStackPropLinkColor = 174,
    kZVStackPropLinkHiliteColor = 175,
    kZVStackPropLinkVisitedColor = 176,
    kZVStackPropUnderlineLinks = 177,
    kZVStackPropNumber = 226,
    kZVStackPropShowBorder = 227,
    kZVStackPropLockLocation = 260,
    kZVStackPropDisabled = 261,
    kZVStackPropEnabled = 262,
    kZVStackPropShadow = 266,
    kZVStackPropThreeD = 268,
    kZVStackPropBorderWidth = 275,
    kZVStackPropFullscreen = 306,
    kZVStackPropFullscreenMode = 307,
    kZVStackPropScaleFactor = 308,
    kZVStackPropScriptOnly = 309,
    kZVStackPropFileName = 310,
    kZVStackPropSaveCompressed = 311,
    kZVStackPropCantAbort = 313,
    kZVStackPropUnnamed314 = 314,
    kZVStackPropCantDelete = 315,
    kZVStackPropCantModify = 317,
    kZVStackPropCloseBox = 320,
    kZVStackPropDraggable = 321,
    kZVStackPropResizable = 322,
    kZVStackPropZoomBox = 323,
    kZVStackPropMinWidth = 324,
    kZVStackPropMinHeight = 325,
    kZVStackPropMaxWidth = 326,
    kZVStackPropMaxHeight = 327,
    kZVStackPropIconic = 328,
    kZVStackPropStartUpIconic = 329,
    kZVStackPropRecentCards = 330,
    kZVStackPropRecentNames = 331,
    kZVStackPropMainStack = 332,
    kZVStackPropSubstacks = 333,
    kZVStackPropBackgroundIds = 334,
    kZVStackPropBackgroundNames = 335,
    kZVStackPropCardIds = 336,
    kZVStackPropCardNames = 337,
    kZVStackPropExternals = 338,
    kZVStackPropExternalPackages = 339,
    kZVStackPropExternalCommands = 340,
    kZVStackPropExternalFunctions = 341,
    kZVStackPropDestroyStack = 342,
    kZVStackPropDestroyWindow = 343,
    kZVStackPropAlwaysBuffer = 344,
    kZVStackPropPassword = 345,
    kZVStackPropPasskey = 346,
    kZVStackPropMode = 347,
    kZVStackPropWindowManagerPlace = 348,
    kZVStackPropPixmapId = 349,
    kZVStackPropWindowId = 350,
    kZVStackPropHCAddressing = 351,
    kZVStackPropHCStack = 352,
    kZVStackPropDynamicPaths = 353,
    kZVStackPropDecorations = 354,
    kZVStackPropSize = 355,
    kZVStackPropFreeSize = 356,
    kZVStackPropOwner = 357,
    kZVStackPropTooltip = 366,
    kZVStackPropUnicodeTooltip = 367,
    kZVStackPropMenubar = 369,
    kZVStackPropCharset = 370,
    kZVStackPropFormatForPrinting = 371,
    kZVStackPropWindowShape = 372,
    kZVStackPropMetal = 373,
    kZVStackPropSystemWindow = 374,
    kZVStackPropLiveResizing = 375,
    kZVStackPropMinimizeBox = 376,
    kZVStackPropMaximizeBox = 377,
    kZVStackPropCollapseBox = 378,
    kZVStackPropScreen = 379,
    kZVStackPropCurrentCard = 383,
    kZVStackPropModifiedMark = 384,
    kZVStackPropCompositorType = 385,
    kZVStackPropCompositorCacheLimit = 386,
    kZVStackPropCompositorTileSize = 387,
    kZVStackPropAcceleratedRendering = 389,
    kZVStackPropUnicodeLabel = 399,
    kZVStackPropSharedGroupIds = 407,
    kZVStackPropSharedGroupNames = 408,
    kZVStackPropLayer = 459,
    kZVStackPropStyle = 460,
    kZVStackPropIcon = 474,
    kZVStackPropLabel = 497,
    kZVStackPropScroll = 565,
    kZVStackPropDeferScreenUpdates = 630,
    kZVStackPropDocumentFilename = 650,
};

// How far right and down a new stack is placed from the default stack's centre.
constexpr int32_t kZVStackNewStackOffset = 32;

// Engine references to stacks the stack keeps in step.
ZVStack *ZVEngineGetLastTopLevelStack();
void ZVEngineSetLastTopLevelStack(ZVStack *p_stack);
// The top, last top-level and default stack stop naming a stack that goes away.
void ZVStackFixEngineReferences(ZVStack *p_stack);

// Copies a link-colour record (names retained) and frees one.
void ZVStackLinkAttributesCopy(const ZVStackLinkAttributes &p_source, ZVStackLinkAttributes &r_copy);
void ZVStackLinkAttributesFree(ZVStackLinkAttributes &x_record);
// Releases the pairs and the array.
void ZVStackFreeStackFiles(ZVStackFilePair *&x_pairs, uint16_t &x_count);
// An audio or video clip's copy with its id; null when clips cannot be copied (no clip classes yet).
ZVObject *ZVStackCloneClip(ZVObject *p_clip);
// Gives a new card the next id of the stack.
void ZVStackAssignCardId(ZVStack *p_stack, ZVObject *p_card);
// Takes the stack out of its place: the dispatcher's main-stack or transient list, or its main stack's
// substacks (which is un-resolved when its last substack leaves).
void ZVStackDetachFromOwner(ZVStack *p_stack);
// Edit-background mode as data: the stack's lists are kept aside while the group is edited.
void ZVStackStartEditingGroup(ZVStack *p_stack, ZVObject *p_group);
void ZVStackStopEditingGroup(ZVStack *p_stack);
struct ZVStackEditState
{
    static void Start(ZVStack *p_stack, ZVObject *p_group);
    static void Stop(ZVStack *p_stack);
};
bool ZVStackFileExists(ZVStringRef p_path);
void ZVStackGetParseErrorPosition(uint32_t &r_line, uint32_t &r_column);
bool ZVStackHandlerListIsEmpty(ZVScriptHandlerList *p_list);
// The engine's busy-cursor count and the iconified-stack count.
uint32_t ZVStackGetBusyCount();
uint32_t ZVStackGetIconifiedCount();
// A new object of the stack takes an id without the id property's checks and messages.
void ZVStackSetObjectId(ZVObject *p_object, uint32_t p_id);
// The decoration bit of a single-decoration property; 0 for others.
uint16_t ZVStackDecorationBitForProperty(uint32_t p_property);

// What menu stacks need of buttons and fields (weak neutral bodies in stack_substacks.cpp until they land).
bool ZVButtonGetMenuNameFlag(ZVObject *p_button);
// A cascade item: a button of menu mode 10.
bool ZVButtonIsCascade(ZVObject *p_button);
ZVObject *ZVButtonGetMenuStack(ZVObject *p_button);
bool ZVButtonGetAccelerator(ZVObject *p_button, uint32_t &r_key, uint8_t &r_modifiers);
uint32_t ZVFieldGetFirstHilitedLine(ZVObject *p_field);
bool ZVFieldCopySelectedText(ZVObject *p_field, ZVStringRef &r_text);
// A property of an object as text, read in a private context; null when it cannot be read.
bool ZVStackGetObjectStringProp(ZVObject *p_object, uint32_t p_property, ZVStringRef &r_text);
