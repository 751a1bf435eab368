// The factory of the built-in function nodes: the rows of the table-driven functions, in id order, and
// the classes of the functions with a parse or evaluation of their own.
#include "engine/exec/functions/function_table.h"
#include "engine/runtime/mode_services.h"

#include <algorithm>
#include <new>

#include "engine/commands/statement_factory.h"
#include "engine/exec/exec_arrays.h"
#include "engine/exec/exec_binary.h"
#include "engine/exec/exec_dates.h"
#include "engine/exec/exec_digests.h"
#include "engine/exec/exec_math.h"
#include "engine/exec/exec_strings.h"
#include "engine/exec/functions/math_functions.h"
#include "engine/exec/functions/object_functions.h"
#include "engine/exec/functions/string_functions.h"
#include "engine/exec/functions/system_functions.h"
#include "engine/exec/regex.h"
#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/functions/function_body.h"
#include "engine/script/property_ref.h"
#include "engine/script/token_ids.h"

namespace
{

constexpr uint8_t kOpt = kZVFunctionSlotOptional;
constexpr uint8_t kNonEmpty = kZVFunctionSlotNonEmpty;
constexpr uint8_t kAtNode = kZVFunctionCodeAtNode;

// A row as the table is written: the row with its bodies' thunks, which the rows and the thunks built from it
// below keep apart. Only those are in the program; this one is used while compiling.
struct RowWithThunks
{
    uint16_t id;
    ZVFunctionForm form;
    uint8_t flags;
    uint16_t parse_code;
    uint8_t slot_count;
    uint16_t codes[kZVFunctionMaxSlots];
    uint8_t slot_flags[kZVFunctionMaxSlots];
    ZVFunctionBodyWithThunk body;
    ZVFunctionBodyWithThunk short_body;
};

// No argument: form None, code 141.
#define ROW0(ID, BODY) {ID, kZVFunctionFormNone, 0, 141, 0, {}, {}, ZVBody<BODY>(), {}}
// One argument: form One, the class's parse code and the argument's eval code.
#define ROW1(ID, PARSE, EVAL, BODY) {ID, kZVFunctionFormOne, 0, PARSE, 1, {EVAL}, {}, ZVBody<BODY>(), {}}

void ReplaceText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_pattern, ZVStringRef p_replacement,
                 ZVStringRef &r_result)
{
    ZVStringsEvalReplaceText(x_context, p_text, p_pattern, p_replacement, r_result);
}
void MainScreenRect(ZVExecContext &x_context, ZVStringRef &r_result)
{
    ZVInterfaceEvalScreenRect(x_context, false, r_result);
}
void AllScreenRects(ZVExecContext &x_context, ZVStringRef &r_result)
{
    ZVInterfaceEvalScreenRect(x_context, true, r_result);
}

constexpr RowWithThunks kWritten[] = {
    ROW1(1, 3, 3, ZVMathEvalAbs),
    ROW1(2, 5, 6, ZVMathEvalAcos),
    ROW1(3, 9, 13, ZVFilesEvalAliasReference),
    ROW0(4, ZVEngineEvalAlternateLanguages),
    {5, kZVFunctionFormTwo, kAtNode, 10, 2, {19, 18}, {}, ZVBody<ZVMathEvalAnnuity>(), {}},
    ROW1(7, 18, 26, ZVMathEvalAsin),
    ROW1(8, 23, 34, ZVMathEvalAtan),
    {9, kZVFunctionFormTwo, kAtNode, 22, 2, {31, 32}, {}, ZVBody<ZVMathEvalAtan2>(), {}},
    ROW0(11, ZVEngineEvalBackScripts),
    {12, kZVFunctionFormThree, kZVFunctionEvalReversed, 27, 3, {40, 41, 39}, {}, ZVBody<ZVMathEvalBaseConvert>(), {}},
    ROW1(13, 25, 37, ZVStringsEvalBase64Decode),
    ROW1(14, 26, 38, ZVStringsEvalBase64Encode),
    ROW1(15, 552, 844, ZVStringsEvalBidiDirection),
    ROW0(18, ZVEngineEvalBuildNumber),
    ROW0(20, ZVNetworkEvalCachedUrls),
    ROW0(21, ZVInterfaceEvalCapsLockKey),
    ROW1(22, 475, 667, ZVStringsEvalByteToNum),
    ROW1(23, 554, 861, ZVMathEvalCeiling),
    ROW1(24, 31, 59, ZVStringsEvalCharToNum),
    ROW0(25, ZVSecurityEvalCipherNames),
    ROW0(26, ZVInterfaceEvalClickChar),
    ROW0(27, ZVInterfaceEvalClickCharChunk),
    ROW0(28, ZVInterfaceEvalClickChunk),
    ROW0(29, ZVInterfaceEvalClickField),
    ROW0(30, ZVInterfaceEvalClickH),
    ROW0(31, ZVInterfaceEvalClickLine),
    ROW0(32, ZVInterfaceEvalClickLoc),
    ROW0(33, ZVInterfaceEvalClickStack),
    ROW0(34, ZVInterfaceEvalClickText),
    ROW0(35, ZVInterfaceEvalClickV),
    ROW0(36, ZVPasteboardEvalClipboard),
    ROW0(39, ZVInterfaceEvalColorNames),
    {40, kZVFunctionFormOptionalOne, kAtNode, 122, 1, {862}, {kOpt}, ZVBody<ZVEngineEvalCommandArgumentAtIndex>(),
     ZVBody<ZVEngineEvalCommandArguments>()},
    ROW0(41, ZVInterfaceEvalCommandKey),
    ROW0(42, ZVEngineEvalCommandName),
    ROW0(43, ZVEngineEvalCommandNames),
    {44, kZVFunctionFormTwo, kAtNode, 55, 2, {113, 113}, {}, ZVBody<ZVMathEvalCompound>(), {}},
    ROW1(45, 54, 114, ZVStringsEvalCompress),
    ROW0(46, ZVEngineEvalConstantNames),
    ROW0(47, ZVInterfaceEvalControlKey),
    {48, kZVFunctionFormFourOrFive, 0, 350, 5, {509, 509, 509, 509, 509}, {0, 0, 0, 0, kOpt},
     ZVBody<ZVFilesEvalCopyResourceWithNewId>(), ZVBody<ZVFilesEvalCopyResource>()},
    ROW1(49, 64, 129, ZVMathEvalCos),
    ROW0(50, ZVDateTimeEvalDate),
    ROW0(51, ZVDateTimeEvalDateFormat),
    ROW1(52, 74, 140, ZVStringsEvalDecompress),
    {53, kZVFunctionFormThree, 0, 350, 3, {509, 509, 509}, {}, ZVBody<ZVFilesEvalDeleteResource>(), {}},
    ROW0(55, ZVFilesEvalDiskSpace),
    ROW0(56, ZVNetworkEvalDnsServers),
    ROW0(57, ZVPasteboardEvalDragDestination),
    ROW0(58, ZVPasteboardEvalDragSource),
    // The argument of drivernames and volumes is read but never evaluated.
    {59, kZVFunctionFormNoneOrOne, 0, 91, 1, {0}, {kOpt}, ZVBody<ZVFilesEvalDriverNames>(), {}},
    {60, kZVFunctionFormNoneOrOne, 0, 92, 1, {0}, {kOpt}, ZVBody<ZVFilesEvalVolumes>(), {}},
    ROW0(61, ZVPasteboardEvalDropChunk),
    ROW1(62, 96, 180, ZVSecurityEvalZvEncrypt),
    ROW0(63, ZVEngineEvalEnvironment),
    ROW1(65, 120, 195, ZVMathEvalExp),
    ROW1(66, 100, 184, ZVMathEvalExp1),
    ROW1(67, 99, 182, ZVMathEvalExp10),
    ROW1(68, 101, 186, ZVMathEvalExp2),
    ROW1(69, 121, 197, ZVArraysEvalExtents),
    ROW1(71, 135, 212, ZVInterfaceEvalFlushEvents),
    ROW1(72, 553, 860, ZVMathEvalFloor),
    ROW0(73, ZVInterfaceEvalFocusedObject),
    ROW1(74, 583, 908, ZVTextEvalFontLanguage),
    {75, kZVFunctionFormNoneOrOne, 0, 137, 1, {214}, {kOpt}, ZVBody<ZVTextEvalFontNames>(), {}},
    ROW1(76, 138, 215, ZVTextEvalFontSizes),
    {77, kZVFunctionFormTwo, 0, 139, 2, {216, 217}, {0, kNonEmpty}, ZVBody<ZVTextEvalFontStyles>(), {}},
    ROW0(79, ZVInterfaceEvalFoundChunk),
    ROW0(80, ZVInterfaceEvalFoundField),
    ROW0(81, ZVInterfaceEvalFoundLine),
    ROW0(82, ZVInterfaceEvalFoundLoc),
    ROW0(83, ZVInterfaceEvalFoundText),
    ROW0(84, ZVEngineEvalFrontScripts),
    ROW0(85, ZVEngineEvalFunctionNames),
    {86, kZVFunctionFormThree, 0, 350, 3, {509, 509, 509}, {}, ZVBody<ZVFilesEvalGetResource>(), {}},
    {87, kZVFunctionFormOneOrTwo, 0, 350, 2, {509, 509}, {0, kOpt}, ZVBody<ZVFilesEvalGetResourcesWithType>(),
     ZVBody<ZVFilesEvalGetResources>()},
    ROW1(89, 149, 225, ZVInterfaceEvalGlobalLoc),
    ROW0(90, ZVEngineEvalGlobalNames),
    ROW1(92, 177, 244, ZVEngineEvalHasMemory),
    ROW0(93, ZVEngineEvalHeapSpace),
    ROW1(94, 180, 247, ZVNetworkEvalHostAddress),
    ROW1(95, 181, 248, ZVNetworkEvalHostAddressToName),
    ROW0(96, ZVNetworkEvalHostName),
    {97, kZVFunctionFormOneOrTwo, 0, 183, 2, {250, 367}, {0, kOpt}, ZVBody<ZVNetworkEvalHostNameToAddress>(), {}},
    ROW0(98, ZVEngineEvalInterrupt),
    ROW1(100, 207, 273, ZVStringsEvalIsNumber),
    ROW1(101, 208, 274, ZVStringsEvalIsoToMac),
    ROW0(104, ZVInterfaceEvalKeysDown),
    ROW1(105, 213, 281, ZVStringsEvalLength),
    ROW1(108, 215, 286, ZVMathEvalLn),
    ROW1(109, 214, 284, ZVMathEvalLn1),
    ROW1(110, 221, 290, ZVInterfaceEvalLocalLoc),
    ROW0(111, ZVEngineEvalLocalNames),
    ROW1(112, 224, 291, ZVMathEvalLog10),
    ROW1(113, 225, 293, ZVMathEvalLog2),
    ROW1(114, 226, 295, ZVFilesEvalLongFilePath),
    ROW1(115, 227, 296, ZVStringsEvalMacToIso),
    ROW0(116, ZVEngineEvalMachine),
    ROW0(117, ZVInterfaceEvalMainStacks),
    {120, kZVFunctionFormTwo, 0, 238, 2, {304, 304}, {}, ZVBody<ZVArraysEvalMatrixMultiply>(), {}},
    {122, kZVFunctionFormOneNoThe, 0, 240, 1, {307}, {}, ZVBody<ZVMultimediaEvalMciSendString>(), {}},
    ROW1(123, 241, 308, ZVSecurityEvalMd5Digest),
    ROW0(126, ZVInterfaceEvalMenuObject),
    ROW0(127, ZVInterfaceEvalMenus),
    ROW1(128, 244, 310, ZVStringsEvalMerge),
    ROW0(129, ZVDateTimeEvalMilliseconds),
    ROW0(131, ZVDateTimeEvalMonthNames),
    {132, kZVFunctionFormNoneOrOne, 0, 246, 1, {323}, {kOpt}, ZVBody<ZVInterfaceEvalMouse>(), {}},
    ROW0(133, ZVInterfaceEvalMouseChar),
    ROW0(134, ZVInterfaceEvalMouseCharChunk),
    ROW0(135, ZVInterfaceEvalMouseChunk),
    ROW0(136, ZVInterfaceEvalMouseClick),
    ROW0(137, ZVInterfaceEvalMouseColor),
    ROW0(138, ZVInterfaceEvalMouseControl),
    ROW0(139, ZVInterfaceEvalMouseH),
    ROW0(140, ZVInterfaceEvalMouseLine),
    ROW0(141, ZVInterfaceEvalMouseLoc),
    ROW0(142, ZVInterfaceEvalMouseStack),
    ROW0(143, ZVInterfaceEvalMouseText),
    ROW0(144, ZVInterfaceEvalMouseV),
    ROW0(145, ZVMultimediaEvalMovies),
    ROW0(146, ZVInterfaceEvalMovingControls),
    ROW1(147, 31, 59, ZVStringsEvalNativeCharToNum),
    ROW1(148, 257, 341, ZVStringsEvalNumToChar),
    ROW1(149, 257, 341, ZVStringsEvalNumToNativeChar),
    ROW1(150, 257, 341, ZVStringsEvalNumToCodepoint),
    ROW1(151, 474, 668, ZVStringsEvalNumToByte),
    ROW0(153, ZVFilesEvalOpenFiles),
    ROW0(154, ZVFilesEvalOpenProcesses),
    ROW0(155, ZVFilesEvalOpenProcessIds),
    ROW0(156, ZVNetworkEvalOpenSockets),
    ROW0(157, ZVInterfaceEvalOpenStacks),
    ROW0(158, ZVInterfaceEvalOptionKey),
    ROW1(160, 271, 247, ZVNetworkEvalPeerAddress),
    ROW1(162, 266, 381, ZVEngineEvalParam),
    ROW0(163, ZVEngineEvalParams),
    ROW0(164, ZVEngineEvalParamCount),
    ROW0(165, ZVEngineEvalPendingMessages),
    ROW0(166, ZVEngineEvalPlatform),
    ROW0(169, ZVFilesEvalProcessId),
    ROW0(170, ZVEngineEvalProcessor),
    ROW0(171, ZVEngineEvalPropertyNames),
    ROW0(172, ZVMultimediaEvalQtEffects),
    ROW0(173, ZVMultimediaEvalQtVersion),
    ROW1(175, 304, 469, ZVMathEvalRandom),
    ROW0(176, ZVMultimediaEvalRecordCompressionTypes),
    ROW0(177, ZVMultimediaEvalRecordFormats),
    ROW0(178, ZVMultimediaEvalRecordLoudness),
    {179, kZVFunctionFormThree, 0, 342, 3, {502, 501, 502}, {}, ZVBody<ReplaceText>(), {}},
    ROW0(180, ZVEngineEvalResult),
    {181, kZVFunctionFormOneOrTwo, kAtNode, 354, 2, {469, 469}, {0, kOpt}, ZVBody<ZVMathEvalRoundToPrecision>(),
     ZVBody<ZVMathEvalRound>()},
    ROW0(183, ZVInterfaceEvalScreenColors),
    ROW0(184, ZVInterfaceEvalScreenDepth),
    ROW0(185, ZVInterfaceEvalScreenLoc),
    ROW0(186, ZVInterfaceEvalScreenName),
    ROW0(187, MainScreenRect),
    ROW0(188, AllScreenRects),
    ROW0(189, ZVInterfaceEvalScreenType),
    ROW0(190, ZVInterfaceEvalScreenVendor),
    ROW0(192, ZVDateTimeEvalSeconds),
    ROW0(195, ZVInterfaceEvalSelectedField),
    ROW0(196, ZVInterfaceEvalSelectedImage),
    ROW0(200, ZVInterfaceEvalSelectedObject),
    {202, kZVFunctionFormTwoOrThree, 0, 376, 3, {537, 537, 537}, {0, 0, kOpt},
     ZVBody<ZVFilesEvalSetRegistryWithType>(), ZVBody<ZVFilesEvalSetRegistry>()},
    // An empty third or fourth argument is refused before the body is called.
    {203, kZVFunctionFormSix, 0, 350, 6, {509, 509, 509, 509, 509, 509}, {0, 0, kNonEmpty, kNonEmpty, 0, 0},
     ZVBody<ZVFilesEvalSetResource>(), {}},
    ROW1(204, 377, 540, ZVFilesEvalShell),
    ROW0(205, ZVInterfaceEvalShiftKey),
    ROW1(206, 378, 542, ZVFilesEvalShortFilePath),
    ROW1(207, 382, 548, ZVMathEvalSin),
    ROW0(210, ZVMultimediaEvalSound),
    ROW1(211, 386, 553, ZVFilesEvalSpecialFolderPath),
    ROW1(212, 387, 554, ZVMathEvalSqrt),
    ROW0(213, ZVInterfaceEvalStacks),
    ROW0(214, ZVEngineEvalStackSpace),
    {215, kZVFunctionFormOneOrTwo, kAtNode, 354, 2, {469, 469}, {0, kOpt},
     ZVBody<ZVMathEvalStatRoundToPrecision>(), ZVBody<ZVMathEvalStatRound>()},
    ROW0(217, ZVEngineEvalSysError),
    ROW0(218, ZVEngineEvalSystemVersion),
    ROW1(219, 415, 588, ZVMathEvalTan),
    ROW0(221, ZVFilesEvalTempName),
    ROW0(237, ZVDateTimeEvalTicks),
    ROW0(238, ZVDateTimeEvalTime),
    ROW1(239, 420, 597, ZVStringsEvalToLower),
    ROW1(240, 422, 599, ZVStringsEvalToUpper),
    {242, kZVFunctionFormOptionalOne, 0, 421, 1, {598}, {kOpt}, ZVBody<ZVInterfaceEvalTopStackOf>(),
     ZVBody<ZVInterfaceEvalTopStack>()},
    ROW1(243, 423, 600, ZVArraysEvalTranspose),
    ROW1(245, 424, 602, ZVMathEvalTrunc),
    ROW1(246, 31, 59, ZVStringsEvalCodepointToNum),
    ROW1(249, 437, 614, ZVStringsEvalUrlDecode),
    ROW1(250, 438, 615, ZVStringsEvalUrlEncode),
    ROW1(251, 439, 616, ZVNetworkEvalUrlStatus),
    ROW0(253, ZVEngineEvalVariableNames),
    ROW0(254, ZVEngineEvalVersion),
    ROW0(255, ZVInterfaceEvalWaitDepth),
    ROW0(256, ZVDateTimeEvalWeekdayNames),
    ROW1(260, 376, 537, ZVFilesEvalDeleteRegistry),
    ROW1(261, 376, 537, ZVFilesEvalListRegistry),
    {262, kZVFunctionFormTwoOrThree, 0, 9, 3, {0, 0, 0}, {0, 0, kOpt}, ZVBody<ZVNetworkEvalHttpProxyForUrlWithPac>(),
     ZVBody<ZVNetworkEvalHttpProxyForUrl>()},
    {263, kZVFunctionFormOneOrTwo, 0, 477, 2, {669, 669}, {0, kOpt}, ZVBody<ZVArraysEvalArrayEncode>(), {}},
    ROW1(264, 476, 671, ZVArraysEvalArrayDecode),
    ROW1(265, 497, 717, ZVSecurityEvalRandomBytes),
    ROW1(266, 498, 718, ZVSecurityEvalSha1Digest),
    ROW1(268, 522, 777, ZVInterfaceEvalControlAtLoc),
    ROW1(269, 522, 777, ZVInterfaceEvalControlAtScreenLoc),
    {273, kZVFunctionFormTwo, 0, 544, 2, {839, 838}, {}, ZVBody<ZVStringsEvalNormalizeText>(), {}},
    {274, kZVFunctionFormTwo, 0, 545, 2, {840, 841}, {}, ZVBody<ZVStringsEvalCodepointProperty>(), {}},
    {275, kZVFunctionFormTwo, 0, 572, 2, {889, 890}, {}, ZVBody<ZVArraysEvalVectorDotProduct>(), {}},
    ROW0(276, ZVInterfaceEvalEventCapsLockKey),
    ROW0(277, ZVInterfaceEvalEventCommandKey),
    ROW0(278, ZVInterfaceEvalEventControlKey),
    ROW0(279, ZVInterfaceEvalEventOptionKey),
    ROW0(280, ZVInterfaceEvalEventShiftKey),
};

#undef ROW0
#undef ROW1

constexpr size_t kRowCount = sizeof(kWritten) / sizeof(kWritten[0]);

struct Rows
{
    ZVFunctionRow rows[kRowCount];
};
constexpr Rows SplitRows()
{
    Rows t_out{};
    for (size_t i = 0; i < kRowCount; i++)
    {
        const RowWithThunks &t_in = kWritten[i];
        ZVFunctionRow &t_row = t_out.rows[i];
        t_row.id = t_in.id;
        t_row.form = t_in.form;
        t_row.flags = uint8_t(t_in.flags | (t_in.short_body.present ? kZVFunctionHasShortBody : 0));
        t_row.parse_code = t_in.parse_code;
        t_row.slot_count = t_in.slot_count;
        for (size_t j = 0; j < kZVFunctionMaxSlots; j++)
            t_row.codes[j] = t_in.codes[j], t_row.slot_flags[j] = t_in.slot_flags[j];
        t_row.body = t_in.body.body;
        t_row.short_body = t_in.short_body.body;
    }
    return t_out;
}
struct Thunks
{
    ZVFunctionThunks thunks[kRowCount];
};
constexpr Thunks SplitThunks()
{
    Thunks t_out{};
    for (size_t i = 0; i < kRowCount; i++)
        t_out.thunks[i] = {kWritten[i].body.thunk, kWritten[i].short_body.thunk};
    return t_out;
}

// In id order, as written.
constexpr Rows kRows = SplitRows();
constexpr Thunks kThunks = SplitThunks();

} // namespace

const ZVFunctionRow *ZVFunctionFindRow(uint32_t p_id)
{
    const ZVFunctionRow *t_end = kRows.rows + kRowCount;
    const ZVFunctionRow *t_row = std::lower_bound(kRows.rows, t_end, p_id, [](const ZVFunctionRow &p_row, uint32_t p_key)
                                                  { return p_row.id < p_key; });
    return t_row != t_end && t_row->id == p_id ? t_row : nullptr;
}

const ZVFunctionThunks &ZVFunctionGetThunks(const ZVFunctionRow &p_row)
{
    return kThunks.thunks[&p_row - kRows.rows];
}

ZVExpression *ZVFunctionCreate(uint32_t p_id)
{
    if (const ZVFunctionRow *t_row = ZVFunctionFindRow(p_id))
    {
        if (p_id == kZVFunctionIdLen)
            return new (std::nothrow) ZVFuncLength(*t_row, ZVFunctionGetThunks(*t_row));
        return new (std::nothrow) ZVFuncTable(*t_row, ZVFunctionGetThunks(*t_row));
    }
    if (ZVExpression *t_node = ZVStringFunctionCreate(p_id))
        return t_node;
    if (ZVExpression *t_node = ZVMathFunctionCreate(p_id))
        return t_node;
    if (ZVExpression *t_node = ZVSystemFunctionCreate(p_id))
        return t_node;
    return ZVObjectFunctionCreate(p_id);
}

ZVExpression *ZVFunctionTableCreate(uint32_t p_function)
{
    // Ids without a keyword, and the template words, which name objects through object references.
    if (p_function < 1 || p_function > kZVFunctionIdCount || p_function == 106 || p_function == 182 ||
        p_function == 257 || (p_function >= kZVFunctionIdTemplatebutton && p_function <= kZVFunctionIdTemplatestack))
        return ZVModeCreateFunction(p_function);

    return ZVFunctionCreate(p_function);
}

// ---- The modifier forms ("the long date", "the english time", "the detailed files").

void ZVFunctionTableEvalModified(ZVExecContext &x_context, uint32_t p_function, uint32_t p_modifier, uint32_t,
                                 bool, ZVExecValue &r_value)
{
    // "english" and "system" alone come as their own word numbers (6 and 7, with 6 already lifted by
    // 1000): they stand for the plain form of that table.
    uint32_t t_base = p_modifier % 1000;
    uint32_t t_offset = p_modifier - t_base;
    if (t_base == kZVPropertyModifierEnglish)
        t_base = 0, t_offset = kZVDateKindEnglish;
    else if (t_base == kZVPropertyModifierSystem)
        t_base = 0, t_offset = kZVDateKindSystem;
    uint32_t t_modifier = t_base + t_offset;

    ZVStringRef t_result = nullptr;
    switch (p_function)
    {
    case kZVFunctionIdDate:
        ZVDateTimeEvalDateWithModifier(x_context, t_modifier, t_result);
        break;
    case kZVFunctionIdTime:
        ZVDateTimeEvalTimeWithModifier(x_context, t_modifier, t_result);
        break;
    case kZVFunctionIdDateformat:
        ZVDateTimeEvalDateFormatWithModifier(x_context, t_modifier, t_result);
        break;
    case kZVFunctionIdMonthnames:
        ZVDateTimeEvalMonthNamesWithModifier(x_context, t_modifier, t_result);
        break;
    case kZVFunctionIdWeekdaynames:
        ZVDateTimeEvalWeekdayNamesWithModifier(x_context, t_modifier, t_result);
        break;
    case kZVFunctionIdDirectories:
    case kZVFunctionIdFiles:
        // The long (detailed) listing of the default folder.
        ZVFilesEvalFolders(x_context, nullptr, p_function == kZVFunctionIdFiles, t_base == kZVPropertyModifierLong,
                           false, t_result);
        break;
    case kZVFunctionIdScreenrect:
        ZVInterfaceEvalScreenRect(x_context, false, t_result);
        break;
    default:
        x_context.SetStatus(kZVExecStatusError);
        break;
    }
    if (x_context.HasError())
    {
        ZVValueRelease(t_result);
        return;
    }
    r_value = ZVExecValueMakeString(t_result != nullptr ? t_result : kZVEmptyString);
    ZVValueRelease(t_result);
}
