// Control records for the control classes' tests: a record built field by field from its layout, and a
// control's record as the stack writer produces it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "tests/engine/stacks/stack_fixture.h"

typedef std::vector<uint8_t> Bytes;

// A record built field by field, big-endian as the stack file holds it.
class RecordBuilder
{
  public:
    RecordBuilder() { EXPECT_TRUE(ZVMemoryOutputStreamCreate(m_stream.Out())); }
    ZVStreamRef Stream() const { return m_stream.Get(); }
    RecordBuilder &U8(uint8_t p_value)
    {
        EXPECT_EQ(ZVIOWriteUInt8(Stream(), p_value), kZVIOStatusNormal);
        return *this;
    }
    RecordBuilder &U16(uint16_t p_value)
    {
        EXPECT_EQ(ZVIOWriteUInt16(Stream(), p_value), kZVIOStatusNormal);
        return *this;
    }
    RecordBuilder &Text(const char *p_text)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
        EXPECT_EQ(ZVIOWriteString(Stream(), t_text.Get()), kZVIOStatusNormal);
        return *this;
    }
    // The object part of the prototype, as every control record starts after its tag.
    RecordBuilder &ObjectPart(ZVObject *p_prototype, uint32_t p_version)
    {
        EXPECT_EQ(ZVObjectSave(p_prototype, Stream(), false, false, p_version), kZVIOStatusNormal);
        return *this;
    }
    RecordBuilder &PropertySets(ZVObject *p_prototype, uint32_t p_version)
    {
        EXPECT_EQ(ZVObjectSavePropertySetRecords(p_prototype, Stream(), p_version), kZVIOStatusNormal);
        return *this;
    }
    Bytes Finish()
    {
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(Stream(), t_buffer, t_length));
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

  private:
    ZVAutoRelease<ZVStreamRef> m_stream;
};

inline Bytes SaveRecord(ZVObject *p_control, uint32_t p_version)
{
    RecordBuilder t_out;
    EXPECT_EQ(ZVControlSaveRecord(p_control, t_out.Stream(), 0, p_version), kZVIOStatusNormal);
    return t_out.Finish();
}

// Controls read from records in a fixture whose main stack owns them; they are deleted at the end.
class ControlRecordTest : public StackTest
{
  protected:
    void TearDown() override
    {
        for (ZVObject *t_object : m_loose)
            delete t_object;
        m_loose.clear();
        StackTest::TearDown();
    }

    // Reads a record (tag first) as a stack's reader does; a control that is read must end the bytes.
    ZVObject *LoadRecord(const Bytes &p_bytes, uint32_t p_version, ZVIOStatus p_expected = kZVIOStatusNormal)
    {
        ZVAutoRelease<ZVStreamRef> t_stream;
        EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream.Out()));
        uint8_t t_tag = 0;
        EXPECT_EQ(ZVIOReadUInt8(t_stream.Get(), t_tag), kZVIOStatusNormal);
        ZVObject *t_control = nullptr;
        EXPECT_EQ(ZVControlLoadRecord(m_main, t_stream.Get(), p_version, t_tag, t_control), p_expected);
        if (t_control != nullptr)
        {
            m_loose.push_back(t_control);
            size_t t_left = 1;
            EXPECT_TRUE(ZVStreamGetAvailableForRead(t_stream.Get(), t_left));
            EXPECT_EQ(t_left, 0u) << "the record was not read to its end";
        }
        return t_control;
    }

    // The fixture deletes the object at the end.
    template <typename T> T *Keep(T *p_object)
    {
        m_loose.push_back(p_object);
        return p_object;
    }

    std::vector<ZVObject *> m_loose;
};
