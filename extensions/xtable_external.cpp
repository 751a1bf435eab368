/*
 * Runs libraries that exchange function tables with the engine. Prepare gives the library the
 * callback table and receives its table of handlers; ListHandlers reports those entries by index,
 * and Handle uses the index to call one with its parameters as C text. During the call the library
 * may come back through the callbacks, which work on the default stack's card, on globals and on
 * the calling handler's variables. Blocks registered with Temporary are freed once the handler
 * returns, and its result or error then goes to the script's context.
 */
#include "extensions/xtable_external.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/secure_mode.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "extensions/external_context.h"
#include "extensions/external_text.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/string_units.h"
#include "foundation/system_library.h"

namespace
{

constexpr uint32_t kExecErrorExternalHandler = 634;
constexpr uint32_t kDesignatorId = 27;
constexpr uint32_t kDesignatorExpression = 28;

// The outputs of the element, array and conversion callbacks live until the running handler returns.
std::vector<void *> *s_temporaries = nullptr;

// Hands the block back unchanged so that it can wrap an allocation in place. Null is not recorded,
// which leaves the caller to test the result. A registered block must not be freed by anyone else,
// since Handle frees the list.
void *Temporary(void *p_block)
{
    if (p_block != nullptr && s_temporaries != nullptr)
        s_temporaries->push_back(p_block);
    return p_block;
}

// Sets the code and returns null. Callbacks without a text result also end through it on success,
// passing kZVXErrorNone, because they have no text to return either way.
char *Fail(int *r_error, int p_code = kZVXErrorFailed)
{
    if (r_error != nullptr)
        *r_error = p_code;
    return nullptr;
}

char *Done(int *r_error, char *p_text = nullptr)
{
    if (r_error != nullptr)
        *r_error = kZVXErrorNone;
    return p_text;
}

ZVStack *DefaultStack()
{
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    return t_stack != nullptr ? static_cast<ZVStack *>(t_stack) : nullptr;
}

ZVCard *DefaultCard()
{
    ZVStack *t_stack = DefaultStack();
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// "true" looks among the card's own objects, "false" among the background's, anything else everywhere.
uint32_t LayerOf(void *p_flag)
{
    const char *t_flag = static_cast<const char *>(p_flag);
    if (t_flag != nullptr && strcmp(t_flag, "true") == 0)
        return 46;
    if (t_flag != nullptr && strcmp(t_flag, "false") == 0)
        return 45;
    return 0;
}

// Searches the current card of the default stack for a control of type p_type. p_designator says
// whether the text is an id or an expression, and p_flag narrows the layer. Undecodable text and a
// missing card give null just like a control that is not found.
ZVObject *FindControl(void *p_designator_text, void *p_flag, uint32_t p_designator, uint32_t p_type, bool p_utf8)
{
    ZVCard *t_card = DefaultCard();
    ZVStringRef t_text = nullptr;
    if (t_card == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_designator_text), p_utf8, t_text))
        return nullptr;
    ZVObject *t_object = t_card->GetObjectByChunk(p_designator, t_text, p_type, LayerOf(p_flag));
    ZVValueRelease(t_text);
    return t_object;
}

// ---- Messages and evaluation.

char *SendCardMessage(void *p_text, bool p_utf8, int *r_error)
{
    ZVCard *t_card = DefaultCard();
    ZVStringRef t_script = nullptr;
    if (t_card == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_text), p_utf8, t_script))
        return Fail(r_error);
    // The recursion check is off only while the script runs. Its earlier value is put back rather
    // than true, so a nested call made while it is already off leaves it off.
    bool t_checked = g_engine.check_recursion;
    g_engine.check_recursion = false;
    bool t_ran = t_card->ExecuteMessageScript(t_script, nullptr);
    g_engine.check_recursion = t_checked;
    ZVValueRelease(t_script);
    return Fail(r_error, t_ran ? kZVXErrorNone : kZVXErrorFailed);
}

char *Evaluate(void *p_expression, bool p_utf8, int *r_error)
{
    ZVStringRef t_text = nullptr;
    if (!ZVExternalTextCreateString(static_cast<const char *>(p_expression), p_utf8, t_text))
        return Fail(r_error);
    ZVValueRef t_value = nullptr;
    bool t_evaluated = ZVExternalEvaluate(t_text, t_value);
    ZVValueRelease(t_text);
    if (!t_evaluated)
        return Fail(r_error);
    // An array has no text form, so an expression that yields one ends as a failure. The text is
    // not registered with Temporary; it is left to the library, which got free from Prepare.
    char *t_result = ZVExternalValueCopyText(t_value, p_utf8);
    ZVValueRelease(t_value);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

// ---- Globals.

char *GetGlobal(void *p_name, bool p_utf8, int *r_error)
{
    ZVStringRef t_name_text = nullptr;
    if (!ZVExternalTextCreateString(static_cast<const char *>(p_name), p_utf8, t_name_text))
        return Fail(r_error);
    ZVNameRef t_name = nullptr;
    bool t_named = ZVNameCreateAndRelease(t_name_text, t_name);
    ZVVariable *t_global = t_named ? ZVVariableFindGlobal(t_name) : nullptr;
    ZVValueRelease(t_name);
    if (t_global == nullptr)
        return Fail(r_error);
    ZVValueRef t_value = nullptr;
    if (!t_global->CopyValueRef(t_value))
        return Fail(r_error);
    char *t_result = ZVExternalValueCopyText(t_value, p_utf8);
    ZVValueRelease(t_value);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

char *SetGlobal(void *p_name, void *p_value, bool p_utf8, int *r_error)
{
    ZVStringRef t_name_text = nullptr, t_value = nullptr;
    if (!ZVExternalTextCreateString(static_cast<const char *>(p_name), p_utf8, t_name_text))
        return Fail(r_error);
    ZVNameRef t_name = nullptr;
    ZVVariable *t_global = nullptr;
    // Each step runs only if the one before succeeded, so a value that does not decode never
    // reaches the global. The references start as null, so the same two releases serve every
    // outcome.
    bool t_ok = ZVNameCreateAndRelease(t_name_text, t_name) && ZVVariableLookupGlobal(t_name, t_global) &&
                ZVExternalTextCreateString(static_cast<const char *>(p_value), p_utf8, t_value) &&
                t_global->SetValue(t_value);
    ZVValueRelease(t_name);
    ZVValueRelease(t_value);
    return Fail(r_error, t_ok ? kZVXErrorNone : kZVXErrorFailed);
}

// ---- Fields and images.

char *GetFieldText(void *p_field, void *p_flag, uint32_t p_designator, bool p_utf8, int *r_error)
{
    ZVObject *t_object = FindControl(p_field, p_flag, p_designator, kZVChunkTypeField, p_utf8);
    if (t_object == nullptr)
        return Fail(r_error);
    ZVStringRef t_text = nullptr;
    if (!static_cast<ZVField *>(t_object)->ExportPlainText(0, 0, INT32_MAX, t_text))
        return Fail(r_error);
    char *t_result = ZVExternalStringCopyText(t_text, p_utf8);
    ZVValueRelease(t_text);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

char *SetFieldText(void *p_field, void *p_flag, void *p_text, uint32_t p_designator, bool p_utf8, int *r_error)
{
    ZVObject *t_object = FindControl(p_field, p_flag, p_designator, kZVChunkTypeField, p_utf8);
    ZVStringRef t_text = nullptr;
    if (t_object == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_text), p_utf8, t_text))
        return Fail(r_error);
    bool t_set = static_cast<ZVField *>(t_object)->SetPlainText(0, t_text, false);
    ZVValueRelease(t_text);
    return Fail(r_error, t_set ? kZVXErrorNone : kZVXErrorFailed);
}

char *RedrawImage(void *p_image, void *p_flag, uint32_t p_designator, bool p_utf8, int *r_error)
{
    const char *t_text = static_cast<const char *>(p_image);
    ZVObject *t_object = nullptr;
    // Only the first character decides: "1004" goes to FindControl as an id, while a text such as
    // image "logo" is resolved as an expression. Empty text also takes the expression path, and
    // p_flag has no effect there.
    if (p_designator == kDesignatorId && t_text != nullptr && !(t_text[0] >= '0' && t_text[0] <= '9'))
    {
        // Not an id: an object expression that must name an image.
        ZVStringRef t_expression = nullptr;
        ZVObject *t_found = nullptr;
        if (ZVExternalTextCreateString(t_text, p_utf8, t_expression) && ZVExternalResolveObject(t_expression, t_found) &&
            t_found->GetType() == kZVChunkTypeImage)
            t_object = t_found;
        ZVValueRelease(t_expression);
    }
    else
        t_object = FindControl(p_image, p_flag, p_designator, kZVChunkTypeImage, p_utf8);
    if (t_object == nullptr)
        return Fail(r_error);
    static_cast<ZVControl *>(t_object)->Redraw();
    return Done(r_error);
}

// ---- Variables.

ZVVariable *FindVariable(void *p_name, bool p_utf8, bool p_for_store = false)
{
    // Names are looked up through the calling context, so the library sees the variables of the
    // handler that called it; without a context the lookup fails. Callers that will write pass
    // p_for_store to clear the literal-name state first.
    ZVExecContext *t_context = ZVExecGetCallingContext();
    ZVStringRef t_text = nullptr;
    if (t_context == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_name), p_utf8, t_text))
        return nullptr;
    ZVNameRef t_name = nullptr;
    ZVVarRef *t_reference = nullptr;
    ZVVariable *t_variable = nullptr;
    if (ZVNameCreateAndRelease(t_text, t_name) && t_context->FindVariable(t_name, t_reference) && t_reference != nullptr)
        t_variable = t_reference->GetWholeVariable(*t_context);
    // A local not yet assigned reads as its own name; what the library stores is its first value.
    if (t_variable != nullptr && p_for_store)
        t_variable->SetIsLiteralName(false);
    ZVValueRelease(t_name);
    return t_variable;
}

// The key of an element callback: null or empty means the whole variable.
bool KeyName(void *p_key, bool p_utf8, ZVNameRef &r_key)
{
    // Success has two forms: a null r_key for the whole variable, or a name that the caller must
    // release. Callers therefore test the return value for failure and the key for the choice.
    r_key = nullptr;
    const char *t_key = static_cast<const char *>(p_key);
    if (t_key == nullptr || *t_key == '\0')
        return true;
    ZVStringRef t_text = nullptr;
    return ZVExternalTextCreateString(t_key, p_utf8, t_text) && ZVNameCreateAndRelease(t_text, r_key);
}

bool CaseSensitive()
{
    ZVExecContext *t_context = ZVExecGetCallingContext();
    return t_context != nullptr && t_context->GetCaseSensitive();
}

char *GetVariable(void *p_name, bool p_utf8, int *r_error)
{
    ZVVariable *t_variable = FindVariable(p_name, p_utf8);
    ZVValueRef t_value = nullptr;
    if (t_variable == nullptr || !t_variable->CopyValueRef(t_value))
        return Fail(r_error);
    // An array in the variable gives no text and so a failure; its contents are read with
    // GetArray, or with GetElement and a key.
    char *t_result = ZVExternalValueCopyText(t_value, p_utf8);
    ZVValueRelease(t_value);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

char *SetVariable(void *p_name, void *p_value, bool p_utf8, int *r_error)
{
    ZVVariable *t_variable = FindVariable(p_name, p_utf8, true);
    ZVStringRef t_value = nullptr;
    if (t_variable == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_value), p_utf8, t_value))
        return Fail(r_error);
    bool t_set = t_variable->SetValue(t_value);
    ZVValueRelease(t_value);
    return Fail(r_error, t_set ? kZVXErrorNone : kZVXErrorFailed);
}

// Element text: native, UTF-8 or bytes (the native form of data).
char *GetElement(void *p_name, void *p_key, void *p_out, bool p_utf8_names, bool p_utf8_text, int *r_error)
{
    // The two encoding flags are separate because p_utf8_names covers the variable name and key
    // while p_utf8_text covers the value. Slot 44, for example, takes UTF-8 names but delivers
    // native bytes.
    ZVXBytes *t_out = static_cast<ZVXBytes *>(p_out);
    ZVVariable *t_variable = FindVariable(p_name, p_utf8_names);
    ZVNameRef t_key = nullptr;
    if (t_variable == nullptr || t_out == nullptr || !KeyName(p_key, p_utf8_names, t_key))
        return Fail(r_error);
    ZVValueRef t_value = nullptr;
    bool t_found = t_key == nullptr ? t_variable->CopyValueRef(t_value)
                                    : t_variable->CopyValueAtPath(&t_key, 1, CaseSensitive(), t_value);
    ZVValueRelease(t_key);
    if (!t_found)
        return Fail(r_error);
    uint32_t t_length = 0;
    // The block stays with Temporary, so the library may read it until its handler returns and
    // must not free it. The length is passed along because the value may itself contain NUL bytes.
    char *t_text = static_cast<char *>(Temporary(ZVExternalValueCopyText(t_value, p_utf8_text, &t_length)));
    ZVValueRelease(t_value);
    if (t_text == nullptr)
        return Fail(r_error);
    t_out->bytes = t_text;
    t_out->length = int(t_length);
    return Done(r_error);
}

char *SetElement(void *p_name, void *p_key, void *p_in, bool p_utf8_names, bool p_utf8_text, int *r_error)
{
    const ZVXBytes *t_in = static_cast<const ZVXBytes *>(p_in);
    ZVVariable *t_variable = FindVariable(p_name, p_utf8_names, true);
    ZVExecContext *t_context = ZVExecGetCallingContext();
    ZVNameRef t_key = nullptr;
    ZVStringRef t_value = nullptr;
    // A negative length has to be refused before the cast: -1 would become 4294967295 bytes. The
    // value is decoded last, so a failure here leaves only the key to release.
    if (t_variable == nullptr || t_context == nullptr || t_in == nullptr || t_in->length < 0 ||
        !KeyName(p_key, p_utf8_names, t_key) ||
        !ZVExternalBytesCreateString(t_in->bytes, uint32_t(t_in->length), p_utf8_text, t_value))
    {
        ZVValueRelease(t_key);
        return Fail(r_error);
    }
    bool t_set = t_key == nullptr ? t_variable->SetValue(t_value)
                                  : t_variable->SetAtPath(*t_context, t_value, &t_key, 1, kZVVariableModeReplace);
    ZVValueRelease(t_key);
    ZVValueRelease(t_value);
    return Fail(r_error, t_set ? kZVXErrorNone : kZVXErrorFailed);
}

// Can be called twice: once with a count of 0 to learn the size, then with arrays of that size.
// For five elements, a count of 0 comes back as 5, and a count of 3 fills three entries and stays
// 3. The record's count is thus both the capacity and the answer.
char *GetArray(void *p_name, void *p_record, bool p_utf8_names, bool p_utf8_text, int *r_error)
{
    ZVXArray *t_record = static_cast<ZVXArray *>(p_record);
    ZVVariable *t_variable = FindVariable(p_name, p_utf8_names);
    if (t_variable == nullptr || t_record == nullptr)
        return Fail(r_error);
    ZVValueRef t_value = nullptr;
    if (!t_variable->CopyValueRef(t_value))
        return Fail(r_error);
    // A value that is not an array counts as having no elements. t_count is then 0, so the loop
    // ends before the null t_array is used.
    ZVArrayRef t_array = t_value != nullptr && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray
                             ? static_cast<ZVArrayRef>(t_value)
                             : nullptr;
    int t_available = t_array != nullptr ? int(ZVArrayGetCount(t_array)) : 0;
    if (t_record->count <= 0)
    {
        // A size query.
        t_record->count = t_available;
        ZVValueRelease(t_value);
        return Done(r_error);
    }
    int t_count = t_record->count < t_available ? t_record->count : t_available;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_element = nullptr;
    for (int i = 0; i < t_count && ZVArrayIterate(t_array, t_position, t_key, t_element); i++)
    {
        if (t_record->keys != nullptr)
            t_record->keys[i] = static_cast<char *>(
                Temporary(ZVExternalStringCopyText(ZVNameGetString(t_key), p_utf8_names)));
        if (t_record->strings != nullptr)
        {
            uint32_t t_length = 0;
            char *t_text = static_cast<char *>(Temporary(ZVExternalValueCopyText(t_element, p_utf8_text, &t_length)));
            // A nested array has no text, so the entry gets a block of one zero byte and length 0
            // in place of a null pointer.
            if (t_text == nullptr)
                t_text = static_cast<char *>(Temporary(calloc(1, 1)));
            t_record->strings[i].bytes = t_text;
            t_record->strings[i].length = int(t_length);
        }
    }
    t_record->count = t_count;
    ZVValueRelease(t_value);
    return Done(r_error);
}

char *SetArray(void *p_name, void *p_record, bool p_utf8_names, bool p_utf8_text, int *r_error)
{
    const ZVXArray *t_record = static_cast<const ZVXArray *>(p_record);
    ZVVariable *t_variable = FindVariable(p_name, p_utf8_names, true);
    if (t_variable == nullptr || t_record == nullptr || (t_record->count > 0 && t_record->strings == nullptr))
        return Fail(r_error);
    // The new array is filled on its own and stored at the end, so an entry that fails part way
    // leaves the variable's value as it was. A count of 0 or less stores an empty array.
    ZVArrayRef t_array = nullptr;
    if (!ZVArrayCreateMutable(t_array))
        return Fail(r_error);
    bool t_ok = true;
    bool t_case = CaseSensitive();
    for (int i = 0; t_ok && i < t_record->count; i++)
    {
        ZVNameRef t_key = nullptr;
        ZVStringRef t_value = nullptr;
        // A missing key falls back to the position counted from 1: keys {"x", null} give "x" and
        // 2, and a null keys pointer numbers the whole list.
        if (t_record->keys != nullptr && t_record->keys[i] != nullptr)
        {
            ZVStringRef t_key_text = nullptr;
            t_ok = ZVExternalTextCreateString(t_record->keys[i], p_utf8_names, t_key_text) &&
                   ZVNameCreateAndRelease(t_key_text, t_key);
        }
        else
            t_ok = ZVNameCreateWithIndex(i + 1, t_key);
        t_ok = t_ok && t_record->strings[i].length >= 0 &&
               ZVExternalBytesCreateString(t_record->strings[i].bytes, uint32_t(t_record->strings[i].length),
                                           p_utf8_text, t_value) &&
               ZVArrayStoreValue(t_array, t_case, t_key, t_value);
        ZVValueRelease(t_key);
        ZVValueRelease(t_value);
    }
    t_ok = t_ok && t_variable->SetValue(t_array);
    ZVValueRelease(t_array);
    return Fail(r_error, t_ok ? kZVXErrorNone : kZVXErrorFailed);
}

// ---- The run loop.

struct RunloopAction
{
    // Both parts are kept because the screen removes an action by its function and context, while
    // the library holds a single handle.
    void (*callback)(void *);
    void *context;
};

char *AddRunloopAction(void *p_callback, void *p_context, void *p_handle, int *r_error)
{
    if (p_callback == nullptr || g_engine.screen == nullptr)
        return Fail(r_error);
    // The record becomes the library's handle and lives until RemoveRunloopAction deletes it. It
    // is deleted at once if the screen does not accept the action.
    RunloopAction *t_action = new (std::nothrow) RunloopAction{reinterpret_cast<void (*)(void *)>(p_callback), p_context};
    if (t_action == nullptr || !g_engine.screen->AddRunloopAction(t_action->callback, t_action->context))
    {
        delete t_action;
        return Fail(r_error);
    }
    if (p_handle != nullptr)
        *static_cast<void **>(p_handle) = t_action;
    return Done(r_error);
}

char *RemoveRunloopAction(void *p_handle, int *r_error)
{
    RunloopAction *t_action = static_cast<RunloopAction *>(p_handle);
    // The fields are read before the record is deleted, so the order matters. A null handle does
    // nothing and still reports success, and a handle must not be passed again after this.
    if (t_action != nullptr && g_engine.screen != nullptr)
        g_engine.screen->RemoveRunloopAction(t_action->callback, t_action->context);
    delete t_action;
    return Done(r_error);
}

// ---- Idle ticks: the default stack calls the library's function on every tick while it is open.

void (*s_idle_function)() = nullptr;
// The default stack at the time the callback was set; IdleTick does nothing while another stack is
// the default.
ZVStack *s_idle_stack = nullptr;
// Milliseconds between ticks, set by slot 2.
uint32_t s_idle_interval = 200;
double s_idle_last = 0;

void IdleTick(void *)
{
    if (s_idle_function == nullptr || s_idle_stack == nullptr || s_idle_stack != DefaultStack() ||
        !s_idle_stack->IsOpen())
        return;
    double t_now = ZVSystemGetTime();
    // Seconds are scaled to milliseconds: 0.15 s since the last tick is 150, below the initial
    // 200, so this pass is skipped.
    if ((t_now - s_idle_last) * 1000.0 < double(s_idle_interval))
        return;
    // Recorded before the call, so if the function runs the loop itself, for instance through slot
    // 25, the interval also holds off a nested tick.
    s_idle_last = t_now;
    s_idle_function();
    // Asked again because the library's function may have changed the default stack.
    if (s_idle_stack == DefaultStack())
        s_idle_stack->Message(ZVNAME("idle"));
}

char *SetIdleCallback(void *p_function, int *r_error)
{
    // While a function is already set, a new one only replaces it and IdleTick is not added to the
    // run loop again. A null function makes IdleTick return at once.
    bool t_first = s_idle_function == nullptr;
    s_idle_function = reinterpret_cast<void (*)()>(p_function);
    s_idle_stack = DefaultStack();
    s_idle_last = ZVSystemGetTime();
    if (t_first && g_engine.screen != nullptr)
        g_engine.screen->AddRunloopAction(IdleTick, nullptr);
    return Done(r_error);
}

// ---- Rectangles between a stack's card and the screen.

char *ConvertRect(void *p_window, void *p_rect, bool p_to_screen, int *r_error)
{
    // Converts the rectangle in place. With the stack at (100, 50), a card point (10, 20) becomes
    // (110, 70) on the screen, and the other direction subtracts the same origin.
    ZVXRect *t_rect = static_cast<ZVXRect *>(p_rect);
    ZVStack *t_stack = g_dispatcher != nullptr ? g_dispatcher->FindStackByWindow(p_window) : nullptr;
    if (t_stack == nullptr || t_rect == nullptr)
        return Fail(r_error);
    // The stack's rect is its content rectangle on the screen; the card's origin is its top left.
    const ZVRectangle &t_origin = t_stack->GetRect();
    int64_t t_left = int64_t(t_rect->left) + (p_to_screen ? t_origin.x : -int64_t(t_origin.x));
    int64_t t_top = int64_t(t_rect->top) + (p_to_screen ? t_origin.y : -int64_t(t_origin.y));
    auto t_clamp = [](int64_t p_value, int64_t p_low, int64_t p_high) {
        return int32_t(p_value < p_low ? p_low : p_value > p_high ? p_high : p_value);
    };
    // Positions are held to the signed 16-bit range and sizes to the unsigned one: a left of 40000
    // becomes 32767 and a width of -5 becomes 0.
    t_rect->left = t_clamp(t_left, -32768, 32767);
    t_rect->top = t_clamp(t_top, -32768, 32767);
    t_rect->width = t_clamp(t_rect->width, 0, 65535);
    t_rect->height = t_clamp(t_rect->height, 0, 65535);
    return Done(r_error);
}

// ---- Libraries and text.

char *LoadLibrary(void *p_name, void *p_handle, int *r_error)
{
    ZVStringRef t_name = nullptr;
    if (p_handle == nullptr || !ZVExternalTextCreateString(static_cast<const char *>(p_name), true, t_name))
        return Fail(r_error);
    ZVCustomValueRef t_library = nullptr;
    bool t_loaded = ZVSLibraryCreateWithPath(t_name, t_library);
    if (!t_loaded)
    {
        // A name that does not load as given is tried once more in the current directory: "foo.so"
        // becomes "./foo.so". On success the handle carries the library's reference, which slot 52
        // releases.
        ZVStringRef t_relative = nullptr;
        if (ZVStringFormat(t_relative, "./%@", t_name))
            t_loaded = ZVSLibraryCreateWithPath(t_relative, t_library);
        ZVValueRelease(t_relative);
    }
    ZVValueRelease(t_name);
    if (!t_loaded)
        return Fail(r_error);
    *static_cast<void **>(p_handle) = t_library;
    return Done(r_error);
}

char *LookupSymbol(void *p_handle, void *p_symbol, void *p_address, int *r_error)
{
    ZVStringRef t_symbol = nullptr;
    if (p_handle == nullptr || p_address == nullptr ||
        !ZVExternalTextCreateString(static_cast<const char *>(p_symbol), true, t_symbol))
        return Fail(r_error);
    void *t_address = ZVSLibraryLookupSymbol(static_cast<ZVCustomValueRef>(p_handle), t_symbol);
    ZVValueRelease(t_symbol);
    if (t_address == nullptr)
        return Fail(r_error);
    *static_cast<void **>(p_address) = t_address;
    return Done(r_error);
}

char *ConvertText(void *p_text, bool p_to_utf8, int *r_error)
{
    ZVStringRef t_string = nullptr;
    // The source encoding is the opposite of the target, hence the negated flag. Unlike Evaluate's
    // result, the converted text is registered with Temporary, so the library must not free it.
    if (!ZVExternalTextCreateString(static_cast<const char *>(p_text), !p_to_utf8, t_string))
        return Fail(r_error);
    char *t_result = static_cast<char *>(Temporary(ZVExternalStringCopyText(t_string, p_to_utf8)));
    ZVValueRelease(t_string);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

char *LibraryPath(void *p_handle, int *r_error)
{
    ZVStringRef t_path = nullptr;
    if (p_handle == nullptr || !ZVSLibraryCopyNativePath(static_cast<ZVCustomValueRef>(p_handle), t_path))
        return Fail(r_error);
    char *t_result = ZVExternalStringCopyText(t_path, true);
    ZVValueRelease(t_path);
    return t_result != nullptr ? Done(r_error, t_result) : Fail(r_error);
}

// The screen's connection to the windowing system (the X display), which an external may draw through;
// error 1 without a user interface.
char *QueryDisplay(void *p_handle, int *r_error)
{
    void *t_display = nullptr;
    if (p_handle == nullptr || g_engine.screen == nullptr || !g_engine.screen->GetNativeDisplay(t_display))
        return Fail(r_error);
    *static_cast<void **>(p_handle) = t_display;
    return Done(r_error);
}

// ---- The table. Each entry adapts the uniform signature to its operation.

#define ZVX_SLOT(body) [](void *a, void *b, void *c, int *e) -> char * { (void)a, (void)b, (void)c; body }

// The library calls these by position, so an entry must keep its index. The lambdas capture
// nothing, which lets them serve as plain function pointers; they work only with their arguments
// and the state at file level. Slots 28 to 50 repeat slots 3 to 22 with UTF-8 names and, for
// elements and arrays, a choice of UTF-8 or native values.
ZVXCallback s_callbacks[kZVXCallbackCount] = {
    /* 0 */ ZVX_SLOT(return SetIdleCallback(a, e);),
    /* 1 */ nullptr,
    /* 2 */ ZVX_SLOT(s_idle_interval = uint32_t(reinterpret_cast<uintptr_t>(a)); return Done(e);),
    /* 3 */ ZVX_SLOT(return SendCardMessage(a, false, e);),
    /* 4 */ ZVX_SLOT(return SendCardMessage(a, false, e);),
    /* 5 */ ZVX_SLOT(return Evaluate(a, false, e);),
    /* 6 */ ZVX_SLOT(return GetGlobal(a, false, e);),
    /* 7 */ ZVX_SLOT(return SetGlobal(a, b, false, e);),
    /* 8 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorExpression, false, e);),
    /* 9 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorExpression, false, e);),
    /* 10 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorId, false, e);),
    /* 11 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorExpression, false, e);),
    /* 12 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorExpression, false, e);),
    /* 13 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorId, false, e);),
    /* 14 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorExpression, false, e);),
    /* 15 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorExpression, false, e);),
    /* 16 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorId, false, e);),
    /* 17 */ ZVX_SLOT(return GetVariable(a, false, e);),
    /* 18 */ ZVX_SLOT(return SetVariable(a, b, false, e);),
    /* 19 */ ZVX_SLOT(return GetElement(a, b, c, false, false, e);),
    /* 20 */ ZVX_SLOT(return SetElement(a, b, c, false, false, e);),
    /* 21 */ ZVX_SLOT(return GetArray(a, c, false, false, e);),
    /* 22 */ ZVX_SLOT(return SetArray(a, c, false, false, e);),
    /* 23 */ ZVX_SLOT(return AddRunloopAction(a, b, c, e);),
    /* 24 */ ZVX_SLOT(return RemoveRunloopAction(a, e);),
    /* 25 */ ZVX_SLOT(if (g_engine.screen != nullptr) g_engine.screen->Wait(60.0, true, true); return Done(e);),
    /* 26 */ ZVX_SLOT(return ConvertRect(a, b, true, e);),
    /* 27 */ ZVX_SLOT(return ConvertRect(a, b, false, e);),
    /* 28 */ ZVX_SLOT(return SendCardMessage(a, true, e);),
    /* 29 */ ZVX_SLOT(return Evaluate(a, true, e);),
    /* 30 */ ZVX_SLOT(return GetGlobal(a, true, e);),
    /* 31 */ ZVX_SLOT(return SetGlobal(a, b, true, e);),
    /* 32 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorExpression, true, e);),
    /* 33 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorExpression, true, e);),
    /* 34 */ ZVX_SLOT(return GetFieldText(a, b, kDesignatorId, true, e);),
    /* 35 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorExpression, true, e);),
    /* 36 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorExpression, true, e);),
    /* 37 */ ZVX_SLOT(return SetFieldText(a, b, c, kDesignatorId, true, e);),
    /* 38 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorExpression, true, e);),
    /* 39 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorExpression, true, e);),
    /* 40 */ ZVX_SLOT(return RedrawImage(a, b, kDesignatorId, true, e);),
    /* 41 */ ZVX_SLOT(return GetVariable(a, true, e);),
    /* 42 */ ZVX_SLOT(return SetVariable(a, b, true, e);),
    /* 43 */ ZVX_SLOT(return GetElement(a, b, c, true, true, e);),
    /* 44 */ ZVX_SLOT(return GetElement(a, b, c, true, false, e);),
    /* 45 */ ZVX_SLOT(return SetElement(a, b, c, true, true, e);),
    /* 46 */ ZVX_SLOT(return SetElement(a, b, c, true, false, e);),
    /* 47 */ ZVX_SLOT(return GetArray(a, c, true, true, e);),
    /* 48 */ ZVX_SLOT(return GetArray(a, c, true, false, e);),
    /* 49 */ ZVX_SLOT(return SetArray(a, c, true, true, e);),
    /* 50 */ ZVX_SLOT(return SetArray(a, c, true, false, e);),
    /* 51 */ ZVX_SLOT(return LoadLibrary(a, b, e);),
    /* 52 */ ZVX_SLOT(ZVValueRelease(static_cast<ZVCustomValueRef>(a)); return Done(e);),
    /* 53 */ ZVX_SLOT(return LookupSymbol(a, b, c, e);),
    /* 54 */ ZVX_SLOT(return QueryDisplay(c, e);),
    /* 55 */ ZVX_SLOT(return ConvertText(a, true, e);),
    /* 56 */ ZVX_SLOT(return ConvertText(a, false, e);),
    /* 57 */ ZVX_SLOT(return LibraryPath(a, e);),
    /* 58 */ nullptr,
};

#undef ZVX_SLOT

// The security table: files by the secure mode's disk check, hosts by its network check, libraries always.
bool CanAccessFiles(const char *)
{
    return ZVSecureModeCanAccessDisk();
}

bool CanAccessHost(const char *)
{
    return ZVSecureModeCanAccessNetwork();
}

bool CanAccessLibrary(const char *)
{
    return true;
}

void *s_security[7] = {
    reinterpret_cast<void *>(CanAccessFiles), reinterpret_cast<void *>(CanAccessHost),
    reinterpret_cast<void *>(CanAccessLibrary), reinterpret_cast<void *>(CanAccessFiles),
    reinterpret_cast<void *>(CanAccessHost), reinterpret_cast<void *>(CanAccessLibrary), nullptr,
};

// In a handler's type letter the case carries the encoding: upper case means native text, lower
// case UTF-8.
bool IsUpper(char p_char)
{
    return p_char >= 'A' && p_char <= 'Z';
}

char Upper(char p_char)
{
    return p_char >= 'a' && p_char <= 'z' ? char(p_char - 'a' + 'A') : p_char;
}

} // namespace

ZVXCallback *ZVXtableExternal::GetCallbacks()
{
    return s_callbacks;
}

bool ZVXtableExternal::Prepare()
{
    // The interface version is announced before getXtable is called, and a library without this
    // entry is simply not told.
    if (auto t_version = reinterpret_cast<ZVXSetInterfaceVersionFunction>(LookupSymbol("setExternalInterfaceVersion")))
        t_version(5);
    auto t_get = reinterpret_cast<ZVXGetXtableFunction>(LookupSymbol("getXtable"));
    if (t_get == nullptr)
        return false;
    // The library can fill in its name, its handler table and its own free function, and it
    // receives the C allocator's free for blocks it gets from callbacks.
    t_get(s_callbacks, free, &m_name, &m_table, &m_free);
    if (auto t_configure = reinterpret_cast<ZVXConfigureSecurityFunction>(LookupSymbol("configureSecurity")))
        t_configure(s_security);
    // Optional: Finalize skips the call when the library has no such entry.
    m_shutdown = reinterpret_cast<ZVXShutdownFunction>(LookupSymbol("shutdownXtable"));
    return true;
}

void ZVXtableExternal::Finalize()
{
    if (m_shutdown != nullptr)
        m_shutdown();
}

ZVExternalHandlerType ZVXtableExternal::GetHandlerType(uint32_t p_index) const
{
    // Only the first letter counts, in either case. A missing type is taken as a function.
    const char *t_type = m_table[p_index].type;
    return t_type != nullptr && Upper(t_type[0]) == 'C' ? kZVExternalHandlerTypeCommand
                                                        : kZVExternalHandlerTypeFunction;
}

bool ZVXtableExternal::ListHandlers(ListCallback p_callback, void *p_context) const
{
    if (m_table == nullptr)
        return true;
    // The table has no count; an entry with a null or empty name ends it. The index passed on is
    // the position in this table, which Handle needs unchanged.
    for (uint32_t i = 0; m_table[i].name != nullptr && m_table[i].name[0] != '\0'; i++)
    {
        const char *t_type = m_table[i].type != nullptr ? m_table[i].type : "";
        // An entry of native text gives way to one of the same name in UTF-8.
        if (IsUpper(t_type[0]))
        {
            bool t_shadowed = false;
            // With "sum" present as types F and f, the F entry is skipped and the f entry is
            // reported. Names must match exactly, and the comparison covers commands and functions
            // alike.
            for (uint32_t j = 0; !t_shadowed && m_table[j].name != nullptr && m_table[j].name[0] != '\0'; j++)
                t_shadowed = j != i && m_table[j].type != nullptr && !IsUpper(m_table[j].type[0]) &&
                             strcmp(m_table[j].name, m_table[i].name) == 0;
            if (t_shadowed)
                continue;
        }
        if (!p_callback(p_context, GetHandlerType(i), m_table[i].name, i))
            return false;
    }
    return true;
}

ZVExecStatus ZVXtableExternal::Handle(ZVObject *, ZVExternalHandlerType p_type, uint32_t p_index,
                                      ZVParameter *p_parameters)
{
    const ZVXTableEntry &t_entry = m_table[p_index];
    char t_letter = t_entry.type != nullptr ? t_entry.type[0] : '\0';
    // The caller's type has to agree with the entry's letter: F or f for a function, C or c for a
    // command. An entry without a type or a function pointer is not handled.
    if (Upper(t_letter) != (p_type == kZVExternalHandlerTypeFunction ? 'F' : 'C') || t_entry.handler == nullptr)
        return kZVExecStatusNotHandled;
    bool t_utf8 = !IsUpper(t_letter);
    ZVExecContext *t_context = ZVExecGetCallingContext();
    if (t_context == nullptr)
        return kZVExecStatusError;

    std::vector<char *> t_arguments;
    bool t_ok = true;
    for (ZVParameter *t_parameter = p_parameters; t_ok && t_parameter != nullptr; t_parameter = t_parameter->GetNext())
    {
        ZVStringRef t_text = nullptr;
        ZVStringRef t_normal = nullptr;
        t_ok = t_parameter->EvalAsString(*t_context, t_text);
        char *t_argument = nullptr;
        if (t_ok)
        {
            // Composed characters suit the native encoding: an e followed by a combining accent
            // becomes one character that a single-byte set may hold. If normalizing fails, the
            // text is copied as it stands.
            if (!t_utf8 && ZVStringNormalizedCopyNFC(t_text, t_normal))
                t_argument = ZVExternalStringCopyText(t_normal, false);
            else
                t_argument = ZVExternalStringCopyText(t_text, t_utf8);
            t_ok = t_argument != nullptr;
        }
        ZVValueRelease(t_text);
        ZVValueRelease(t_normal);
        if (t_ok)
            t_arguments.push_back(t_argument);
    }
    if (!t_ok)
    {
        for (char *t_argument : t_arguments)
            free(t_argument);
        return kZVExecStatusError;
    }

    std::vector<void *> t_temporaries;
    // A callback can run script that calls another external, so the outer call's list is saved and
    // put back. Each call thereby frees just the blocks registered during it.
    std::vector<void *> *t_outer = s_temporaries;
    s_temporaries = &t_temporaries;
    char *t_result = nullptr;
    bool t_pass = false, t_error = false;
    // The preset values stand if the library writes nothing: no result, no pass and no error. The
    // arguments are freed after the call, so the library must not keep pointers to them.
    t_entry.handler(t_arguments.data(), int(t_arguments.size()), &t_result, &t_pass, &t_error);
    s_temporaries = t_outer;
    for (void *t_block : t_temporaries)
        free(t_block);
    for (char *t_argument : t_arguments)
        free(t_argument);

    ZVStringRef t_text = nullptr;
    // Decoded before the block is released, since the library's own free function gives it back
    // right after.
    if (t_result != nullptr)
        ZVExternalTextCreateString(t_result, t_utf8, t_text);
    if (t_result != nullptr && m_free != nullptr)
        m_free(t_result);
    if (t_error)
    {
        // An error outweighs a pass request. The result text becomes the detail of the error, and
        // SetResult is not reached.
        t_context->Throw(kExecErrorExternalHandler, t_text != nullptr ? t_text : ZVSTR(""));
        ZVValueRelease(t_text);
        return kZVExecStatusError;
    }
    // Without a usable text the result is set to empty, so the script does not see one left from
    // an earlier call. This happens for a pass as well.
    if (t_text != nullptr)
        t_context->SetResult(t_text);
    else
        t_context->SetResult(kZVEmptyString);
    ZVValueRelease(t_text);
    return t_pass ? kZVExecStatusPass : kZVExecStatusNormal;
}
