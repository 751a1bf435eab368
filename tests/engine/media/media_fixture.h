// Records built by hand for the media objects, and the streams they are read from and written to.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/object_record.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "tests/engine/stacks/stack_fixture.h"

typedef std::vector<uint8_t> Bytes;

inline void AppendBig32(Bytes &x_bytes, uint32_t p_value)
{
    x_bytes.insert(x_bytes.end(), {uint8_t(p_value >> 24), uint8_t(p_value >> 16), uint8_t(p_value >> 8),
                                   uint8_t(p_value)});
}

inline void AppendBig16(Bytes &x_bytes, uint16_t p_value)
{
    x_bytes.insert(x_bytes.end(), {uint8_t(p_value >> 8), uint8_t(p_value)});
}

// A new-form string (short lengths only) or name.
inline void AppendString(Bytes &x_bytes, const std::string &p_text)
{
    AppendBig16(x_bytes, uint16_t(p_text.size()));
    x_bytes.insert(x_bytes.end(), p_text.begin(), p_text.end());
}

// The object part of a record in the 7000 layout: id, name, flags, no colours or patterns, the attribute
// word (0x8000 announces custom property sets after the record), a rectangle, the check byte.
inline Bytes ObjectPart7000(uint32_t p_id, const std::string &p_name, uint32_t p_flags, bool p_sets = false)
{
    Bytes t_bytes;
    AppendBig32(t_bytes, p_id);
    AppendString(t_bytes, p_name);
    AppendBig32(t_bytes, p_flags);
    t_bytes.insert(t_bytes.end(), {0, 0, 0, 0, uint8_t(p_sets ? 0x80 : 0), 0, 0, 10, 0, 20, 0, 30, 0, 40});
    t_bytes.push_back(ZVObjectRecordCheckByte(p_id, p_flags));
    return t_bytes;
}

// One custom property set record from 7000: tag 24, the empty set name, the array {k: "v"} as a typed
// value.
inline Bytes PropertySetRecord()
{
    return Bytes{24, 0, 0, 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'};
}

inline void Append(Bytes &x_bytes, const Bytes &p_more)
{
    x_bytes.insert(x_bytes.end(), p_more.begin(), p_more.end());
}

// An input stream over the bytes (which must outlive it).
inline ZVStreamRef InputOver(const Bytes &p_bytes)
{
    ZVStreamRef t_stream = nullptr;
    EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream));
    return t_stream;
}

// The bytes left unread in an input stream.
inline size_t Unread(ZVStreamRef p_stream)
{
    size_t t_count = 0;
    EXPECT_TRUE(ZVStreamGetAvailableForRead(p_stream, t_count));
    return t_count;
}

// What p_write puts into a new memory stream.
template <typename F> Bytes Written(F &&p_write, ZVIOStatus p_expected = kZVIOStatusNormal)
{
    ZVAutoRelease<ZVStreamRef> t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    EXPECT_EQ(p_write(t_stream.Get()), p_expected);
    void *t_buffer = nullptr;
    size_t t_length = 0;
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream.Get(), t_buffer, t_length));
    Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
    ZVMemoryDeallocate(t_buffer);
    return t_bytes;
}

inline std::string Text(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return "";
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// Runs the body as the handler "test" of a real stack (so that "player 1" is a control of its current
// card), with the globals gR, gS, gT and gLog declared; the errors stay in the list.
inline ZVExecStatus RunInStack(ZVStack *p_stack, const std::string &p_body)
{
    g_exec_errors.Clear();
    std::string t_script = "on test\n  global gR, gS, gT, gLog\n" + p_body + "\nend test\n";
    ZVAutoRelease<ZVStringRef> t_text;
    EXPECT_TRUE(ZVStringCreateWithCString(t_script.c_str(), t_text.Out()));
    p_stack->SetScriptText(t_text.Get());
    EXPECT_TRUE(p_stack->ParseScript(false, true)) << t_script;
    ZVEngineSetDefaultStack(p_stack);
    FILE *t_errors = std::tmpfile();
    ZVMessagePathSetErrorStream(t_errors);
    ZVExecStatus t_status = ZVObjectMessage(p_stack, ZVNAME("test"), nullptr, true, true, false);
    ZVMessagePathSetErrorStream(nullptr);
    if (t_errors != nullptr)
        std::fclose(t_errors);
    return t_status;
}
