// What the user sees: show and hide, lock and unlock, visual, and the window-mode commands (toplevel,
// modeless, palette, modal, sheet, drawer, pulldown, popup, option).
//
// Without a user interface the nodes keep their parse and their state: visibility, locks and the queue
// of visual effects change as they would, window steps do nothing, and the messages of opening a stack
// are sent in their order.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVChunk;
class ZVExpression;

enum : uint16_t
{
    kZVParseErrorHideEffect = 178,
    kZVParseErrorHideObject = 179,
    kZVParseErrorLockNothing = 222,
    kZVParseErrorLockWord = 223,
    kZVParseErrorShowEffect = 379,
    kZVParseErrorShowPoint = 380,
    kZVParseErrorShowObject = 381,
    kZVParseErrorSubwindow = 407,
    kZVParseErrorUnlockEffect = 434,
    kZVParseErrorUnlockNothing = 435,
    kZVParseErrorUnlockWord = 436,
    kZVParseErrorVisualDirection = 444,
    kZVParseErrorVisualWord = 448,
    kZVParseErrorVisualArgument = 471,
    kZVParseErrorLockBadRect = 517,
    kZVParseErrorLockInWithoutRect = 518,
};

enum : uint32_t
{
    kZVExecErrorHideObject = 246,
    kZVExecErrorShowCount = 545,
    kZVExecErrorShowPoint = 546,
    kZVExecErrorShowObject = 547,
    kZVExecErrorSubwindowTarget = 582,
    kZVExecErrorSubwindowButton = 583,
    kZVExecErrorVisualText = 623,
    kZVExecErrorLockRect = 754,
};

// Forms of lock and unlock (token table 14), and 9 for "lock screen for visual effect".
enum ZVLockForm : uint32_t
{
    kZVLockFormNone = 0,
    kZVLockFormColormap = 1,
    kZVLockFormCursor = 2,
    kZVLockFormErrorDialogs = 3,
    kZVLockFormMenus = 4,
    kZVLockFormMessages = 5,
    kZVLockFormMoves = 6,
    kZVLockFormRecent = 7,
    kZVLockFormScreen = 8,
    kZVLockFormScreenForEffect = 9,
    kZVLockFormClipboard = 10,
};

// Forms of show and hide (token table 23).
enum ZVShowForm : uint32_t
{
    kZVShowFormAll = 1,
    kZVShowFormObject = 2,
    kZVShowFormBackground = 3,
    kZVShowFormOther = 4,
    kZVShowFormCard = 5,
    kZVShowFormGroups = 6,
    kZVShowFormMarked = 7,
    kZVShowFormMenubar = 8,
    kZVShowFormMessageBox = 9,
    kZVShowFormTaskbar = 12,
    kZVShowFormWindow = 14,
    // The count form of show: show n cards.
    kZVShowFormCards = 100,
    // Accepted words that do nothing.
    kZVShowFormNothing = 101,
};

// One argument of a visual effect ("with" name ["id"] value).
struct ZVVisualArgument
{
    char *name;
    bool by_id;
    ZVExpression *value;
    ZVVisualArgument *next;
};

// The request a visual effect statement queues.
struct ZVVisualEffectRequest
{
    ZVStringRef name;
    ZVStringRef sound;
    // Name to value; null without arguments.
    ZVArrayRef arguments;
    uint32_t effect;
    uint32_t direction;
    uint32_t speed;
    uint32_t image;
};

class ZVVisual : public ZVStatement
{
  public:
    ZVVisual() = default;
    ~ZVVisual() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    // Evaluates the effect into a request (the caller frees it with ZVVisualEffectRequestFree); false with
    // an error on the context.
    bool Evaluate(ZVExecContext &x_context, ZVVisualEffectRequest &r_request);

  private:
    // The words of token table 32 after the name; with p_quiet no parse errors are reported.
    ZVParseStatus ParseWords(ZVScriptPoint &x_point, bool p_quiet, uint32_t &x_direction, uint32_t &x_speed,
                             uint32_t &x_image);

    ZVExpression *m_name = nullptr;
    ZVExpression *m_sound = nullptr;
    ZVVisualArgument *m_arguments = nullptr;
    uint32_t m_effect = 0;
    uint32_t m_direction = 0;
    uint32_t m_speed = 0;
    uint32_t m_image = 0;
};

void ZVVisualEffectRequestFree(ZVVisualEffectRequest &x_request);

// show and hide share the parse of the word after the keyword.
class ZVShowHide : public ZVStatement
{
  public:
    explicit ZVShowHide(bool p_show) : m_show(p_show) {}
    ~ZVShowHide() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  protected:
    bool m_show;
    uint32_t m_form = kZVShowFormObject;
    ZVChunk *m_object = nullptr;
    ZVExpression *m_point = nullptr;
    ZVExpression *m_count = nullptr;
    ZVVisual *m_effect = nullptr;
};

class ZVShow : public ZVShowHide
{
  public:
    ZVShow() : ZVShowHide(true) {}
};

class ZVHide : public ZVShowHide
{
  public:
    ZVHide() : ZVShowHide(false) {}
};

class ZVLockUnlock : public ZVStatement
{
  public:
    explicit ZVLockUnlock(bool p_lock) : m_lock(p_lock) {}
    ~ZVLockUnlock() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    uint32_t GetForm() const { return m_form; }

  protected:
    bool m_lock;
    uint32_t m_form = kZVLockFormNone;
    ZVExpression *m_rectangle = nullptr;
    ZVVisual *m_effect = nullptr;
};

class ZVLock : public ZVLockUnlock
{
  public:
    ZVLock() : ZVLockUnlock(true) {}
};

class ZVUnlock : public ZVLockUnlock
{
  public:
    ZVUnlock() : ZVLockUnlock(false) {}
};

// The window-mode commands; the factory gives the mode (toplevel 1, modeless 3, palette 4, modal 5,
// sheet 6, pulldown 7, popup 8, option 9, drawer 13).
class ZVSubwindow : public ZVStatement
{
  public:
    explicit ZVSubwindow(uint32_t p_mode) : m_mode(p_mode) {}
    ~ZVSubwindow() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_mode;
    ZVChunk *m_target = nullptr;
    ZVExpression *m_target_name = nullptr;
    ZVExpression *m_widget_kind = nullptr;
    ZVExpression *m_at = nullptr;
    ZVExpression *m_parent = nullptr;
    bool m_this_window = false;
    ZVExpression *m_aligned = nullptr;
    ZVExpression *m_properties = nullptr;
};
