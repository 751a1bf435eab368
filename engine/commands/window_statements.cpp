/*
 * Parses and runs visual effects, show and hide, lock and unlock, and the opening of stacks,
 * buttons and widgets in a given window mode. The Parse methods reduce the words to numbers and
 * owned expression nodes; the Exec methods branch on a form or mode number, evaluate the nodes and
 * call the matching engine function. Effects are shared: show, hide and unlock can hold a ZVVisual
 * node, evaluate it into a ZVVisualEffectRequest, pass that on and then free it. Where a word may
 * belong to something else, it is tested on a copy of the script point, so that it stays unread if
 * it doesn't fit.
 */
#include "engine/commands/window_statements.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/exec_show_hide.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/literal.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// Ids of token table 32 that the visual effect parse reads.
enum : uint32_t
{
    kEffectWordEffect = 1,
    // Ids from here to kEffectWordLastDirection are tested as a range, so the table must keep the
    // directions together.
    kEffectWordFirstDirection = 3,
    kEffectWordLastDirection = 13,
    kEffectWordVery = 29,
    kEffectWordVerySlow = 30,
    kEffectWordSlow = 31,
    kEffectWordNormal = 32,
    kEffectWordFast = 33,
    kEffectWordVeryFast = 34,
    kEffectWordTo = 35,
    kEffectWordFirstImage = 37,
    kEffectWordLastImage = 41,
    kEffectWordWith = 42,
    kEffectWordSound = 43,
};

// The row of a table for the next word (identifier or quoted literal) without reading it; null when the
// word is in no row or the next token is no word.
const ZVTokenEntry *PeekRow(ZVScriptPoint &x_point, uint32_t p_table, bool p_literals)
{
    // The reading is done on a copy, so x_point stays where it was; a caller that accepts the word
    // must call Next on the original.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    if (t_try.Next(t_type) != kZVParseStatusNormal)
        return nullptr;
    if (t_type != kZVTokenTypeIdentifier && !(p_literals && t_type == kZVTokenTypeQuote))
        return nullptr;
    const ZVTokenEntry *t_row = nullptr;
    if (t_try.Lookup(p_table, t_row) != kZVParseStatusNormal)
        return nullptr;
    return t_row;
}

// "with" "visual" ["effect"] clause: the effect node, or false with the given parse error.
bool ParseEffectClause(ZVScriptPoint &x_point, ZVVisual *&r_effect, uint16_t p_error)
{
    // Without "with" there is no clause: the result is true and r_effect is left alone, and a null
    // effect is what the Exec methods take as none.
    if (!ZVCommandTakeWord(x_point, "with"))
        return true;
    if (!ZVCommandTakeWord(x_point, "visual"))
    {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return false;
    }
    // The node is stored in the caller's member before it is parsed, so after a failure the owning
    // statement's destructor frees it.
    r_effect = new (std::nothrow) ZVVisual();
    if (r_effect == nullptr || r_effect->Parse(x_point) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return false;
    }
    return true;
}

// Evaluates an optional effect node; false when it fails.
bool EvaluateEffect(ZVExecContext &x_context, ZVVisual *p_effect, ZVVisualEffectRequest &r_request)
{
    // p_effect must not be null; the callers test it first. A false result leaves nothing in
    // r_request to free, since Evaluate releases what it had gathered.
    memset(&r_request, 0, sizeof(r_request));
    return p_effect->Evaluate(x_context, r_request);
}

// A true result alone doesn't mean that there is a point: without an expression it is true with
// r_given false. False means that evaluation or conversion failed and the statement must stop.
bool EvalOptionalPoint(ZVExecContext &x_context, ZVExpression *p_expression, uint32_t p_error, ZVPoint &r_point,
                       bool &r_given)
{
    r_given = false;
    if (p_expression == nullptr)
        return true;
    ZVAutoRelease<ZVValueRef> t_value;
    if (!x_context.EvalExprAsValue(p_expression, p_error, t_value.Out()))
        return false;
    if (!x_context.ConvertToPoint(t_value.Get(), r_point))
    {
        x_context.Throw(p_error);
        return false;
    }
    r_given = true;
    return true;
}

} // namespace

// ---- visual effect.

ZVVisual::~ZVVisual()
{
    delete m_name;
    delete m_sound;
    // The next pointer is saved before its node is deleted. The name is a C string from
    // ZVStringConvertToCString, so it goes back through ZVMemoryDeallocate and not through delete.
    while (m_arguments != nullptr)
    {
        ZVVisualArgument *t_next = m_arguments->next;
        ZVMemoryDeallocate(m_arguments->name);
        delete m_arguments->value;
        delete m_arguments;
        m_arguments = t_next;
    }
}

// The effect is either a table word, taken as its own name with its id in m_effect, or an
// expression whose text is known only when Evaluate runs. Both are followed by the same modifier
// words.
ZVParseStatus ZVVisual::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVCommandTakeWord(x_point, "effect");
    const ZVTokenEntry *t_row = PeekRow(x_point, kZVTokenTableVisualEffects, false);
    if (t_row != nullptr && t_row->token_class == kZVTokenClassVisualEffect)
    {
        // An effect word stands for its own name.
        ZVTokenType t_type;
        x_point.Next(t_type);
        m_effect = t_row->id;
        m_name = new (std::nothrow) ZVLiteral(x_point.GetTokenString());
        if (m_name == nullptr)
            return kZVParseStatusError;
    }
    else if (ZVScriptPointParseExpression(x_point, true, false, m_name) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return ParseWords(x_point, false, m_direction, m_speed, m_image);
}

// Serves two callers. Parse reads script source with p_quiet false, and a bad word is an error.
// Evaluate scans the text of an evaluated name with p_quiet true, where a bad word just ends the
// scan and what was found before it stands. The three x_ arguments change only when a matching
// word turns up, so a caller can start them at 0 to learn whether one was found.
ZVParseStatus ZVVisual::ParseWords(ZVScriptPoint &x_point, bool p_quiet, uint32_t &x_direction, uint32_t &x_speed,
                                   uint32_t &x_image)
{
    auto t_fail = [&](uint16_t p_error) {
        if (!p_quiet)
            g_parse_errors.AddAtPoint(p_error, x_point);
        return p_quiet ? kZVParseStatusNormal : kZVParseStatusError;
    };
    for (;;)
    {
        // Each word is read on a copy and committed by Assign once the table knows it. The end of
        // the line, or a token that is neither word nor quote, stays unread for whatever parses
        // next.
        ZVScriptPoint t_try(x_point);
        ZVTokenType t_type;
        if (t_try.Next(t_type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (t_type != kZVTokenTypeIdentifier && t_type != kZVTokenTypeQuote)
            return kZVParseStatusNormal;
        // An else on the same line belongs to a surrounding if, so it must stay unread.
        if (t_type == kZVTokenTypeIdentifier && t_try.TokenIs("else"))
            return kZVParseStatusNormal;
        const ZVTokenEntry *t_row = nullptr;
        if (t_try.Lookup(kZVTokenTableVisualEffects, t_row) != kZVParseStatusNormal || t_row == nullptr)
            return t_fail(kZVParseErrorVisualWord);
        x_point.Assign(t_try);
        uint32_t t_id = t_row->id;
        if (t_id >= kEffectWordFirstDirection && t_id <= kEffectWordLastDirection)
        {
            // Two directions in a statement are an error; in quiet mode the last one wins. Speeds
            // and images have no such check, so a later one replaces an earlier one.
            if (x_direction != 0 && !p_quiet)
                return t_fail(kZVParseErrorVisualDirection);
            x_direction = t_id;
        }
        else if (t_id == kEffectWordSlow || t_id == kEffectWordNormal || t_id == kEffectWordFast)
            x_speed = t_id;
        else if (t_id == kEffectWordVery)
        {
            // "very" counts only before slow or fast: "very fast" gives 34 instead of 33.
            // Otherwise it is dropped, and the word after it is handled on the next round.
            const ZVTokenEntry *t_next = PeekRow(x_point, kZVTokenTableVisualEffects, true);
            if (t_next != nullptr && (t_next->id == kEffectWordSlow || t_next->id == kEffectWordFast))
            {
                x_point.Next(t_type);
                x_speed = t_next->id == kEffectWordSlow ? kEffectWordVerySlow : kEffectWordVeryFast;
            }
        }
        else if (t_id == kEffectWordTo)
        {
            // The image is set only when an id from 37 to 41 follows; another word is left for the
            // next round.
            const ZVTokenEntry *t_next = PeekRow(x_point, kZVTokenTableVisualEffects, true);
            if (t_next != nullptr && t_next->id >= kEffectWordFirstImage && t_next->id <= kEffectWordLastImage)
            {
                x_point.Next(t_type);
                x_image = t_next->id;
            }
        }
        else if (t_id == kEffectWordWith)
        {
            // A text scanned at run time must not add a sound or arguments, since those live in
            // the node itself and would pile up with each run.
            if (p_quiet)
                return kZVParseStatusNormal;
            if (ZVCommandTakeWord(x_point, "sound"))
            {
                if (ZVScriptPointParseExpression(x_point, false, false, m_sound) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorVisualArgument);
                continue;
            }
            // name ["id"] value {"and" name ["id"] value}
            for (;;)
            {
                if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
                    return t_fail(kZVParseErrorVisualArgument);
                ZVAutoRelease<ZVStringRef> t_name(ZVValueRetain(x_point.GetTokenString()));
                // The node goes on the front of the list before its parts are parsed. That lets
                // the destructor free it after a failure, and it means that Evaluate meets the
                // arguments in reverse: "a 1 and b 2" is walked as b, then a.
                ZVVisualArgument *t_argument = new (std::nothrow) ZVVisualArgument{nullptr, false, nullptr, m_arguments};
                if (t_argument == nullptr)
                    return kZVParseStatusError;
                m_arguments = t_argument;
                char *t_native = nullptr;
                if (!ZVStringConvertToCString(t_name.Get(), t_native))
                    return kZVParseStatusError;
                t_argument->name = t_native;
                t_argument->by_id = ZVCommandTakeWord(x_point, "id");
                // One factor: "and" joins the arguments.
                if (ZVScriptPointParseExpression(x_point, true, false, t_argument->value) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorVisualArgument);
                if (!ZVCommandTakeWord(x_point, "and"))
                    break;
            }
        }
        // Effect names, "effect", "from", "plain" and the others need nothing more.
    }
}

// Fills r_request with references that the caller must give back through ZVVisualEffectRequestFree
// after a true result. A failure once the name is held frees the request first, so a false result
// needs no cleanup.
bool ZVVisual::Evaluate(ZVExecContext &x_context, ZVVisualEffectRequest &r_request)
{
    memset(&r_request, 0, sizeof(r_request));
    if (!x_context.EvalExprAsString(m_name, kZVExecErrorVisualText, r_request.name))
        return false;
    if (!x_context.EvalOptionalExprAsString(m_sound, kZVExecErrorVisualText, r_request.sound))
    {
        ZVVisualEffectRequestFree(r_request);
        return false;
    }
    r_request.effect = m_effect;
    r_request.direction = m_direction;
    r_request.speed = m_speed;
    r_request.image = m_image;

    // Words inside the name's text count too ("dissolve very fast"): a direction or speed found there
    // replaces the statement's.
    {
        ZVErrorSuppression t_quiet;
        ZVScriptPoint t_point(r_request.name);
        uint32_t t_direction = 0, t_speed = 0, t_image = 0;
        const ZVTokenEntry *t_first = PeekRow(t_point, kZVTokenTableVisualEffects, false);
        // A nonzero m_effect means that Parse met an effect word, and then that id stands.
        // Otherwise the first word of the text supplies the id, if the table knows it.
        if (t_first != nullptr && m_effect == 0)
            r_request.effect = t_first->id;
        // Separate variables starting at 0 keep the text's values apart from the statement's. For
        // "dissolve very fast" the scan passes over dissolve, then sets t_speed to 34, which
        // replaces m_speed in the request; t_direction stays 0, so m_direction is kept. The
        // members are not changed, so the next run starts from the same values.
        ParseWords(t_point, true, t_direction, t_speed, t_image);
        if (t_direction != 0)
            r_request.direction = t_direction;
        if (t_speed != 0)
            r_request.speed = t_speed;
        if (t_image != 0)
            r_request.image = t_image;
    }

    if (m_arguments != nullptr)
    {
        if (!ZVArrayCreateMutable(r_request.arguments))
        {
            ZVVisualEffectRequestFree(r_request);
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        for (ZVVisualArgument *t_argument = m_arguments; t_argument != nullptr; t_argument = t_argument->next)
        {
            ZVAutoRelease<ZVStringRef> t_value;
            ZVAutoRelease<ZVNameRef> t_key;
            if (!x_context.EvalExprAsString(t_argument->value, kZVExecErrorVisualText, t_value.Out()) ||
                !ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_argument->name),
                                             uint32_t(strlen(t_argument->name)), t_key.Out()) ||
                !ZVArrayStoreValue(r_request.arguments, false, t_key.Get(), t_value.Get()))
            {
                ZVVisualEffectRequestFree(r_request);
                // A failed evaluation may have recorded its own error, which must be kept. When
                // the context holds none, as when the key or the store fails, the bare error
                // status is set so that the statement still counts as failed.
                if (!x_context.HasError())
                    x_context.SetStatus(kZVExecStatusError);
                return false;
            }
        }
    }
    return true;
}

void ZVVisual::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVVisualEffectRequest t_request;
    if (!Evaluate(x_context, t_request))
        return;
    ZVInterfaceExecVisualEffect(x_context, t_request);
    ZVVisualEffectRequestFree(t_request);
}

void ZVVisualEffectRequestFree(ZVVisualEffectRequest &x_request)
{
    ZVValueRelease(x_request.name);
    ZVValueRelease(x_request.sound);
    ZVValueRelease(x_request.arguments);
    x_request.name = nullptr;
    x_request.sound = nullptr;
    x_request.arguments = nullptr;
}

// ---- show and hide.

ZVShowHide::~ZVShowHide()
{
    delete m_object;
    delete m_point;
    delete m_count;
    delete m_effect;
}

// m_show picks the error codes and also limits the forms: all, marked and counted cards arise only
// for show. The first word is looked up without being read, and a word outside the table is taken
// as the start of an object.
ZVParseStatus ZVShowHide::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    const uint16_t t_object_error = m_show ? kZVParseErrorShowObject : kZVParseErrorHideObject;
    const uint16_t t_effect_error = m_show ? kZVParseErrorShowEffect : kZVParseErrorHideEffect;
    if (ZVCommandAtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(t_object_error, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = PeekRow(x_point, kZVTokenTableShowTargets, false);
    uint32_t t_word = t_row != nullptr ? t_row->id : uint32_t(kZVShowFormObject);
    ZVTokenType t_type;
    switch (t_word)
    {
    case kZVShowFormAll:
    case kZVShowFormMarked:
        x_point.Next(t_type);
        if (!m_show)
        {
            // hide all cards, hide marked cards: the words are read and nothing happens.
            ZVCommandTakeWord(x_point, "cards") || ZVCommandTakeWord(x_point, "cds");
            m_form = kZVShowFormNothing;
            return kZVParseStatusNormal;
        }
        if (!ZVCommandTakeWord(x_point, "cards") && !ZVCommandTakeWord(x_point, "cds"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorShowObject, x_point);
            return kZVParseStatusError;
        }
        m_form = t_word;
        return kZVParseStatusNormal;
    case kZVShowFormCard:
    case kZVShowFormBackground:
    {
        // The second word is needed to tell "card picture" and "card window" from an object such
        // as "card 3", so t_after runs ahead. If no test fits, x_point hasn't moved and the chunk
        // parser below gets the whole phrase.
        ZVScriptPoint t_after(x_point);
        t_after.Next(t_type);
        bool t_plural = t_after.TokenIs("cards") || t_after.TokenIs("cds");
        if (ZVCommandTakeWord(t_after, "picture") || ZVCommandTakeWord(t_after, "window") ||
            (!m_show && ZVCommandTakeWord(t_after, "cards")))
        {
            x_point.Assign(t_after);
            m_form = kZVShowFormNothing;
            return kZVParseStatusNormal;
        }
        if (m_show && t_plural && ZVCommandAtStatementEnd(t_after))
        {
            // show cards: the count form without its count.
            x_point.Assign(t_after);
            m_form = kZVShowFormCards;
            return kZVParseStatusNormal;
        }
        break;
    }
    case kZVShowFormGroups:
    case kZVShowFormMenubar:
    case kZVShowFormTaskbar:
        x_point.Next(t_type);
        m_form = t_word;
        return kZVParseStatusNormal;
    case kZVShowFormMessageBox:
        x_point.Next(t_type);
        ZVCommandTakeWord(x_point, "box");
        m_form = t_word;
        return kZVParseStatusNormal;
    case kZVShowFormObject:
    case kZVShowFormWindow:
        break;
    default:
        // break, page, pattern, picture, tool, titlebar: read and ignored.
        x_point.Next(t_type);
        // The point is parsed only to get past it: the form becomes kZVShowFormNothing, so Exec
        // returns without evaluating it.
        if (m_show && ZVCommandTakeWord(x_point, "at") &&
            ZVScriptPointParseExpression(x_point, false, true, m_point) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorShowPoint, x_point);
            return kZVParseStatusError;
        }
        m_form = kZVShowFormNothing;
        return kZVParseStatusNormal;
    }

    m_form = kZVShowFormObject;
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(t_object_error, x_point);
        return kZVParseStatusError;
    }
    if (m_show)
    {
        if (ZVCommandTakeWord(x_point, "at"))
        {
            if (ZVScriptPointParseExpression(x_point, false, true, m_point) != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorShowPoint, x_point);
                return kZVParseStatusError;
            }
        }
        else if (ZVCommandTakeWord(x_point, "card") || ZVCommandTakeWord(x_point, "cards") ||
                 ZVCommandTakeWord(x_point, "cds") || ZVCommandTakeWord(x_point, "cd"))
        {
            // show n cards: what was read as an object is the count.
            m_form = kZVShowFormCards;
            // For "show 5 cards" the chunk parser takes 5 as m_object, and then "cards" is found.
            // The pointer moves to m_count, and m_object is cleared because the destructor deletes
            // both.
            m_count = m_object;
            m_object = nullptr;
        }
    }
    if (!ParseEffectClause(x_point, m_effect, t_effect_error))
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

void ZVShowHide::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    switch (m_form)
    {
    case kZVShowFormNothing:
        return;
    // This form and the next two come only from show, so m_show isn't tested for them. The four
    // after those exist for both words.
    case kZVShowFormAll:
        ZVInterfaceExecShowAllCards(x_context);
        return;
    case kZVShowFormMarked:
        ZVInterfaceExecShowMarkedCards(x_context);
        return;
    case kZVShowFormCards:
    {
        uint32_t t_count = 0;
        if (m_count == nullptr)
        {
            x_context.Throw(kZVExecErrorShowCount);
            return;
        }
        if (!x_context.EvalExprAsUInt(m_count, kZVExecErrorShowCount, t_count))
            return;
        ZVInterfaceExecShowCards(x_context, t_count);
        return;
    }
    case kZVShowFormGroups:
        m_show ? ZVInterfaceExecShowGroups(x_context) : ZVInterfaceExecHideGroups(x_context);
        return;
    case kZVShowFormMenubar:
        m_show ? ZVInterfaceExecShowMenuBar(x_context) : ZVInterfaceExecHideMenuBar(x_context);
        return;
    case kZVShowFormTaskbar:
        m_show ? ZVInterfaceExecShowTaskBar(x_context) : ZVInterfaceExecHideTaskBar(x_context);
        return;
    case kZVShowFormMessageBox:
        m_show ? ZVInterfaceExecShowMessageBox(x_context) : ZVInterfaceExecHideMessageBox(x_context);
        return;
    default:
        break;
    }

    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    // Just the object form gets here, with m_object set by Parse. The object is resolved first,
    // then the point, then the effect, so a failure in one of them stops before the engine is
    // asked to show or hide anything.
    if (!m_object->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
    {
        x_context.Throw(m_show ? kZVExecErrorShowObject : kZVExecErrorHideObject);
        return;
    }
    ZVPoint t_point{};
    bool t_has_point = false;
    if (m_show && !EvalOptionalPoint(x_context, m_point, kZVExecErrorShowPoint, t_point, t_has_point))
        return;
    // The effect path has its own return because the request must live through the engine call and
    // be freed after it. If evaluation fails, Evaluate has already freed it, so that exit only
    // throws.
    if (m_effect != nullptr)
    {
        ZVVisualEffectRequest t_request;
        if (!EvaluateEffect(x_context, m_effect, t_request))
        {
            x_context.Throw(m_show ? kZVExecErrorShowEffect : kZVExecErrorHideEffect);
            return;
        }
        if (m_show)
            ZVInterfaceExecShowObjectWithEffect(x_context, t_object, t_part, t_has_point ? &t_point : nullptr,
                                                t_request);
        else
            ZVInterfaceExecHideObjectWithEffect(x_context, t_object, t_part, t_request);
        ZVVisualEffectRequestFree(t_request);
        return;
    }
    if (m_show)
        ZVInterfaceExecShowObject(x_context, t_object, t_part, t_has_point ? &t_point : nullptr);
    else
        ZVInterfaceExecHideObject(x_context, t_object, t_part);
}

// ---- lock and unlock.

ZVLockUnlock::~ZVLockUnlock()
{
    delete m_rectangle;
    delete m_effect;
}

// One word gives the form, and parsing ends there for everything but the screen. "lock screen" may
// go on with "for visual effect in rect" and "unlock screen" with a "with visual" clause, so
// m_rectangle is used only by lock and m_effect only by unlock.
ZVParseStatus ZVLockUnlock::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVCommandTakeWord(x_point, "the");
    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(m_lock ? kZVParseErrorLockNothing : kZVParseErrorUnlockNothing, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = nullptr;
    if (t_type != kZVTokenTypeIdentifier || x_point.Lookup(kZVTokenTableLockTargets, t_row) != kZVParseStatusNormal ||
        t_row == nullptr)
    {
        g_parse_errors.AddAtPoint(m_lock ? kZVParseErrorLockWord : kZVParseErrorUnlockWord, x_point);
        return kZVParseStatusError;
    }
    m_form = t_row->id;
    // The second word is taken only if the matched word was "error" itself; another word that the
    // table maps to this form is complete alone.
    if (m_form == kZVLockFormErrorDialogs && x_point.TokenIs("error"))
        ZVCommandTakeWord(x_point, "dialogs") || ZVCommandTakeWord(x_point, "dialog");
    if (m_form != kZVLockFormScreen)
        return kZVParseStatusNormal;
    if (m_lock)
    {
        if (!ZVCommandTakeWord(x_point, "for"))
            return kZVParseStatusNormal;
        if (!ZVCommandTakeWord(x_point, "visual"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLockWord, x_point);
            return kZVParseStatusError;
        }
        ZVCommandTakeWord(x_point, "effect");
        // The form changes as soon as "for visual" is accepted, so the clause is complete without
        // "in", and m_rectangle then stays null for Exec to test.
        m_form = kZVLockFormScreenForEffect;
        if (!ZVCommandTakeWord(x_point, "in"))
            return kZVParseStatusNormal;
        if (!ZVCommandTakeWord(x_point, "rect") && !ZVCommandTakeWord(x_point, "rectangle"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLockInWithoutRect, x_point);
            return kZVParseStatusError;
        }
        if (ZVScriptPointParseExpression(x_point, false, true, m_rectangle) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLockBadRect, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (!ParseEffectClause(x_point, m_effect, kZVParseErrorUnlockEffect))
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

void ZVLockUnlock::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    switch (m_form)
    {
    case kZVLockFormColormap:
        m_lock ? ZVInterfaceExecLockColormap(x_context) : ZVInterfaceExecUnlockColormap(x_context);
        break;
    case kZVLockFormCursor:
        m_lock ? ZVInterfaceExecLockCursor(x_context) : ZVInterfaceExecUnlockCursor(x_context);
        break;
    case kZVLockFormErrorDialogs:
        m_lock ? ZVEngineExecLockErrorDialogs(x_context) : ZVEngineExecUnlockErrorDialogs(x_context);
        break;
    case kZVLockFormMenus:
        m_lock ? ZVInterfaceExecLockMenus(x_context) : ZVInterfaceExecUnlockMenus(x_context);
        break;
    case kZVLockFormMessages:
        m_lock ? ZVEngineExecLockMessages(x_context) : ZVEngineExecUnlockMessages(x_context);
        break;
    case kZVLockFormMoves:
        m_lock ? ZVInterfaceExecLockMoves(x_context) : ZVInterfaceExecUnlockMoves(x_context);
        break;
    case kZVLockFormRecent:
        m_lock ? ZVInterfaceExecLockRecent(x_context) : ZVInterfaceExecUnlockRecent(x_context);
        break;
    case kZVLockFormClipboard:
        m_lock ? ZVPasteboardExecLockClipboard(x_context) : ZVPasteboardExecUnlockClipboard(x_context);
        break;
    case kZVLockFormScreenForEffect:
    {
        if (m_rectangle == nullptr)
        {
            ZVInterfaceExecLockScreenForEffect(x_context, nullptr);
            break;
        }
        ZVAutoRelease<ZVValueRef> t_value;
        ZVRectangle t_rect{};
        if (!x_context.EvalExprAsValue(m_rectangle, kZVExecErrorLockRect, t_value.Out()))
            return;
        if (!x_context.ConvertToRectangle(t_value.Get(), t_rect))
        {
            x_context.Throw(kZVExecErrorLockRect);
            return;
        }
        ZVInterfaceExecLockScreenForEffect(x_context, &t_rect);
        break;
    }
    case kZVLockFormScreen:
        // Lock never carries an effect. Unlock has one only if Parse read a "with visual" clause,
        // and the request built from it is freed after the engine call.
        if (m_lock)
            ZVInterfaceExecLockScreen(x_context);
        else if (m_effect == nullptr)
            ZVInterfaceExecUnlockScreen(x_context);
        else
        {
            ZVVisualEffectRequest t_request;
            if (!EvaluateEffect(x_context, m_effect, t_request))
            {
                x_context.Throw(kZVExecErrorUnlockEffect);
                return;
            }
            ZVInterfaceExecUnlockScreenWithEffect(x_context, t_request);
            ZVVisualEffectRequestFree(t_request);
        }
        break;
    default:
        break;
    }
}

// ---- window modes.

ZVSubwindow::~ZVSubwindow()
{
    delete m_target;
    delete m_widget_kind;
    delete m_at;
    delete m_parent;
    delete m_aligned;
    delete m_properties;
}

// Reads the clauses in one fixed order: target, at, in, aligned, with. Those after the target are
// optional and tested once, so a clause out of order is still unread at the final test and fails
// there. The mode doesn't limit them here, though Exec uses the parent only in modes 6 and 13, the
// alignment only in 13 and the properties only for a widget.
ZVParseStatus ZVSubwindow::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    auto t_fail = [&]() {
        g_parse_errors.AddAtPoint(kZVParseErrorSubwindow, x_point);
        return kZVParseStatusError;
    };
    // Exec knows a widget by m_widget_kind being set, and otherwise relies on m_target, so a good
    // parse must fill exactly one of the two.
    if (m_mode == 8 && ZVCommandTakeWord(x_point, "widget"))
    {
        if (ZVScriptPointParseExpression(x_point, false, false, m_widget_kind) != kZVParseStatusNormal)
            return t_fail();
    }
    else if (!ZVCommandParseChunk(x_point, false, m_target))
        return t_fail();
    if (ZVCommandTakeWord(x_point, "at") &&
        ZVScriptPointParseExpression(x_point, false, true, m_at) != kZVParseStatusNormal)
        return t_fail();
    if (ZVCommandTakeWord(x_point, "in"))
    {
        if (ZVCommandTakeWord(x_point, "this"))
        {
            if (!ZVCommandTakeWord(x_point, "stack") && !ZVCommandTakeWord(x_point, "window"))
                return t_fail();
            m_this_window = true;
        }
        else
        {
            if (!ZVCommandTakeWord(x_point, "stack") && !ZVCommandTakeWord(x_point, "window"))
                return t_fail();
            // An optional "of" must bring a second "stack" or "window": "in window of stack X" and
            // "in stack X" both leave X as m_parent.
            if (ZVCommandTakeWord(x_point, "of") && !ZVCommandTakeWord(x_point, "stack") &&
                !ZVCommandTakeWord(x_point, "window"))
                return t_fail();
            if (ZVScriptPointParseExpression(x_point, false, false, m_parent) != kZVParseStatusNormal)
                return t_fail();
        }
    }
    if (ZVCommandTakeWord(x_point, "aligned"))
    {
        ZVCommandTakeWord(x_point, "to");
        if (ZVScriptPointParseExpression(x_point, false, false, m_aligned) != kZVParseStatusNormal)
            return t_fail();
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        ZVCommandTakeWord(x_point, "properties");
        if (ZVScriptPointParseExpression(x_point, false, false, m_properties) != kZVParseStatusNormal)
            return t_fail();
    }
    if (!ZVCommandAtStatementEnd(x_point))
        return t_fail();
    return kZVParseStatusNormal;
}

namespace
{

// These codes are passed to the drawer calls as the edge and differ from those of DrawerAlignment:
// "left" is 6 here and 1 there. An unknown or empty word gives 0, the value Exec also starts with.
uint32_t DrawerEdge(ZVStringRef p_word)
{
    if (ZVStringIsEqualToCString(p_word, "right", kZVStringOptionCaseless))
        return 5;
    if (ZVStringIsEqualToCString(p_word, "left", kZVStringOptionCaseless))
        return 6;
    if (ZVStringIsEqualToCString(p_word, "top", kZVStringOptionCaseless))
        return 7;
    if (ZVStringIsEqualToCString(p_word, "bottom", kZVStringOptionCaseless))
        return 8;
    return 0;
}

// Ignores case, as DrawerEdge does. 3 is both the result for an unknown word and Exec's starting
// value, so an unknown alignment has the same effect as none.
uint32_t DrawerAlignment(ZVStringRef p_word)
{
    if (ZVStringIsEqualToCString(p_word, "left", kZVStringOptionCaseless))
        return 1;
    if (ZVStringIsEqualToCString(p_word, "right", kZVStringOptionCaseless))
        return 5;
    if (ZVStringIsEqualToCString(p_word, "top", kZVStringOptionCaseless))
        return 6;
    if (ZVStringIsEqualToCString(p_word, "bottom", kZVStringOptionCaseless))
        return 10;
    return 3;
}

} // namespace

// Settles what the target is before looking at most modes: a widget kind, a button, a stack object
// or, failing those, a text taken as a stack name. Widgets and buttons end in their own returns.
void ZVSubwindow::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_widget_kind != nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_kind;
        ZVPoint t_point{};
        bool t_has_point = false;
        ZVAutoRelease<ZVArrayRef> t_properties;
        if (!x_context.EvalExprAsName(m_widget_kind, kZVExecErrorSubwindowTarget, t_kind.Out()) ||
            !EvalOptionalPoint(x_context, m_at, kZVExecErrorSubwindowTarget, t_point, t_has_point))
            return;
        if (m_properties != nullptr)
        {
            if (!x_context.EvalExprAsArray(m_properties, kZVExecErrorSubwindowTarget, t_properties.Out()))
                return;
        }
        ZVInterfaceExecPopupWidget(x_context, t_kind.Get(), t_has_point ? &t_point : nullptr, t_properties.Get());
        return;
    }

    ZVObject *t_object = nullptr;
    {
        // The target may refer to an object or just give a name, and only trying tells which. A
        // failed try is no error, so errors are held back and the status is set to normal before
        // the target is evaluated as text.
        ZVErrorSuppression t_quiet;
        uint32_t t_part = 0;
        if (!m_target->GetObjectOptional(x_context, t_object, t_part, true))
            t_object = nullptr;
        x_context.SetStatus(kZVExecStatusNormal);
    }
    // Other kinds of object are dropped so that the target's own value is used as the name, for
    // instance a field that holds the name of a stack.
    if (t_object != nullptr && t_object->GetType() != kZVChunkTypeButton && t_object->GetType() != kZVChunkTypeStack)
        t_object = nullptr;
    ZVAutoRelease<ZVStringRef> t_name;
    if (t_object == nullptr && !x_context.EvalExprAsString(m_target, kZVExecErrorSubwindowTarget, t_name.Out()))
        return;

    if (t_object != nullptr && t_object->GetType() == kZVChunkTypeButton)
    {
        if (m_mode != 8)
        {
            ZVAutoRelease<ZVStringRef> t_button;
            t_object->GetNames(kZVObjectNameFormLongName, t_button.Out());
            x_context.Throw(kZVExecErrorSubwindowButton, t_button.Get());
            return;
        }
        ZVPoint t_point{};
        bool t_has_point = false;
        if (!EvalOptionalPoint(x_context, m_at, kZVExecErrorSubwindowTarget, t_point, t_has_point))
            return;
        ZVInterfaceExecPopupButton(x_context, t_object, t_has_point ? &t_point : nullptr);
        return;
    }

    // From here on either t_object is a stack or t_name holds the name, which is why each case has
    // one call for the object and a ByName call for the text.
    switch (m_mode)
    {
    case 1:
    case 3:
    case 4:
    case 5:
        if (t_object != nullptr)
            ZVInterfaceExecOpenStack(x_context, t_object, m_mode);
        else
            ZVInterfaceExecOpenStackByName(x_context, t_name.Get(), m_mode);
        return;
    case 6:
    case 13:
    {
        ZVAutoRelease<ZVStringRef> t_parent;
        // m_parent is null both for "in this stack" and without an "in" clause; m_this_window
        // tells the two apart.
        if (!x_context.EvalOptionalExprAsString(m_parent, kZVExecErrorSubwindowTarget, t_parent.Out()))
            return;
        if (m_mode == 6)
        {
            if (t_object != nullptr)
                ZVInterfaceExecSheetStack(x_context, t_object, t_parent.Get(), m_this_window);
            else
                ZVInterfaceExecSheetStackByName(x_context, t_name.Get(), t_parent.Get(), m_this_window);
            return;
        }
        // The edge before a comma of the "at" text and the alignment after it (or the aligned text).
        ZVAutoRelease<ZVStringRef> t_at;
        ZVAutoRelease<ZVStringRef> t_aligned;
        if (!x_context.EvalOptionalExprAsString(m_at, kZVExecErrorSubwindowTarget, t_at.Out()) ||
            !x_context.EvalOptionalExprAsString(m_aligned, kZVExecErrorSubwindowTarget, t_aligned.Out()))
            return;
        uint32_t t_edge = 0;
        uint32_t t_alignment = 3;
        if (t_at.Get() != nullptr && !ZVStringIsEmpty(t_at.Get()))
        {
            uint32_t t_comma = 0;
            ZVAutoRelease<ZVStringRef> t_edge_word;
            ZVAutoRelease<ZVStringRef> t_align_word;
            // For "left,top" the comma is at 4: characters 0 to 3 give edge 6, and the 8 - 4 - 1 =
            // 3 characters from 5 on give alignment 6. Without a comma the whole text is the edge
            // and t_align_word stays null, so the alignment remains 3.
            if (ZVStringFirstIndexOfChar(t_at.Get(), ',', 0, kZVStringOptionExact, t_comma))
            {
                ZVStringCopySubstring(t_at.Get(), ZVRangeMake(0, t_comma), t_edge_word.Out());
                ZVStringCopySubstring(t_at.Get(),
                                      ZVRangeMake(t_comma + 1, ZVStringGetLength(t_at.Get()) - t_comma - 1),
                                      t_align_word.Out());
            }
            else
                t_edge_word.Reset(ZVValueRetain(t_at.Get()));
            t_edge = DrawerEdge(t_edge_word.Get());
            if (t_align_word.Get() != nullptr)
                t_alignment = DrawerAlignment(t_align_word.Get());
        }
        // Applied last, so it overrides an alignment written after the comma: "left,top" with an
        // aligned text of "bottom" ends with 10. An empty text changes nothing.
        if (t_aligned.Get() != nullptr && !ZVStringIsEmpty(t_aligned.Get()))
            t_alignment = DrawerAlignment(t_aligned.Get());
        if (t_object != nullptr)
            ZVInterfaceExecDrawerStack(x_context, t_object, t_parent.Get(), m_this_window, t_edge, t_alignment);
        else
            ZVInterfaceExecDrawerStackByName(x_context, t_name.Get(), t_parent.Get(), m_this_window, t_edge,
                                             t_alignment);
        return;
    }
    case 7:
    case 8:
    case 9:
    {
        // Here m_at is a point, whereas mode 13 reads the same member as words. Without it the
        // engine gets a null pointer and not the zeroed t_point, which would look like a real
        // position.
        ZVPoint t_point{};
        bool t_has_point = false;
        if (!EvalOptionalPoint(x_context, m_at, kZVExecErrorSubwindowTarget, t_point, t_has_point))
            return;
        if (t_object != nullptr)
            ZVInterfaceExecPopupStack(x_context, t_object, t_has_point ? &t_point : nullptr, m_mode);
        else
            ZVInterfaceExecPopupStackByName(x_context, t_name.Get(), t_has_point ? &t_point : nullptr, m_mode);
        return;
    }
    default:
        fprintf(stderr, "Subwindow: ERROR bad mode\n");
        return;
    }
}
