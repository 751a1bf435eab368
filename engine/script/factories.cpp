#include "engine/script/factories.h"

#include <new>

#include "engine/commands/arithmetic_statements.h"
#include "engine/commands/combine_statement.h"
#include "engine/commands/container_statements.h"
#include "engine/commands/creation_statements.h"
#include "engine/commands/engine_statements.h"
#include "engine/commands/exit_statements.h"
#include "engine/commands/if_statement.h"
#include "engine/commands/navigation_statements.h"
#include "engine/commands/messaging_statements.h"
#include "engine/commands/repeat_statement.h"
#include "engine/commands/return_statement.h"
#include "engine/commands/switch_statement.h"
#include "engine/commands/try_statement.h"
#include "engine/commands/window_statements.h"
#include "engine/commands/get_statement.h"
#include "engine/commands/play_statement.h"
#include "engine/commands/put_statement.h"
#include "engine/commands/set_operation_statement.h"
#include "engine/commands/set_statement.h"
#include "engine/commands/stack_statements.h"
#include "engine/commands/stream_statements.h"
#include "engine/script/declaration.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/generic_node.h"
#include "engine/script/operator.h"
#include "engine/script/simple_statements.h"
#include "engine/script/statement.h"
#include "engine/runtime/mode_services.h"

namespace
{

// Commands that share a class with another and the variant the factory passes. Ids not listed have
// variant 0 (or a class of their own).
struct VariantRow
{
    int16_t command;
    uint32_t variant;
};

// The set operations carry their operation; enable/disable/hilite/unhilite the property (0 disabled,
// 2 hilite) plus 1 when they set it; the window modes their stack mode; the pairs 0 and 1.
const VariantRow kCommandVariants[] = {
    {15, 0},  // combine
    {19, 0},  // copy
    {22, 1},  // cut
    {23, 1},  // debugdo
    {24, 1},  // decrypt
    {25, 0},  // define
    {27, 5},  // difference
    {28, 1},  // disable: sets disabled
    {31, 0},  // do
    {34, 9},  // drawer
    {37, 0},  // enable: clears disabled
    {38, 0},  // encrypt
    {51, 3},  // hilite: sets hilite
    {54, 0},  // include
    {57, 3},  // intersect
    {60, 0},  // library
    {65, 0},  // mark
    {66, 5},  // modal
    {67, 2},  // modeless
    {72, 7},  // option
    {73, 3},  // palette
    {77, 0},  // play
    {79, 6},  // popup
    {81, 1},  // prepare
    {83, 7},  // pulldown
    {98, 1},  // require
    {110, 1}, // send (call is 0)
    {112, 8}, // sheet
    {115, 1}, // split
    {116, 1}, // start
    {119, 6}, // symmetric
    {122, 1}, // toplevel
    {126, 1}, // undefine
    {129, 2}, // unhilite: clears hilite
    {130, 1}, // union
    {133, 1}, // unmark
};

uint32_t CommandVariant(int16_t p_command)
{
    for (const VariantRow &t_row : kCommandVariants)
        if (t_row.command == p_command)
            return t_row.variant;
    return 0;
}

} // namespace

ZVStatement *ZVNewStatement(int16_t p_command)
{
    switch (p_command)
    {
    case kZVCommandConstant:
        return new (std::nothrow) ZVLocal(true);
    case kZVCommandLocal:
        return new (std::nothrow) ZVLocal(false);
    case kZVCommandGlobal:
        return new (std::nothrow) ZVGlobal();
    case kZVCommandHandlerKeyword:
        return new (std::nothrow) ZVMisplacedHandlerKeyword();
    case kZVCommandTagText:
        return new (std::nothrow) ZVTagText();
    case kZVCommandBreak:
        return new (std::nothrow) ZVBreak();
    case 39: // exit
        return new (std::nothrow) ZVExit();
    case kZVCommandIf:
        return new (std::nothrow) ZVIf();
    case 70: // next
        return new (std::nothrow) ZVNextRepeat();
    case 74: // pass
        return new (std::nothrow) ZVPass();
    case kZVCommandRepeat:
        return new (std::nothrow) ZVRepeat();
    case 101: // return
        return new (std::nothrow) ZVReturn();
    case kZVCommandSwitch:
        return new (std::nothrow) ZVSwitch();
    case 121: // throw
        return new (std::nothrow) ZVThrow();
    case kZVCommandTry:
        return new (std::nothrow) ZVTry();
    case 2: // add
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorPlus);
    case 15: // combine
        return new (std::nothrow) ZVCombine(true);
    case 27:  // difference
    case 57:  // intersect
    case 119: // symmetric
    case 130: // union
        return new (std::nothrow) ZVSetOperation(p_command, CommandVariant(p_command));
    case 115: // split
        return new (std::nothrow) ZVCombine(false);
    case 30: // divide
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorOver);
    case 45: // get
        return new (std::nothrow) ZVGet();
    case 69: // multiply
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorTimes);
    case 85: // put
        return new (std::nothrow) ZVPut();
    case 111: // set
        return new (std::nothrow) ZVSet();
    case 14: // close
        return new (std::nothrow) ZVCloseStream();
    case 20: // create, new
        return new (std::nothrow) ZVCreate();
    case 13: // clone
        return new (std::nothrow) ZVClone();
    case 50: // hide
        return new (std::nothrow) ZVHide();
    case 63: // lock
        return new (std::nothrow) ZVLock();
    case 113: // show
        return new (std::nothrow) ZVShow();
    case 132: // unlock
        return new (std::nothrow) ZVUnlock();
    case 134: // visual
        return new (std::nothrow) ZVVisual();
    case 122: // toplevel
        return new (std::nothrow) ZVSubwindow(1);
    case 67: // modeless
        return new (std::nothrow) ZVSubwindow(3);
    case 73: // palette
        return new (std::nothrow) ZVSubwindow(4);
    case 66: // modal
        return new (std::nothrow) ZVSubwindow(5);
    case 112: // sheet
        return new (std::nothrow) ZVSubwindow(6);
    case 83: // pulldown
        return new (std::nothrow) ZVSubwindow(7);
    case 79: // popup
        return new (std::nothrow) ZVSubwindow(8);
    case 72: // option
        return new (std::nothrow) ZVSubwindow(9);
    case 34: // drawer
        return new (std::nothrow) ZVSubwindow(13);
    case 19: // copy
        return new (std::nothrow) ZVCopy();
    case 22: // cut
        return new (std::nothrow) ZVCut();
    case 75: // paste
        return new (std::nothrow) ZVPaste();
    case 49: // group
        return new (std::nothrow) ZVGroupCommand();
    case 128: // ungroup
        return new (std::nothrow) ZVUngroup();
    case 76: // place
        return new (std::nothrow) ZVPlace();
    case 77: // play
    case 81: // prepare
        return new (std::nothrow) ZVPlay(p_command == 81);
    case 68: // move
        return new (std::nothrow) ZVMove();
    case 109: // select
        return new (std::nothrow) ZVSelect();
    case 42: // find
        return new (std::nothrow) ZVFind();
    case 65: // mark
        return new (std::nothrow) ZVMark(true);
    case 71: // open
        return new (std::nothrow) ZVOpenStream();
    case 87: // read
        return new (std::nothrow) ZVRead();
    case 136: // write
        return new (std::nothrow) ZVWrite();
    case 108: // seek
        return new (std::nothrow) ZVSeek();
    case 93: // rename
        return new (std::nothrow) ZVRename();
    case 58: // kill
        return new (std::nothrow) ZVKill();
    case 59: // launch
        return new (std::nothrow) ZVLaunch();
    case 102: // revert
        return new (std::nothrow) ZVRevert();
    case 99: // reset
        return new (std::nothrow) ZVReset();
    case 105: // save
        return new (std::nothrow) ZVSave();
    case 133: // unmark
        return new (std::nothrow) ZVMark(false);
    case 47: // go
        return new (std::nothrow) ZVGo();
    case 78: // pop
        return new (std::nothrow) ZVPop();
    case 84: // push
        return new (std::nothrow) ZVPush();
    case 118: // subtract
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorMinus);
    case 5: // assert
        return new (std::nothrow) ZVAssert();
    case kZVCommandBreakpoint:
        return new (std::nothrow) ZVBreakpoint();
    case 9: // call
        return new (std::nothrow) ZVSend(false);
    case 10: // cancel
        return new (std::nothrow) ZVCancel();
    case 18: // convert
        return new (std::nothrow) ZVConvert();
    case 23: // debugdo
    case 31: // do
        return new (std::nothrow) ZVDo(p_command == 23);
    case 26: // delete, clear
        return new (std::nothrow) ZVDelete();
    case 29: // dispatch
        return new (std::nothrow) ZVDispatch();
    case 41: // filter
        return new (std::nothrow) ZVFilter();
    case 54: // include
    case 98: // require
        return new (std::nothrow) ZVInclude(p_command == 98);
    case 55: // insert
        return new (std::nothrow) ZVInsert();
    case 56: // _internal
        return new (std::nothrow) ZVInternal();
    case 60:  // library
    case 116: // start
        return new (std::nothrow) ZVStart(p_command == 60);
    case 64: // log
        return new (std::nothrow) ZVLog();
    case 86: // quit
        return new (std::nothrow) ZVQuit();
    case 92: // remove
        return new (std::nothrow) ZVRemove();
    case 95: // replace
        return new (std::nothrow) ZVReplace();
    case 110: // send
        return new (std::nothrow) ZVSend(true);
    case 114: // sort
        return new (std::nothrow) ZVSort();
    case 117: // stop, release
        return new (std::nothrow) ZVStop();
    case 135: // wait
        return new (std::nothrow) ZVWait();
    default:
        break;
    }
    if (p_command < 1 || p_command > int16_t(kZVCommandIdCount) || p_command == 91 || p_command == 103 ||
        p_command == 123)
    {
        ZVStatement *t_statement = ZVModeCreateStatement(p_command);
        if (t_statement == nullptr)
            t_statement = new (std::nothrow) ZVStatement();
        return t_statement;
    }
    return new (std::nothrow) ZVGenericStatement(p_command, CommandVariant(p_command));
}

ZVExpression *ZVNewFunction(uint32_t p_function)
{
    // Ids without a keyword, and the template words, which name objects through object references.
    if (p_function < 1 || p_function > kZVFunctionIdCount || p_function == 106 || p_function == 182 ||
        p_function == 257 || (p_function >= 222 && p_function <= 233))
        return ZVModeCreateFunction(p_function);

    return ZVFunctionCreate(p_function);
}

ZVExpression *ZVNewOperator(uint32_t p_operator)
{
    switch (p_operator)
    {
    case kZVOperatorIs:
        return new (std::nothrow) ZVIsOperator();
    case kZVOperatorThere:
        return new (std::nothrow) ZVThereOperator();
    default:
        break;
    }
    if (p_operator == kZVOperatorNone || p_operator > kZVOperatorCount)
        return new (std::nothrow) ZVExpression();
    return new (std::nothrow) ZVOperator(p_operator);
}
