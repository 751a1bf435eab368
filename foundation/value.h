// The foundation's value model: the handle types, type codes and the calls that work on any value.
#pragma once

#include <cstddef>
#include <cstdint>

// UTF-16 code unit, native (Windows-1252) byte and Unicode scalar.
typedef char16_t unichar_t;
typedef char char_t;
typedef uint8_t byte_t;
typedef uint32_t codepoint_t;

// Any foundation value. Typed handles convert to it implicitly; the reverse needs a cast.
typedef void *ZVValueRef;

typedef struct __ZVBoolean *ZVBooleanRef;
typedef struct __ZVNumber *ZVNumberRef;
typedef struct __ZVName *ZVNameRef;
typedef struct __ZVString *ZVStringRef;
typedef struct __ZVData *ZVDataRef;
typedef struct __ZVArray *ZVArrayRef;
typedef struct __ZVList *ZVListRef;
typedef struct __ZVSet *ZVSetRef;
typedef struct __ZVProperList *ZVProperListRef;
typedef struct __ZVCustomValue *ZVCustomValueRef;
typedef struct __ZVRecord *ZVRecordRef;
typedef struct __ZVHandler *ZVHandlerRef;
typedef struct __ZVTypeInfo *ZVTypeInfoRef;
typedef struct __ZVError *ZVErrorRef;
typedef struct __ZVForeignValue *ZVForeignValueRef;
typedef ZVCustomValueRef ZVStreamRef;

enum ZVValueTypeCode : uint32_t
{
    kZVValueTypeCodeNull = 0,
    kZVValueTypeCodeBoolean = 1,
    kZVValueTypeCodeNumber = 2,
    kZVValueTypeCodeName = 3,
    kZVValueTypeCodeString = 4,
    kZVValueTypeCodeData = 5,
    kZVValueTypeCodeArray = 6,
    kZVValueTypeCodeList = 7,
    kZVValueTypeCodeSet = 8,
    kZVValueTypeCodeProperList = 9,
    kZVValueTypeCodeCustom = 10,
    kZVValueTypeCodeRecord = 11,
    kZVValueTypeCodeHandler = 12,
    kZVValueTypeCodeTypeInfo = 13,
    kZVValueTypeCodeError = 14,
    kZVValueTypeCodeForeignValue = 15,
};

// {offset, length} in storage units; the end saturates, so a length of 0xFFFFFFFF reaches the end.
struct ZVRange
{
    uint32_t offset;
    uint32_t length;
};

inline ZVRange ZVRangeMake(uint32_t p_offset, uint32_t p_length)
{
    return ZVRange{p_offset, p_length};
}
ZVRange ZVRangeMakeFromBounds(uint32_t p_start, uint32_t p_end);

// A pointer and a count, for the hash overloads and the calls that take a run of elements.
template <typename T> struct ZVSpan
{
    T *data;
    size_t size;
};

// The shared constants, alive between the foundation's initialise and finalise.
extern ZVValueRef kZVNull;
extern ZVBooleanRef kZVTrue;
extern ZVBooleanRef kZVFalse;

ZVValueRef ZVValueRetain(ZVValueRef p_value);
void ZVValueRelease(ZVValueRef p_value);
uint32_t ZVValueGetRetainCount(ZVValueRef p_value);
ZVValueTypeCode ZVValueGetTypeCode(ZVValueRef p_value);
ZVTypeInfoRef ZVValueGetTypeInfo(ZVValueRef p_value);
bool ZVValueIsMutable(ZVValueRef p_value);
bool ZVValueCopy(ZVValueRef p_value, ZVValueRef &r_copy);
bool ZVValueCopyAndRelease(ZVValueRef p_value, ZVValueRef &r_copy);
bool ZVValueMutableCopy(ZVValueRef p_value, ZVValueRef &r_copy);
bool ZVValueMutableCopyAndRelease(ZVValueRef p_value, ZVValueRef &r_copy);
bool ZVValueIsEqualTo(ZVValueRef p_left, ZVValueRef p_right);
uint32_t ZVValueHash(ZVValueRef p_value);
bool ZVValueCopyDescription(ZVValueRef p_value, ZVStringRef &r_description);
bool ZVValueIsUnique(ZVValueRef p_value);
bool ZVValueInter(ZVValueRef p_value, ZVValueRef &r_unique);
bool ZVValueInterAndRelease(ZVValueRef p_value, ZVValueRef &r_unique);
bool ZVValueCreateCustom(ZVTypeInfoRef p_type_info, size_t p_payload_size, ZVCustomValueRef &r_value);
void ZVValueLog(ZVValueRef p_value);
bool ZVBooleanCreateWithBool(bool p_flag, ZVBooleanRef &r_boolean);

// Typed forms, so that a caller keeps its handle's type.
template <typename T> inline T *ZVValueRetain(T *p_value)
{
    return static_cast<T *>(ZVValueRetain(static_cast<ZVValueRef>(p_value)));
}

// Releases what a local owns when the scope ends; Take hands the reference on.
template <typename T> class ZVAutoRelease
{
  public:
    ZVAutoRelease() = default;
    explicit ZVAutoRelease(T p_value) : m_value(p_value) {}
    ~ZVAutoRelease() { ZVValueRelease(m_value); }
    ZVAutoRelease(const ZVAutoRelease &) = delete;
    ZVAutoRelease &operator=(const ZVAutoRelease &) = delete;
    T &Out() { ZVValueRelease(m_value); m_value = nullptr; return m_value; }
    T Get() const { return m_value; }
    T Take() { T t_value = m_value; m_value = nullptr; return t_value; }
    void Reset(T p_value = nullptr) { ZVValueRelease(m_value); m_value = p_value; }
    operator T() const { return m_value; }

  private:
    T m_value = nullptr;
};
