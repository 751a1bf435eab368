// More interface commands: beep, domenu, compact, edit (a script) and resolve (an image reference).
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVChunk;
class ZVExpression;

enum : uint16_t
{
    kZVParseErrorFocusTarget = 136,
    kZVParseErrorGrabTarget = 162,
    kZVParseErrorRecordPath = 314,
    kZVParseErrorCompactStack = 53,
    kZVParseErrorDoMenuText = 85,
    kZVParseErrorEditObject = 95,
    kZVParseErrorEditOf = 93,
    kZVParseErrorEditProperty = 94,
    kZVParseErrorEditPosition = 536,
    kZVParseErrorResolveImage = 534,
    kZVParseErrorResolveRelative = 535,
};

enum : uint32_t
{
    kZVExecErrorFocusObject = 213,
    kZVExecErrorGrabObject = 232,
    kZVExecErrorRecordPath = 480,
    kZVExecErrorRecordPrivacy = 685,
    kZVExecErrorCompactNoStack = 110,
    kZVExecErrorCompactNotStack = 111,
    kZVExecErrorDoMenuText = 169,
    kZVExecErrorEditObject = 179,
    kZVExecErrorBeepCount = 157,
    kZVExecErrorBeepAborted = 624,
    kZVExecErrorEditPosition = 799,
    kZVExecErrorResolveValue = 813,
};

// "beep" [count]: the plain screen has no sound; the beeps are counted out with the half-second pauses
// between them, which the abort key can break.
class ZVBeep : public ZVStatement
{
  public:
    ~ZVBeep() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_count = nullptr;
};

// "domenu" text: the menu items of the old card-based tools run their scripts.
class ZVDoMenu : public ZVStatement
{
  public:
    ~ZVDoMenu() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_text = nullptr;
};

// "compact" stack: a stack is written whole on every save, so it holds no space to give back; the target
// is still checked.
class ZVCompact : public ZVStatement
{
  public:
    ~ZVCompact() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_stack = nullptr;
};

// "edit" ["the"] property "of" object ["at" position]: the object's script editor ("editScript").
class ZVEdit : public ZVStatement
{
  public:
    ~ZVEdit() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
    ZVExpression *m_position = nullptr;
};

// "resolve" "image" ["id"] expression "relative" "to" object: which image an icon id or name means as seen
// from the object; it is the image's long id, or empty.
class ZVResolve : public ZVStatement
{
  public:
    ~ZVResolve() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_by_id = false;
    ZVExpression *m_image = nullptr;
    ZVChunk *m_object = nullptr;
};

// "focus" ["on"] ("nothing" | object): a control with traversalOn takes the keyboard focus of its card.
class ZVFocus : public ZVStatement
{
  public:
    ~ZVFocus() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
};

// "grab" object: a control that is being pressed follows the pointer, keeping its offset, until the
// release; a control that is not pressed is left alone. Anything but a control is error 232.
class ZVGrab : public ZVStatement
{
  public:
    ~ZVGrab() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
};

// "record" "pause" | "record" "resume" | "record" ["sound"] ["file"] path: no sound is recorded here; the
// result says "not supported".
class ZVRecord : public ZVStatement
{
  public:
    ~ZVRecord() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // 0 record to a file, 1 pause, 2 resume.
    uint32_t m_form = 0;
    ZVExpression *m_path = nullptr;
};
