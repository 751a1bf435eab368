// The functions over objects, the message path and clipboard keys: an object reference, a point or a special
// word instead of plain value arguments.
#pragma once

#include <cstdint>

#include "engine/script/functions/function.h"

// A forward declaration is enough for the pointers below, but deleting a ZVChunk needs the full
// type, so the destructors stay out of line.
class ZVChunk;

// exists, owner, textheightsum (object required) and selectedchunk, selectedline, selectedloc, selectedtext
// (object optional): "of" object, or "(" [object] ")".
class ZVFuncObjectArgument : public ZVFunction
{
  public:
    explicit ZVFuncObjectArgument(uint32_t p_id) : ZVFunction(p_id) {}
    ~ZVFuncObjectArgument() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return 1; }
    // Gives null when the script named no object, although the count is still 1.
    ZVExpression *GetSlot(uint32_t) const override;

  private:
    bool IsObjectOptional() const;
    // Owned. Null after a successful Parse only for the four selected functions, and there it
    // means the form without an object.
    ZVChunk *m_object = nullptr;
};

#define ZV_OBJECT_FUNCTION_CLASS(NAME, ID)                                                                   \
    class NAME : public ZVFuncObjectArgument                                                                 \
    {                                                                                                        \
      public:                                                                                                \
        NAME() : ZVFuncObjectArgument(ID) {}                                                                 \
    };
// The ids must equal the constants in object_functions.cpp, since Parse and Eval choose their
// branch by m_id. The subclasses add nothing else.
ZV_OBJECT_FUNCTION_CLASS(ZVFuncExists, 64)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncOwner, 159)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncTextHeightSum, 236)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncSelectedChunk, 194)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncSelectedLine, 197)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncSelectedLoc, 198)
ZV_OBJECT_FUNCTION_CLASS(ZVFuncSelectedText, 199)
#undef ZV_OBJECT_FUNCTION_CLASS

// within(object, point).
class ZVFuncWithin : public ZVFunction
{
  public:
    ZVFuncWithin() : ZVFunction(258) {}
    ~ZVFuncWithin() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    // Both children are owned and required: a successful Parse leaves neither null, and Eval does
    // not check them.
    ZVChunk *m_object = nullptr;
    ZVExpression *m_point = nullptr;
};

// intersect(object, object [, threshold]).
class ZVFuncIntersect : public ZVFunction
{
  public:
    ZVFuncIntersect() : ZVFunction(99) {}
    ~ZVFuncIntersect() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    ZVChunk *m_first = nullptr;
    ZVChunk *m_second = nullptr;
    // Null when the script gave no threshold, which selects the plain intersect routine. The two
    // objects above are always set after a successful Parse.
    ZVExpression *m_threshold = nullptr;
};

// the selectedbutton of [background|card] family n [of object].
class ZVFuncSelectedButton : public ZVFunction
{
  public:
    ZVFuncSelectedButton() : ZVFunction(193) {}
    ~ZVFuncSelectedButton() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    // The family is an expression and not a fixed number; it is evaluated as an integer each time
    // Eval runs.
    ZVExpression *m_family = nullptr;
    // Null when no object follows the family, and Eval then calls the routine that takes none.
    ZVChunk *m_object = nullptr;
    // Set only by background, bg or bkgnd; the card words and no word at all leave it false.
    bool m_background = false;
};

// the value of x, value(x [, object]).
class ZVFuncValue : public ZVFunction
{
  public:
    ZVFuncValue() : ZVFunction(252) {}
    ~ZVFuncValue() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return 1; }
    // Only the text is offered as a slot; m_object is owned by the node but not reachable this
    // way.
    ZVExpression *GetSlot(uint32_t) const override { return m_text; }

  private:
    ZVExpression *m_text = nullptr;
    // Null in the form with "the" and for value(x). Eval also leaves it unused when the text is
    // empty.
    ZVChunk *m_object = nullptr;
};

// measuretext(text, object [, mode]) and measureunicodetext (flag 1).
class ZVFuncMeasureText : public ZVFunction
{
  public:
    // The flag also picks the id, so the two cannot disagree: true gives 272 and false gives 271.
    explicit ZVFuncMeasureText(bool p_unicode) : ZVFunction(p_unicode ? 272 : 271), m_unicode(p_unicode) {}
    ~ZVFuncMeasureText() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    ZVExpression *m_text = nullptr;
    ZVChunk *m_object = nullptr;
    // Null when the mode was left out, which Eval passes on as a null string and not as an empty
    // one.
    ZVExpression *m_mode = nullptr;
    bool m_unicode;
};

// the keys of an array, or of the clipboard property (dragdata, clipboarddata and their kin).
class ZVFuncKeys : public ZVFunction
{
  public:
    ZVFuncKeys() : ZVFunction(103) {}
    ~ZVFuncKeys() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return 1; }
    // Null when the keys are those of a clipboard property, because m_array is then never parsed.
    ZVExpression *GetSlot(uint32_t) const override { return m_array; }

  private:
    ZVExpression *m_array = nullptr;
    // 0 means the keys of m_array. Otherwise it is one of the property ids 118, 123 or 736 to 739,
    // and Eval picks the pasteboard routine by it.
    uint32_t m_property = 0;
};

// Takes no arguments and keeps no state: Parse only refuses "the", and Eval asks the engine for
// the object's text at each call.
class ZVFuncMe : public ZVFunction
{
  public:
    ZVFuncMe() : ZVFunction(124) {}
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
};

// target: the bare word gives the target's contents when it is a field.
class ZVFuncTarget : public ZVFunction
{
  public:
    ZVFuncTarget() : ZVFunction(220) {}
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // Meaningful only after Parse, since the field starts as false, the same value as for "the
    // target" and target().
    bool IsBareWord() const { return m_bare; }

  private:
    bool m_bare = false;
};

// Covers the ids of the classes above and gives null for any other, so the caller must check the
// result before using it.
ZVExpression *ZVObjectFunctionCreate(uint32_t p_id);
