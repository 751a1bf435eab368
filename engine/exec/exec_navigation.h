// The bodies of navigation and stack commands: going to cards and stacks (and the recent-card moves), the
// card stack of push and pop, find and mark, sorting cards, closing, saving and reverting stacks, and
// resetting cursors. Statement nodes evaluate their operands and call these; a body reports failures by
// error number through the context and misses through "the result".
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "engine/stacks/find_mode.h"
#include "foundation/value.h"

struct ZVChunkObjectQuery;
class ZVExecContext;
class ZVExpression;
class ZVChunk;
class ZVObject;
class ZVStack;

// Execution errors of the bodies.
constexpr uint32_t kZVExecErrorGoInWindow = 229;
constexpr uint32_t kZVExecErrorGoMenuTarget = 230;
constexpr uint32_t kZVExecErrorRevertHome = 512;
constexpr uint32_t kZVExecErrorSortFailed = 551;
constexpr uint32_t kZVExecErrorSaveVersion = 632;
constexpr uint32_t kZVExecErrorDiskAccess = 679;
constexpr uint32_t kZVExecErrorRevertNotStack = 888;

// Visibility forms of go: 0 unchanged, 1 visible, 2 invisible.
enum ZVGoVisibility : uint32_t
{
    kZVGoVisibilityUnchanged = 0,
    kZVGoVisibilityVisible = 1,
    kZVGoVisibilityInvisible = 2,
};

// The window mode meaning "the stack's own mode".
constexpr uint32_t kZVGoModeDefault = 16;

// Sort types and directions as the sort statement gives them.
enum ZVSortType : uint32_t
{
    kZVSortTypeText = 7,
    kZVSortTypeBinary = 8,
    kZVSortTypeNumeric = 9,
    kZVSortTypeInternational = 10,
    kZVSortTypeDateTime = 11,
};

// ---- Go.

void ZVInterfaceExecGoCardAsMode(ZVExecContext &x_context, ZVObject *p_card, uint32_t p_mode,
                                 uint32_t p_visibility, bool p_this_window);
void ZVInterfaceExecGoCardInWindow(ZVExecContext &x_context, ZVObject *p_card, ZVStringRef p_window,
                                   uint32_t p_visibility, bool p_this_window);
void ZVInterfaceExecGoRecentCard(ZVExecContext &x_context);
void ZVInterfaceExecGoBackOrForward(ZVExecContext &x_context, bool p_forward, double p_count);
void ZVInterfaceExecGoStartOrFinish(ZVExecContext &x_context, bool p_start);
void ZVInterfaceExecGoHome(ZVExecContext &x_context, ZVObject *p_card);

// ---- Push and pop.

void ZVInterfaceExecPushCard(ZVExecContext &x_context, ZVObject *p_card);
void ZVInterfaceExecPushRecentCard(ZVExecContext &x_context);
void ZVInterfaceExecPushCurrentCard(ZVExecContext &x_context);
void ZVInterfaceExecPopCard(ZVExecContext &x_context);
// The popped card's long id (retained by the caller).
void ZVInterfaceExecPopCardId(ZVExecContext &x_context, ZVStringRef &r_id);

// ---- Find and mark. The field chunk is null when none was given.

void ZVInterfaceExecFind(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text, ZVChunk *p_field);
void ZVInterfaceExecMarkCard(ZVExecContext &x_context, ZVObject *p_card);
void ZVInterfaceExecUnmarkCard(ZVExecContext &x_context, ZVObject *p_card);
void ZVInterfaceExecMarkAllCards(ZVExecContext &x_context);
void ZVInterfaceExecUnmarkAllCards(ZVExecContext &x_context);
void ZVInterfaceExecMarkCardsWhere(ZVExecContext &x_context, ZVExpression *p_where);
void ZVInterfaceExecUnmarkCardsWhere(ZVExecContext &x_context, ZVExpression *p_where);
void ZVInterfaceExecMarkCardsByFinding(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text,
                                       ZVChunk *p_field);
void ZVInterfaceExecUnmarkCardsByFinding(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_text,
                                         ZVChunk *p_field);

// ---- Sorting cards. p_key is evaluated for each card with that card as the current card.

void ZVInterfaceExecSortCardsOfStack(ZVExecContext &x_context, ZVObject *p_stack, bool p_ascending,
                                     uint32_t p_type, ZVExpression *p_key, bool p_marked);

// ---- Stacks.

void ZVInterfaceExecCloseStack(ZVExecContext &x_context, ZVObject *p_stack);
void ZVInterfaceExecCloseDefaultStack(ZVExecContext &x_context);
void ZVInterfaceExecSaveStack(ZVExecContext &x_context, ZVObject *p_stack);
void ZVInterfaceExecSaveStackAs(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path);
void ZVInterfaceExecSaveStackWithFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_format);
void ZVInterfaceExecSaveStackAsWithFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path,
                                          ZVStringRef p_format);
void ZVInterfaceExecSaveStackWithNewestFormat(ZVExecContext &x_context, ZVObject *p_stack);
void ZVInterfaceExecSaveStackAsWithNewestFormat(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_path);
void ZVInterfaceExecRevert(ZVExecContext &x_context);
void ZVInterfaceExecRevertStack(ZVExecContext &x_context, ZVObject *p_stack);
void ZVInterfaceExecResetCursors(ZVExecContext &x_context);

// The mainStacks function: the short name of each main stack, one per line.
void ZVInterfaceEvalMainStacks(ZVExecContext &x_context, ZVStringRef &r_result);

// A stack read from a text that holds a whole stack file (binary or script-only); null when the text is no
// stack file or does not read. The stack joins the main stacks as a loaded file would.
ZVObject *ZVInterfaceReadStackFromText(ZVStringRef p_text);
// Whether the text looks like a whole stack file (the binary header or a script-only header line).
bool ZVInterfaceTextIsStackFile(ZVStringRef p_text);

// A stack-file version from its text form ("8.1" is 8100, "2.4" 2400, "5.5" 5500, "7.0" 7000, "8.0"
// 8000); false for a text that names no version this engine writes.
bool ZVInterfaceParseStackFileVersion(ZVStringRef p_text, uint32_t &r_version);

// ---- Object references of stacks and cards: what chunk expressions ask of the stacks (the navigation seam
// of engine/script/chunk.h, which ZVExecInstallSeams fills with these).

bool ZVInterfaceEvalDefaultStack(ZVExecContext &x_context, ZVObject *&r_stack);
ZVObject *ZVInterfaceEvalStackContext(ZVObject *p_object);
bool ZVInterfaceEvalStackByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                 ZVObject *&r_stack);
bool ZVInterfaceEvalBackgroundByChunk(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *p_card,
                                      const ZVChunkObjectQuery &p_query, ZVObject *&r_background);
bool ZVInterfaceEvalCardByChunk(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *p_background,
                                const ZVChunkObjectQuery *p_query, ZVObject *&r_card);
bool ZVInterfaceCountChildren(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVChunkType p_type,
                              uint32_t p_qualifier, bool p_marked, uint32_t &r_count);
