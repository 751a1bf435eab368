// Resolving a text that names an object ("button 1 of card 2", a long id) in the scope of a running
// context, for the readers of object references held as text: behaviors, breakpoints, watches and the
// navigation commands.
#include "engine/objects/object_properties.h"

#include "engine/objects/object_text_services.h"

#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_point.h"
#include "foundation/error.h"

static bool ResolveObjectText(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *&r_object, uint32_t &r_part)
{
    r_object = nullptr;
    r_part = 0;
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    // The whole text must be one chunk expression; a text that only begins like one names nothing.
    ZVChunk t_chunk(false);
    bool t_parsed;
    {
        ZVErrorSuppression t_quiet;
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointForContext(x_context, p_text);
        t_parsed = t_chunk.Parse(t_point, false) == kZVParseStatusNormal;
        ZVTokenType t_type;
        if (t_parsed && t_point.Next(t_type) == kZVParseStatusNormal)
            t_parsed = false;
    }
    if (!t_parsed)
        return false;
    // Resolving reports nothing: a reference that designates no object is an answer, not an error.
    ZVExecStatus t_status = x_context.GetStatus();
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    bool t_found;
    {
        ZVErrorSuppression t_quiet;
        t_found = t_chunk.ResolveObject(x_context, t_object, t_part, false) && t_object != nullptr;
    }
    x_context.SetStatus(t_status);
    if (!t_found)
        return false;
    r_object = t_object;
    r_part = t_part;
    return true;
}

// The chunk parser is the resolver; the debugger's tests put in one over their stand-in objects.
static constexpr ZVObjectTextServices kDefaults = {ResolveObjectText};
constinit ZVSeam<ZVObjectTextServices> g_zv_object_text_services("object text", kDefaults);

bool ZVInterfaceResolveObjectText(ZVExecContext &x_context, ZVStringRef p_text, ZVObject *&r_object,
                                  uint32_t &r_part)
{
    return g_zv_object_text_services->resolve(x_context, p_text, r_object, r_part);
}
