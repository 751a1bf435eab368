// The stack a script benchmark sends its messages to: a stack object under a root object of its own, with
// no card, so that the message path runs the stack's script and then ends.
#pragma once

#include <string>

#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "foundation/string.h"

class BenchStack : public ZVObject
{
  public:
    // A null owner makes the root, which answers as no chunk at all.
    explicit BenchStack(ZVObject *p_owner) : m_owner_is_root(p_owner == nullptr) { SetOwner(p_owner); }
    ZVChunkType GetType() const override { return m_owner_is_root ? kZVChunkTypeNone : kZVChunkTypeStack; }
    ZVObjectHandle GetStack() override { return m_owner_is_root ? ZVObject::GetStack() : GetHandle(); }
    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from) override
    {
        return ZVObjectHandleBase(this, p_kind, p_name, p_parameters, p_pass_from);
    }
    // Whether the script parsed.
    bool SetScript(const std::string &p_script)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVStringCreateWithCString(p_script.c_str(), t_text.Out()))
            return false;
        SetScriptText(t_text.Get());
        return ParseScript(false, true);
    }

  private:
    bool m_owner_is_root;
};
