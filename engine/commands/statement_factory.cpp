// The statement factory: the class of every command id.
#include "engine/commands/statement_factory.h"

#include <new>

#include "engine/commands/arithmetic_statements.h"
#include "engine/commands/combine_statement.h"
#include "engine/commands/container_statements.h"
#include "engine/commands/creation_statements.h"
#include "engine/commands/dialog_statements.h"
#include "engine/commands/editing_statements.h"
#include "engine/commands/engine_statements.h"
#include "engine/commands/extension_statements.h"
#include "engine/commands/exit_statements.h"
#include "engine/commands/if_statement.h"
#include "engine/commands/image_statements.h"
#include "engine/commands/input_statements.h"
#include "engine/commands/interface_statements.h"
#include "engine/commands/navigation_statements.h"
#include "engine/commands/network_statements.h"
#include "engine/commands/messaging_statements.h"
#include "engine/commands/repeat_statement.h"
#include "engine/commands/return_statement.h"
#include "engine/commands/switch_statement.h"
#include "engine/commands/try_statement.h"
#include "engine/commands/window_statements.h"
#include "engine/commands/get_statement.h"
#include "engine/commands/play_statement.h"
#include "engine/commands/print_statement.h"
#include "engine/commands/put_statement.h"
#include "engine/commands/set_operation_statement.h"
#include "engine/commands/set_statement.h"
#include "engine/commands/stack_statements.h"
#include "engine/commands/stream_statements.h"
#include "engine/script/declaration.h"
#include "engine/script/factories.h"
#include "engine/script/generic_node.h"
#include "engine/script/operator.h"
#include "engine/script/simple_statements.h"
#include "engine/script/statement.h"
#include "engine/runtime/mode_services.h"
#include "engine/script/token_ids.h"

namespace
{

// Commands that share a class with another and the variant the factory passes. Ids not listed have
// variant 0 (or a class of their own).
struct VariantRow
{
    // Compared for equality by CommandVariant, so the rows may stand in any order. An id should
    // have one row only: if it were listed twice, the first row would win and the second would
    // have no effect.
    int16_t command;
    // The number means nothing by itself; the class that receives it gives it a meaning. The value
    // 3 is the intersect operation for ZVSetOperation, but "hilite, set it" for ZVEnable.
    uint32_t variant;
};

// The set operations carry their operation; enable/disable/hilite/unhilite the property (0 disabled,
// 2 hilite) plus 1 when they set it; the window modes their stack mode; the pairs 0 and 1.
const VariantRow kCommandVariants[] = {
    {kZVCommandIdCombine, 0},
    {kZVCommandIdCopy, 0},
    {kZVCommandIdCut, 1},
    {kZVCommandIdDebugdo, 1},
    {kZVCommandIdDecrypt, 1},
    {kZVCommandIdDefine, 0},
    {kZVCommandIdDifference, 5},
    {kZVCommandIdDisable, 1}, // sets disabled
    {kZVCommandIdDo, 0},
    {kZVCommandIdDrawer, 9},
    {kZVCommandIdEnable, 0}, // clears disabled
    {kZVCommandIdEncrypt, 0},
    {kZVCommandIdHilite, 3}, // sets hilite
    {kZVCommandIdInclude, 0},
    {kZVCommandIdIntersect, 3},
    {kZVCommandIdLibrary, 0},
    {kZVCommandIdMark, 0},
    {kZVCommandIdModal, 5},
    {kZVCommandIdModeless, 2},
    {kZVCommandIdOption, 7},
    {kZVCommandIdPalette, 3},
    {kZVCommandIdPlay, 0},
    {kZVCommandIdPopup, 6},
    {kZVCommandIdPrepare, 1},
    {kZVCommandIdPulldown, 7},
    {kZVCommandIdRequire, 1},
    {kZVCommandIdSend, 1}, // call is 0
    {kZVCommandIdSheet, 8},
    {kZVCommandIdSplit, 1},
    {kZVCommandIdStart, 1},
    {kZVCommandIdSymmetric, 6},
    {kZVCommandIdToplevel, 1},
    {kZVCommandIdUndefine, 1},
    {kZVCommandIdDehilite, 2}, // unhilite: clears hilite
    {kZVCommandIdUnion, 1},
    {kZVCommandIdUnmark, 1},
};

// A linear scan that returns the variant of the first matching row. kZVCommandIdUnion gives 1 and
// kZVCommandIdSymmetric gives 6. The factory calls it for the set operations, for the enable and
// hilite family and for the generic statement at its end; the other shared classes get their
// argument directly in their case.
uint32_t CommandVariant(int16_t p_command)
{
    for (const VariantRow &t_row : kCommandVariants)
        if (t_row.command == p_command)
            return t_row.variant;
    // The caller can't tell this 0 from a row that holds 0, such as the one for
    // kZVCommandIdEnable. A new command whose variant isn't 0 therefore needs a row, or it will
    // silently act as variant 0.
    return 0;
}

} // namespace

// Works in three stages: a case for each id that has a class of its own, then the mode's own
// statements for ids with no keyword, then a generic statement for the remaining ids. The result
// is a fresh heap object that nothing here keeps, so the caller owns it. Allocation uses
// std::nothrow, so running out of memory gives null and no exception.
ZVStatement *ZVStatementFactoryCreate(int16_t p_command)
{
    // The order of the cases has no effect. Two ids with the same value would not compile, so an
    // alias word such as "new" for create shares one id and one case.
    switch (p_command)
    {
    // constant and local share ZVLocal; the flag is true for constant. The flag is the only thing
    // that tells the two apart here.
    case kZVCommandIdConstant:
        return new (std::nothrow) ZVLocal(true);
    case kZVCommandIdLocal:
        return new (std::nothrow) ZVLocal(false);
    case kZVCommandIdGlobal:
        return new (std::nothrow) ZVGlobal();
    case kZVCommandIdHandlerKeyword:
        return new (std::nothrow) ZVMisplacedHandlerKeyword();
    case kZVCommandIdTagText:
        return new (std::nothrow) ZVTagText();
    case kZVCommandIdBreak:
        return new (std::nothrow) ZVBreak();
    case kZVCommandIdExit:
        return new (std::nothrow) ZVExit();
    case kZVCommandIdIf:
        return new (std::nothrow) ZVIf();
    case kZVCommandIdNext:
        return new (std::nothrow) ZVNextRepeat();
    case kZVCommandIdPass:
        return new (std::nothrow) ZVPass();
    case kZVCommandIdRepeat:
        return new (std::nothrow) ZVRepeat();
    case kZVCommandIdReturn:
        return new (std::nothrow) ZVReturn();
    case kZVCommandIdSwitch:
        return new (std::nothrow) ZVSwitch();
    case kZVCommandIdThrow:
        return new (std::nothrow) ZVThrow();
    case kZVCommandIdTry:
        return new (std::nothrow) ZVTry();
    // The four arithmetic commands build the same class and differ only in the operator id they
    // pass: plus here, and over, times and minus in the cases for divide, multiply and subtract.
    case kZVCommandIdAdd:
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorPlus);
    // combine and split are one class run in two directions: true combines, and the split case
    // below passes false.
    case kZVCommandIdCombine:
        return new (std::nothrow) ZVCombine(true);
    // ZVSetOperation gets both the command id and the operation number from kCommandVariants: 1
    // for union, 3 for intersect, 5 for difference and 6 for symmetric. A new set operation needs
    // a label here and a row in the table; without the row it would run with operation 0.
    case kZVCommandIdDifference:
    case kZVCommandIdIntersect:
    case kZVCommandIdSymmetric:
    case kZVCommandIdUnion:
        return new (std::nothrow) ZVSetOperation(p_command, CommandVariant(p_command));
    case kZVCommandIdSplit:
        return new (std::nothrow) ZVCombine(false);
    case kZVCommandIdDivide:
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorOver);
    case kZVCommandIdGet:
        return new (std::nothrow) ZVGet();
    case kZVCommandIdMultiply:
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorTimes);
    case kZVCommandIdPut:
        return new (std::nothrow) ZVPut();
    case kZVCommandIdSet:
        return new (std::nothrow) ZVSet();
    // Open and close build the stream classes even when the script means a stack. ZVCloseStream
    // and ZVOpenStream look at the next word themselves, and create a ZVClose or ZVOpen from
    // stack_statements.h when it names no stream kind. That is why the two stack classes have no
    // case in this switch.
    case kZVCommandIdClose:
        return new (std::nothrow) ZVCloseStream();
    case kZVCommandIdCreate: // create, new
        return new (std::nothrow) ZVCreate();
    case kZVCommandIdClone:
        return new (std::nothrow) ZVClone();
    case kZVCommandIdHide:
        return new (std::nothrow) ZVHide();
    case kZVCommandIdLock:
        return new (std::nothrow) ZVLock();
    case kZVCommandIdShow:
        return new (std::nothrow) ZVShow();
    case kZVCommandIdUnlock:
        return new (std::nothrow) ZVUnlock();
    case kZVCommandIdVisual:
        return new (std::nothrow) ZVVisual();
    // The subwindow commands, down to drawer, share ZVSubwindow and pass a window number as a
    // literal. This number is not read from kCommandVariants and differs from the row there for
    // several commands: modeless passes 3 here while its row holds 2. Don't swap one for the
    // other.
    case kZVCommandIdToplevel:
        return new (std::nothrow) ZVSubwindow(1);
    case kZVCommandIdModeless:
        return new (std::nothrow) ZVSubwindow(3);
    case kZVCommandIdPalette:
        return new (std::nothrow) ZVSubwindow(4);
    case kZVCommandIdModal:
        return new (std::nothrow) ZVSubwindow(5);
    case kZVCommandIdSheet:
        return new (std::nothrow) ZVSubwindow(6);
    case kZVCommandIdPulldown:
        return new (std::nothrow) ZVSubwindow(7);
    case kZVCommandIdPopup:
        return new (std::nothrow) ZVSubwindow(8);
    case kZVCommandIdOption:
        return new (std::nothrow) ZVSubwindow(9);
    case kZVCommandIdDrawer:
        return new (std::nothrow) ZVSubwindow(13);
    case kZVCommandIdCopy:
        return new (std::nothrow) ZVCopy();
    case kZVCommandIdCut:
        return new (std::nothrow) ZVCut();
    case kZVCommandIdPaste:
        return new (std::nothrow) ZVPaste();
    case kZVCommandIdGroup:
        return new (std::nothrow) ZVGroupCommand();
    case kZVCommandIdUngroup:
        return new (std::nothrow) ZVUngroup();
    case kZVCommandIdPlace:
        return new (std::nothrow) ZVPlace();
    // In this and the later cases with two labels and a comparison, the comparison becomes the
    // constructor's flag. Here prepare gives true and play gives false.
    case kZVCommandIdPlay:
    case kZVCommandIdPrepare:
        return new (std::nothrow) ZVPlay(p_command == kZVCommandIdPrepare);
    case kZVCommandIdMove:
        return new (std::nothrow) ZVMove();
    case kZVCommandIdSelect:
        return new (std::nothrow) ZVSelect();
    case kZVCommandIdFind:
        return new (std::nothrow) ZVFind();
    // The flag is the p_mark of ZVMark: true marks cards, and the unmark case further down passes
    // false to the same class.
    case kZVCommandIdMark:
        return new (std::nothrow) ZVMark(true);
    case kZVCommandIdOpen:
        return new (std::nothrow) ZVOpenStream();
    case kZVCommandIdRead:
        return new (std::nothrow) ZVRead();
    case kZVCommandIdWrite:
        return new (std::nothrow) ZVWrite();
    case kZVCommandIdSeek:
        return new (std::nothrow) ZVSeek();
    case kZVCommandIdRename:
        return new (std::nothrow) ZVRename();
    case kZVCommandIdKill:
        return new (std::nothrow) ZVKill();
    case kZVCommandIdLaunch:
        return new (std::nothrow) ZVLaunch();
    case kZVCommandIdRevert:
        return new (std::nothrow) ZVRevert();
    case kZVCommandIdReset:
        return new (std::nothrow) ZVReset();
    case kZVCommandIdSave:
        return new (std::nothrow) ZVSave();
    case kZVCommandIdUnmark:
        return new (std::nothrow) ZVMark(false);
    case kZVCommandIdGo:
        return new (std::nothrow) ZVGo();
    case kZVCommandIdPop:
        return new (std::nothrow) ZVPop();
    case kZVCommandIdPush:
        return new (std::nothrow) ZVPush();
    case kZVCommandIdSubtract:
        return new (std::nothrow) ZVArithmeticStatement(kZVOperatorMinus);
    case kZVCommandIdAssert:
        return new (std::nothrow) ZVAssert();
    case kZVCommandIdBreakpoint:
        return new (std::nothrow) ZVBreakpoint();
    // call and send share ZVSend. call passes false, and the send case below passes true.
    case kZVCommandIdCall:
        return new (std::nothrow) ZVSend(false);
    case kZVCommandIdCancel:
        return new (std::nothrow) ZVCancel();
    case kZVCommandIdConvert:
        return new (std::nothrow) ZVConvert();
    // The flag is true for debugdo and false for do.
    case kZVCommandIdDebugdo:
    case kZVCommandIdDo:
        return new (std::nothrow) ZVDo(p_command == kZVCommandIdDebugdo);
    case kZVCommandIdClear: // delete, clear
        return new (std::nothrow) ZVDelete();
    case kZVCommandIdDispatch:
        return new (std::nothrow) ZVDispatch();
    case kZVCommandIdFilter:
        return new (std::nothrow) ZVFilter();
    // The flag is true for require and false for include.
    case kZVCommandIdInclude:
    case kZVCommandIdRequire:
        return new (std::nothrow) ZVInclude(p_command == kZVCommandIdRequire);
    case kZVCommandIdInsert:
        return new (std::nothrow) ZVInsert();
    case kZVCommandIdInternal:
        return new (std::nothrow) ZVInternal();
    // Here the flag is true for library, the first label, and false for start. The other paired
    // cases test their second label or, for debugdo, the first as well, so check which id is
    // compared before copying one of them.
    case kZVCommandIdLibrary:
    case kZVCommandIdStart:
        return new (std::nothrow) ZVStart(p_command == kZVCommandIdLibrary);
    case kZVCommandIdLog:
        return new (std::nothrow) ZVLog();
    case kZVCommandIdQuit:
        return new (std::nothrow) ZVQuit();
    case kZVCommandIdRemove:
        return new (std::nothrow) ZVRemove();
    case kZVCommandIdReplace:
        return new (std::nothrow) ZVReplace();
    case kZVCommandIdSend:
        return new (std::nothrow) ZVSend(true);
    case kZVCommandIdSort:
        return new (std::nothrow) ZVSort();
    case kZVCommandIdRelease: // stop, release
        return new (std::nothrow) ZVStop();
    case kZVCommandIdWait:
        return new (std::nothrow) ZVWait();
    case kZVCommandIdAccept:
        return new (std::nothrow) ZVAccept();
    case kZVCommandIdPost:
        return new (std::nothrow) ZVPost();
    case kZVCommandIdSecure:
        return new (std::nothrow) ZVSecureSocket();
    // The flag is true for unload, so load and unload run through one class.
    case kZVCommandIdLoad:
    case kZVCommandIdUnload:
        return new (std::nothrow) ZVLoadUrl(p_command == kZVCommandIdUnload);
    // The flag is true for decrypt and false for encrypt.
    case kZVCommandIdEncrypt:
    case kZVCommandIdDecrypt:
        return new (std::nothrow) ZVEncrypt(p_command == kZVCommandIdDecrypt);
    case kZVCommandIdImport:
        return new (std::nothrow) ZVImport();
    case kZVCommandIdExport:
        return new (std::nothrow) ZVExport();
    case kZVCommandIdFlip:
        return new (std::nothrow) ZVFlip();
    case kZVCommandIdRotate:
        return new (std::nothrow) ZVRotate();
    case kZVCommandIdCrop:
        return new (std::nothrow) ZVCrop();
    case kZVCommandIdAnswer:
        return new (std::nothrow) ZVAnswer();
    case kZVCommandIdAsk:
        return new (std::nothrow) ZVAsk();
    // Four commands become one class through the variant: the property number (0 disabled, 2
    // hilite) plus 1 to set it. So enable is 0 + 0 = 0, disable 0 + 1 = 1, unhilite 2 + 0 = 2 and
    // hilite 2 + 1 = 3.
    case kZVCommandIdDisable:
    case kZVCommandIdEnable:
    case kZVCommandIdHilite:
    case kZVCommandIdDehilite:
        return new (std::nothrow) ZVEnable(CommandVariant(p_command));
    case kZVCommandIdRelayer:
        return new (std::nothrow) ZVRelayer();
    case kZVCommandIdChoose:
        return new (std::nothrow) ZVChoose();
    case kZVCommandIdUndo:
        return new (std::nothrow) ZVUndo();
    case kZVCommandIdRedo:
        return new (std::nothrow) ZVRedo();
    case kZVCommandIdDefine:
    case kZVCommandIdUndefine:
        return new (std::nothrow) ZVDefine();
    case kZVCommandIdReply:
    case kZVCommandIdRequest:
        return new (std::nothrow) ZVAppleEventCommand();
    case kZVCommandIdBeep:
        return new (std::nothrow) ZVBeep();
    case kZVCommandIdDomenu:
        return new (std::nothrow) ZVDoMenu();
    case kZVCommandIdCompact:
        return new (std::nothrow) ZVCompact();
    case kZVCommandIdEdit:
        return new (std::nothrow) ZVEdit();
    case kZVCommandIdResolve:
        return new (std::nothrow) ZVResolve();
    case kZVCommandIdFocus:
        return new (std::nothrow) ZVFocus();
    case kZVCommandIdGrab:
        return new (std::nothrow) ZVGrab();
    case kZVCommandIdRecord:
        return new (std::nothrow) ZVRecord();
    case kZVCommandIdPrint:
        return new (std::nothrow) ZVPrint();
    case kZVCommandIdClick:
        return new (std::nothrow) ZVClick();
    case kZVCommandIdDrag:
        return new (std::nothrow) ZVDrag();
    case kZVCommandIdType:
        return new (std::nothrow) ZVType();
    // Ids without a case leave the switch here and are sorted by the checks below, so a keyword
    // whose class isn't listed above still gets a statement.
    default:
        break;
    }
    // The ids outside the table and the three unused ones inside it (91, 103, 123) have no keyword.
    if (p_command < 1 || p_command > int16_t(kZVCommandIdCount) || p_command == 91 || p_command == 103 ||
        p_command == 123)
    {
        // Valid ids run from 1 to kZVCommandIdCount inclusive. For an id outside that range, or
        // one of the three gaps, the mode is asked first. When it returns null, a plain
        // ZVStatement takes its place, so the caller still gets a node it can use.
        ZVStatement *t_statement = ZVModeCreateStatement(p_command);
        if (t_statement == nullptr)
            t_statement = new (std::nothrow) ZVStatement();
        return t_statement;
    }
    // Reached by an id that has a keyword but no case above. The generic statement keeps the id
    // and the variant. Each id in kCommandVariants has a case of its own at present, so the
    // variant passed here is 0 until a row is added for an id without one.
    return new (std::nothrow) ZVGenericStatement(p_command, CommandVariant(p_command));
}
