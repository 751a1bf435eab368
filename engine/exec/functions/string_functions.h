// The text functions with a parse or evaluation of their own: the chunk offsets, the text and Unicode
// encodings, and the parameter-list functions format, binaryencode, binarydecode, matchtext and matchchunk.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "engine/script/functions/function.h"

class ZVParameter;

// The offset functions, told apart by their chunk type (line 61 to byte 71).
class ZVFuncChunkOffset : public ZVFunction
{
  public:
    ZVFuncChunkOffset(uint32_t p_id, ZVChunkType p_type) : ZVFunction(p_id), m_type(p_type) {}
    ~ZVFuncChunkOffset() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    ZVChunkType GetChunkType() const { return m_type; }

  protected:
    uint32_t GetSlotCount() const override { return 3; }
    ZVExpression *GetSlot(uint32_t p_index) const override { return m_slots[p_index]; }

  private:
    ZVChunkType m_type;
    ZVExpression *m_slots[3] = {};
};

// textdecode, textencode, unidecode, uniencode: a value and an optional encoding or language.
class ZVFuncEncoding : public ZVFunction
{
  public:
    explicit ZVFuncEncoding(uint32_t p_id) : ZVFunction(p_id) {}
    ~ZVFuncEncoding() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return 2; }
    ZVExpression *GetSlot(uint32_t p_index) const override { return p_index == 0 ? m_value : m_encoding; }

  private:
    ZVExpression *m_value = nullptr;
    ZVExpression *m_encoding = nullptr;
};
using ZVFuncTextDecode = ZVFuncEncoding;
using ZVFuncTextEncode = ZVFuncEncoding;
using ZVFuncUniDecode = ZVFuncEncoding;
using ZVFuncUniEncode = ZVFuncEncoding;

// The functions over a parameter list: "(" parameters ")", "the" not accepted.
class ZVFuncParameters : public ZVFunction
{
  public:
    ZVFuncParameters(uint32_t p_id, uint16_t p_code, uint32_t p_minimum)
        : ZVFunction(p_id), m_code(p_code), m_minimum(p_minimum)
    {
    }
    ~ZVFuncParameters() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    uint32_t GetParameterCount() const;

  protected:
    uint32_t GetSlotCount() const override { return GetParameterCount(); }
    ZVExpression *GetSlot(uint32_t p_index) const override;

    ZVParameter *m_parameters = nullptr;
    uint16_t m_code;
    uint32_t m_minimum;
};

class ZVFuncFormat : public ZVFuncParameters
{
  public:
    ZVFuncFormat() : ZVFuncParameters(78, 140, 1) {}
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
};

class ZVFuncBinaryEncode : public ZVFuncParameters
{
  public:
    ZVFuncBinaryEncode() : ZVFuncParameters(17, 29, 1) {}
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
};

class ZVFuncBinaryDecode : public ZVFuncParameters
{
  public:
    ZVFuncBinaryDecode() : ZVFuncParameters(16, 28, 1) {}
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
};

// matchtext (flag 0) and matchchunk (flag 1).
class ZVFuncMatchText : public ZVFuncParameters
{
  public:
    explicit ZVFuncMatchText(bool p_chunk) : ZVFuncParameters(p_chunk ? 118 : 119, 237, 2), m_chunk(p_chunk) {}
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    bool IsChunkForm() const { return m_chunk; }

  private:
    bool m_chunk;
};

// The length function: the table's node, whose number is also had at hand (EvalReadyReal) when its argument
// is a text at hand or one line or item of one, without the argument's text being made.
class ZVFuncLength : public ZVFuncTable
{
  public:
    ZVFuncLength(const ZVFunctionRow &p_row, const ZVFunctionThunks &p_thunks) : ZVFuncTable(p_row, p_thunks) {}
    bool EvalReadyReal(ZVExecContext &x_context, double &r_real) override;
};

// The node of a string function id with a class of its own; null for other ids.
ZVExpression *ZVStringFunctionCreate(uint32_t p_id);
