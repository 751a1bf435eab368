// The object references of scripts that name a control inside a card or a group ("group 2", "field "name"
// of group "nav"", "button id 1003").
#include "engine/controls/control_lookup.h"

#include "engine/controls/group.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "foundation/name.h"
#include "foundation/string_format.h"

namespace
{
// The group lookup throws this whatever made it come up empty; the lookup by noun throws the one
// below, even when the noun is a group.
constexpr uint32_t kZVExecErrorNoGroup = 87;
constexpr uint32_t kZVExecErrorNoControl = 89;

// Answers null for each kind of failure: a parent that is neither card nor group, a missing name,
// a failed format or no match. The two callers turn that null into their own error.
ZVObject *FindIn(ZVObject *p_parent, const ZVChunkObjectQuery &p_query, uint32_t p_type)
{
    if (ZVCard *t_card = ZVCardCast(p_parent))
    {
        if (p_query.kind == kZVChunkPartById)
        {
            // The card's lookup takes its argument as text, so id 1003 is passed as "1003", while
            // a group below takes the number itself. The auto release frees the text on return.
            ZVAutoRelease<ZVStringRef> t_id;
            if (!ZVStringFormat(t_id.Out(), "%u", p_query.id))
                return nullptr;
            return t_card->GetObjectByChunk(kZVChunkPartById, t_id.Get(), p_type, p_query.qualifier);
        }
        if (p_query.kind == kZVChunkPartByExpression)
        {
            // A query can come without a name; it then finds nothing, and no null name reaches
            // ZVNameGetString.
            if (p_query.name == nullptr)
                return nullptr;
            return t_card->GetObjectByChunk(kZVChunkPartByExpression, ZVNameGetString(p_query.name), p_type,
                                            p_query.qualifier);
        }
        // For the remaining kinds the position is in the kind itself, so no text goes along.
        return t_card->GetObjectByChunk(p_query.kind, nullptr, p_type, p_query.qualifier);
    }
    if (ZVGroup *t_group = ZVGroupCast(p_parent))
    {
        // The query's qualifier plays no part in a group; only the card's lookups take it.
        if (p_query.kind == kZVChunkPartById)
            return t_group->GetChildById(p_query.id, p_type);
        if (p_query.kind == kZVChunkPartByExpression)
            return p_query.name != nullptr ? t_group->GetChildByName(ZVNameGetString(p_query.name), p_type)
                                           : nullptr;
        return t_group->GetChildByOrdinal(p_query.kind, p_type);
    }
    return nullptr;
}
} // namespace

// Any control kind: the query's noun is the type (49 any control).
bool ZVInterfaceEvalControlByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                   ZVObject *&r_control)
{
    // Written before the test, so the caller's reference is null whenever this answers false.
    r_control = FindIn(p_parent, p_query, p_query.noun);
    if (r_control != nullptr)
        return true;
    x_context.Throw(kZVExecErrorNoControl);
    return false;
}

bool ZVInterfaceEvalGroupByChunk(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                                 ZVObject *&r_group)
{
    // The type is fixed here and the query's noun is not read.
    r_group = FindIn(p_parent, p_query, kZVChunkTypeGroup);
    if (r_group != nullptr)
        return true;
    x_context.Throw(kZVExecErrorNoGroup);
    return false;
}
