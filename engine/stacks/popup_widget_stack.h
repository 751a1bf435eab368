// The stack that shows one widget control as a popup: a transient window opened at a point and kept open,
// by a nested wait of whoever opened it, until the widget closes it with a result or a press lands outside
// the widget. Neither the stack nor its card hears messages: the widget is all it shows.
#pragma once

#include "engine/stacks/stack.h"
#include "foundation/value.h"

class ZVWidget;

class ZVPopupWidgetStack : public ZVStack
{
  public:
    ZVPopupWidgetStack();
    ~ZVPopupWidgetStack() override;

    // The dispatcher forgets the active popup as the stack closes.
    void Close() override;
    // A press outside the widget's rectangle closes the popup (with no result) and is taken.
    bool MouseDown(uint32_t p_button) override;
    bool HasStandardWindow() const override { return false; }

    ZVWidget *GetWidget() const;
    void SetWidget(ZVWidget *p_widget);
    // The result stays the stack's; null until the widget gives one.
    ZVValueRef GetResult() const { return m_result; }
    void SetResult(ZVValueRef p_result);

  private:
    ZVObjectHandle m_widget;
    ZVValueRef m_result = nullptr;
};
