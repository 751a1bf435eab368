// Two statements with almost nothing to do: the one made for a handler keyword inside a handler, and the
// literal text of a server script.
#pragma once

#include "engine/script/statement.h"
#include "foundation/value.h"

// A handler keyword inside a handler: never parses, so that the handler parser reports the line.
class ZVMisplacedHandlerKeyword : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
};

// The text outside the tags of a server script: running it puts the text into msg.
class ZVTagText : public ZVStatement
{
  public:
    ZVTagText() : m_text(nullptr) {}
    ~ZVTagText() override;
    // Takes the current token's text.
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    ZVStringRef GetText() const { return m_text; }
    // Retains the text.
    void SetText(ZVStringRef p_text);

  private:
    ZVStringRef m_text;
};
