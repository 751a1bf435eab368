// Property references: parsing every form of "the X of Y", and reading and assigning through the object's
// chunk or the global property table.
#include "engine/script/property_ref.h"

#include <cmath>
#include <new>

#include "engine/objects/custom_properties.h"
#include "engine/objects/property_table.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/global_properties.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token_ids.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{

// Ids the parse tests by value.
constexpr uint32_t kZVPropertyIdFolder = 43;
constexpr uint32_t kZVPropertyIdTool = 147;
// The modified forms have ids above the base: ParseModifier adds the modifier's number to 217, and
// likewise to 221 for the id and 357 for the owner. A new property must not take a number that
// such a sum can reach.
constexpr uint32_t kZVPropertyIdName = 217;
constexpr uint32_t kZVPropertyIdId = 221;
constexpr uint32_t kZVPropertyIdNumber = 226;
constexpr uint32_t kZVPropertyIdOwner = 357;
constexpr uint32_t kZVPropertyIdCustom = 361;
// Start of a run tested as a range: 625 to 629 are engine, temporary, documents, desktop and home,
// and Parse requires the folder word after each. Another id placed inside the run would get the
// same requirement.
constexpr uint32_t kZVPropertyIdEngineFolder = 625;
constexpr uint32_t kZVPropertyIdHomeFolder = 629;
constexpr uint32_t kZVPropertyIdTextStyle = 661;

constexpr uint32_t kZVChunkTypeUrl = 30;
constexpr uint32_t kZVChunkTypeBackground = 45;
constexpr uint32_t kZVChunkTypeCard = 46;
constexpr uint32_t kZVChunkTypeMarked = 47;
constexpr uint32_t kZVChunkTypeGroup = 48;
// Upper end of the object types. ParseCount lets a count of types up to 60 go without a container,
// but demands one above it, where text is counted.
constexpr uint32_t kZVChunkTypeLastObject = 60;

// The id tables are sorted by id; each keyword is there for the reader and for the test that checks the
// rows against the token tables.

// The global properties: they end the reference.
const ZVPropertyIdRow s_global_ids[] = {
    {9, "casesensitive"}, {10, "formsensitive"}, {11, "centurycutoff"}, {12, "convertoctals"},
    {13, "itemdel"}, {14, "columndel"}, {15, "linedel"}, {16, "rowdel"}, {18, "wholematches"},
    {19, "usesystemdate"}, {20, "useunicode"}, {21, "cursor"}, {22, "defaultcursor"}, {23, "dragspeed"},
    {24, "movespeed"}, {26, "defaultstack"}, {28, "lockcolormap"}, {29, "lockcursor"},
    {30, "lockerrordialogs"}, {31, "lockmenus"}, {32, "lockmessages"}, {33, "lockmoves"}, {34, "lockrecent"},
    {37, "beeploudness"}, {38, "beeppitch"}, {39, "beepduration"}, {40, "beepsound"}, {43, "defaultfolder"},
    {44, "twelvehourtime"}, {45, "privatecolors"}, {46, "idlerate"}, {47, "idleticks"}, {49, "blinkrate"},
    {50, "recursionlimit"}, {51, "repeatrate"}, {52, "repeatdelay"}, {53, "typingrate"}, {54, "syncrate"},
    {55, "effectrate"}, {56, "dontusens"}, {58, "dontuseqteffects"}, {59, "doubleclickinterval"},
    {60, "doubleclickdelta"}, {61, "longwindowtitles"}, {62, "blindtyping"}, {63, "powerkeys"},
    {64, "navigationarrows"}, {65, "textarrows"}, {66, "extendkey"}, {67, "colormap"},
    {68, "screennopixmaps"}, {69, "pointerfocus"}, {70, "lowresolutiontimers"}, {71, "raisemenus"},
    {72, "activatepalettes"}, {73, "hidepalettes"}, {74, "raisepalettes"}, {75, "proportionalthumbs"},
    {76, "screensharedmemory"}, {77, "screenvcsharedmemory"}, {78, "vcplayer"}, {79, "traceabort"},
    {80, "tracedelay"}, {81, "tracereturn"}, {82, "tracestack"}, {83, "traceuntil"}, {84, "shellcommand"},
    {85, "availableprinters"}, {86, "printcommand"}, {87, "printfonttable"}, {88, "printcardborders"},
    {89, "printgutters"}, {90, "printmargins"}, {91, "printrotated"}, {92, "printrowsfirst"},
    {93, "printscale"}, {94, "printername"}, {95, "printersettings"}, {96, "printeroutput"},
    {97, "printerfeatures"}, {98, "printrect"}, {99, "printpapersize"}, {100, "printpaperorientation"},
    {101, "printpaperscale"}, {102, "printpaperrect"}, {103, "printtitle"}, {104, "printcolors"},
    {105, "printcopies"}, {106, "printcollate"}, {107, "printduplex"}, {108, "printranges"},
    {109, "printpagenumber"}, {110, "printtextalign"}, {111, "printtextfont"}, {112, "printtextheight"},
    {113, "printtextsize"}, {114, "printtextstyle"}, {115, "dialogdata"}, {116, "acceptdrop"},
    {117, "allowabledragactions"}, {119, "dragdelta"}, {120, "dragaction"}, {121, "dragimage"},
    {122, "dragimageoffset"}, {124, "hcimportstat"}, {125, "scripttextfont"}, {126, "scripttextsize"},
    {127, "lookandfeel"}, {128, "screenmouseloc"}, {129, "screengamma"}, {130, "umask"},
    {131, "buffermode"}, {132, "bufferhiddenimages"}, {133, "backdrop"}, {134, "multieffect"},
    {135, "allowinterrupts"}, {136, "explicitvariables"}, {137, "preservevariables"},
    {138, "systemfileselector"}, {139, "systemcolorselector"}, {140, "systemprintselector"},
    {141, "filetype"}, {142, "stackfiletype"}, {143, "stackfileversion"}, {145, "securemode"},
    {146, "serialcontrolstring"}, {149, "editscripts"}, {150, "colorworld"}, {153, "allowkeyinfield"},
    {154, "remapcolor"}, {155, "hideconsolewindows"}, {156, "ftpproxy"}, {157, "httpheaders"},
    {158, "httpproxy"}, {160, "sockettimeoutinterval"}, {161, "randomseed"}, {162, "defaultmenubar"},
    {164, "jpegquality"}, {165, "lzwkey"}, {167, "emacskeybindings"}, {168, "soundchannel"},
    {169, "relayergroupedcontrols"}, {171, "selectionhandlecolor"}, {172, "selectionmode"},
    {173, "windowboundingrect"}, {178, "recording"}, {179, "recordrate"}, {180, "recordchannels"},
    {181, "recordsamplesize"}, {182, "recordcompression"}, {183, "recordformat"}, {184, "recordinput"},
    {185, "breakpoints"}, {186, "debugcontext"}, {187, "executioncontexts"}, {188, "messagemessages"},
    {189, "watchedvariables"}, {190, "logmessage"}, {191, "allowinlineinput"}, {192, "sslcertificates"},
    {193, "hidebackdrop"}, {194, "qtidlerate"}, {195, "raisewindows"}, {196, "processtype"},
    {197, "errormode"}, {198, "iconmenu"}, {199, "statusicon"}, {200, "statusiconmenu"},
    {201, "statusicontooltip"}, {202, "outputtextencoding"}, {203, "outputlineendings"},
    {204, "sessionsavepath"}, {205, "sessionlifetime"}, {206, "sessioncookiename"}, {207, "sessionid"},
    {208, "scriptexecutionerrors"}, {209, "scriptparsingerrors"}, {210, "defaultnetworkinterface"},
    {211, "imagecachelimit"}, {212, "imagecacheusage"}, {213, "address"}, {214, "libraries"},
    {215, "networkinterfaces"}, {216, "fontfilesinuse"}, {277, "brush"}, {281, "centered"}, {282, "eraser"},
    {284, "grid"}, {285, "gridsize"}, {287, "multiple"}, {288, "multispace"}, {294, "slices"},
    {295, "spray"}, {312, "userlevel"}, {318, "usermodify"}, {368, "tooltipdelay"},
    {588, "allowfieldredraw"}, {618, "sovruntimebehaviour"}, {619, "urlresponse"},
    {621, "securitypermissions"}, {622, "securitycategories"}, {623, "stacklimit"}, {625, "engine"},
    {626, "temporary"}, {627, "documents"}, {628, "desktop"}, {629, "home"},
    {633, "allowdatagrambroadcasts"}, {638, "colordialogcolors"}, {639, "pixelscale"},
    {640, "systempixelscale"}, {641, "usepixelscaling"}, {642, "screenpixelscale"},
    {643, "screenpixelscales"}, {735, "loadedextensions"}, {748, "systemappearance"},
};

// Global properties that may take a key in brackets.
const ZVPropertyIdRow s_keyed_global_ids[] = {
    {118, "dragdata"},          {123, "clipboarddata"},    {736, "rawclipboarddata"}, {737, "rawdragdata"},
    {738, "fullclipboarddata"}, {739, "fulldragdata"},     {746, "sovlibrarymapping"},
};

// Global unless "of" follows.
const ZVPropertyIdRow s_global_unless_of_ids[] = {
    {17, "numberformat"},     {25, "editbackground"}, {27, "stackfiles"},     {35, "lockscreen"},
    {41, "playloudness"},     {42, "playdestination"}, {57, "dontuseqt"},     {148, "editmenus"},
    {151, "penwidth"},        {152, "penheight"},     {159, "showinvisibles"}, {163, "accentcolor"},
    {166, "paintcompression"}, {170, "selectgroupedcontrols"}, {174, "linkcolor"}, {175, "linkhilitecolor"},
    {176, "linkvisitedcolor"}, {177, "showgroups"},    {241, "hilitecolor"},   {278, "brushcolor"},
    {279, "brushpattern"},    {280, "fillback"},      {283, "filled"},        {286, "linesize"},
    {289, "pencolor"},        {290, "penpat"},        {291, "penback"},       {293, "polysides"},
    {296, "roundends"},       {297, "textalign"},     {298, "textfont"},      {299, "textheight"},
    {300, "textsize"},        {330, "recentcards"},   {331, "backlist"},      {338, "externals"},
    {339, "externalpackages"}, {340, "externalcommands"}, {341, "externalfunctions"}, {369, "menubar"},
    {474, "icon"},            {525, "startangle"},    {526, "arcangle"},      {527, "roundheight"},
    {533, "dashes"},          {661, "textstyle"},
};

// Finds the first row whose id is not below p_id, then checks for equality, which works only on
// rows in ascending order. Looking for 123 among the seven keyed rows narrows 0..7 to 0..3, then
// 0..1, then 1..1, and row 1 matches.
template <size_t N> bool IdTableHas(const ZVPropertyIdRow (&p_rows)[N], uint32_t p_id)
{
    size_t t_low = 0, t_high = N;
    while (t_low < t_high)
    {
        size_t t_mid = (t_low + t_high) / 2;
        if (p_rows[t_mid].id < p_id)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    return t_low < N && p_rows[t_low].id == p_id;
}

// The modifier forms of built-in functions, by function id.
bool IsModifiableFunction(uint32_t p_function)
{
    // ParseModifier ends the reference on these functions, so an id added here must also be one
    // that EvalModifiedFunction can answer.
    switch (p_function)
    {
    case kZVFunctionIdDate:
    case kZVFunctionIdDateformat:
    case kZVFunctionIdDirectories:
    case kZVFunctionIdFiles:
    case kZVFunctionIdMillisec:
    case kZVFunctionIdMonthnames:
    case kZVFunctionIdSec:
    case kZVFunctionIdTick:
    case kZVFunctionIdTime:
    case kZVFunctionIdWeekdaynames:
        return true;
    default:
        return false;
    }
}

// A range test, so the ids of the modifiers must stay between these two ends and no other property
// may lie there. Effective is excluded because Parse has already turned it into a flag and read
// the next word.
bool IsModifier(uint32_t p_property)
{
    return p_property >= kZVPropertyModifierShort && p_property <= kZVPropertyModifierWorking &&
           p_property != kZVPropertyModifierEffective;
}

// The next token's row in the factor table; null (nothing consumed) when it is none or no token follows.
// r_status tells which.
const ZVTokenEntry *NextFactorRow(ZVScriptPoint &x_point, ZVParseStatus &r_status)
{
    ZVTokenType t_type;
    r_status = x_point.Next(t_type);
    if (r_status != kZVParseStatusNormal)
        return nullptr;
    // A word the table lacks gives null with a normal status and stays the current token, which
    // lets Parse fetch it as a name of the script's own.
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
        return t_row;
    return nullptr;
}

// Reads the next token when it has the type; otherwise leaves it.
bool SkipTokenOfType(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == p_type)
        return true;
    x_point.Backup();
    return false;
}

bool SkipOf(ZVScriptPoint &x_point)
{
    return x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) == kZVParseStatusNormal;
}

// Whether the next token is "of" (or "on"); nothing is consumed.
bool PeekOf(ZVScriptPoint &x_point)
{
    if (!SkipOf(x_point))
        return false;
    x_point.Backup();
    return true;
}

// Whether the next token is of the type; nothing is consumed.
bool PeekTokenOfType(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    if (!SkipTokenOfType(x_point, p_type))
        return false;
    x_point.Backup();
    return true;
}

// The key of a bracket: an expression up to "]", commas allowed.
ZVParseStatus ParseKey(ZVScriptPoint &x_point, ZVExpression *&r_key, uint16_t p_bad_key, uint16_t p_no_bracket)
{
    // Entered with the opening bracket already read. The two error codes come from the caller,
    // because a bad key is reported differently for a global property than for an object's.
    if (ZVScriptPointParseExpression(x_point, false, true, r_key) != kZVParseStatusNormal)
    {
        r_key = nullptr;
        g_parse_errors.AddAtPoint(p_bad_key, x_point);
        return kZVParseStatusError;
    }
    if (!SkipTokenOfType(x_point, kZVTokenTypeRightBracket))
    {
        // r_key keeps the parsed expression here; callers pass m_key, so the node's destructor
        // frees it.
        g_parse_errors.AddAtPoint(p_no_bracket, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The key expression's value as a name (the empty name without one); false with error 422 at the node.
bool EvalKeyName(ZVExecContext &x_context, ZVExpression *p_key, uint32_t p_line, uint32_t p_column,
                 ZVNameRef &r_key)
{
    // A null name with a true result means that no bracket was written. Otherwise the caller owns
    // the name and has to release it.
    r_key = nullptr;
    if (p_key == nullptr)
        return true;
    ZVExecValue t_value = ZVExecValueMakeNone();
    p_key->Eval(x_context, t_value);
    bool t_ok = !x_context.HasError() && ZVExecValueConvertInPlace(x_context, t_value, kZVExecValueTypeNameRef);
    if (!t_ok)
    {
        ZVExecValueRelease(t_value);
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(kZVExecErrorPropertyBadKey);
        return false;
    }
    // The reference moves from t_value to r_key, which is why t_value is not released on this
    // path.
    r_key = t_value.nameref_value;
    return true;
}

} // namespace

bool ZVPropertyIsGlobal(uint32_t p_property)
{
    return IdTableHas(s_global_ids, p_property);
}

bool ZVPropertyIsGlobalUnlessOf(uint32_t p_property)
{
    return IdTableHas(s_global_unless_of_ids, p_property);
}

bool ZVPropertyIsKeyedGlobal(uint32_t p_property)
{
    return IdTableHas(s_keyed_global_ids, p_property);
}

void ZVPropertyIdTableGet(ZVPropertyIdTable p_table, const ZVPropertyIdRow *&r_rows, uint32_t &r_count)
{
    switch (p_table)
    {
    case kZVPropertyIdTableGlobal:
        r_rows = s_global_ids;
        r_count = sizeof(s_global_ids) / sizeof(s_global_ids[0]);
        break;
    case kZVPropertyIdTableKeyedGlobal:
        r_rows = s_keyed_global_ids;
        r_count = sizeof(s_keyed_global_ids) / sizeof(s_keyed_global_ids[0]);
        break;
    case kZVPropertyIdTableGlobalUnlessOf:
    default:
        r_rows = s_global_unless_of_ids;
        r_count = sizeof(s_global_unless_of_ids) / sizeof(s_global_unless_of_ids[0]);
        break;
    }
}

// ---- The node.

ZVProperty::ZVProperty() {}

// Parse stores the pieces in the node as it goes, so this also frees what an abandoned parse left
// behind. Deleting a null pointer does nothing; the name is released only when there is one.
ZVProperty::~ZVProperty()
{
    delete m_object;
    delete m_var_ref;
    delete m_key;
    if (m_custom_name != nullptr)
        ZVValueRelease(m_custom_name);
}

ZVParseStatus ZVProperty::Fail(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

// Reads an optional effective, then the word that decides the form, then whatever that form needs.
// The fields left set tell Eval, Set and Describe which form it is: m_function for a modified
// function, m_counted_type for a count, m_var_ref for a variable, m_object for an object's
// property, and none of these for a global one.
ZVParseStatus ZVProperty::Parse(ZVScriptPoint &x_point, bool p_the)
{
    // Set here so that the node has a position even when no token follows; the second call moves
    // it to the first word once that is read.
    InitPosition(x_point);
    ZVParseStatus t_status;
    const ZVTokenEntry *t_row = NextFactorRow(x_point, t_status);
    if (t_status != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorPropertyMissing);
    InitPosition(x_point);

    // The flag is kept apart from the property number, and the next row replaces this one, so what
    // follows effective is parsed as if it stood first.
    if (t_row != nullptr && t_row->token_class == kZVTokenClassProperty && t_row->id == kZVPropertyModifierEffective)
    {
        m_effective = true;
        t_row = NextFactorRow(x_point, t_status);
        if (t_status != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorPropertyMissing);
    }

    if (t_row == nullptr)
    {
        // A word of the script's own: the property a variable names, or a custom property. Either needs the
        // full "the ... of" form; without it the words belong to some other reading.
        if (!p_the)
            return kZVParseStatusError;
        // Retained because the node may keep the name after the point has moved on.
        ZVNameRef t_name = ZVValueRetain(x_point.GetToken());
        ZVVarRef *t_reference = nullptr;
        // A variable of this name wins over a custom property, so the meaning of "the foo of"
        // depends on what is declared where the script is parsed.
        if (x_point.FindVariable(t_name, t_reference) == kZVParseStatusNormal && t_reference != nullptr)
        {
            ZVValueRelease(t_name);
            m_property = kZVPropertyIdByVariable;
            m_var_ref = t_reference;
            m_var_ref->InitPosition(x_point);
            // A bracket after the name is a subscript of the variable, so m_key stays null for
            // this form and the bracket is not a property key.
            if (m_var_ref->ParseSubscripts(x_point) != kZVParseStatusNormal)
                return kZVParseStatusError;
        }
        else
        {
            m_property = kZVPropertyIdCustom;
            m_custom_name = t_name;
            if (SkipTokenOfType(x_point, kZVTokenTypeLeftBracket) &&
                ParseKey(x_point, m_key, kZVParseErrorPropertyBadKey, kZVParseErrorPropertyBadKey) !=
                    kZVParseStatusNormal)
                return kZVParseStatusError;
        }
        if (!SkipOf(x_point))
            return kZVParseStatusError;
        return ParseObject(x_point, p_the);
    }

    // Two words that have another class in the factor table still name properties: the plural
    // chunk word 47 and, only after "the", the chunk word 30. Every other class is refused.
    if (t_row->token_class == kZVTokenClassProperty)
        m_property = t_row->id;
    else if (t_row->token_class == kZVTokenClassPluralChunk && t_row->id == kZVChunkTypeMarked)
        m_property = kZVPropertyIdMarked;
    else if (p_the && t_row->token_class == kZVTokenClassChunk && t_row->id == kZVChunkTypeUrl)
        m_property = kZVPropertyIdUrl;
    else
        return Fail(x_point, kZVParseErrorPropertyNotProperty);

    // For "the home folder" m_property is 629 and the next word must carry id 43. That word is
    // consumed but not stored: m_property stays 629, and ParseByKind finds it in the global table
    // and ends the reference.
    if (m_property >= kZVPropertyIdEngineFolder && m_property <= kZVPropertyIdHomeFolder)
    {
        const ZVTokenEntry *t_folder = NextFactorRow(x_point, t_status);
        if (t_status != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorPropertyNoModifiedWord);
        if (t_folder == nullptr || t_folder->token_class != kZVTokenClassProperty || t_folder->id != kZVPropertyIdFolder)
            return Fail(x_point, kZVParseErrorPropertyBadModified);
    }

    if (IsModifier(m_property))
    {
        // A function form is finished here and must not look for an object. A modified name, id or
        // owner returns with t_done false and m_property changed, and goes on to ParseByKind for
        // its "of".
        bool t_done = false;
        ZVParseStatus t_modified = ParseModifier(x_point, t_done);
        if (t_modified != kZVParseStatusNormal || t_done)
            return t_modified;
    }

    // The word, should it turn out to be a variable's name.
    ZVAutoRelease<ZVNameRef> t_word(ZVValueRetain(x_point.GetToken()));
    return ParseByKind(x_point, p_the, t_word);
}

// The modifier and the word it modifies. r_done: the reference is complete (a function's modifier form).
ZVParseStatus ZVProperty::ParseModifier(ZVScriptPoint &x_point, bool &r_done)
{
    // One number records up to two modifiers: the first one's id plus an offset for a second
    // english, working or system. Internet as the second word replaces the first altogether.
    r_done = false;
    uint32_t t_modifier = m_property;
    // English or working in first place already gets the offset, so "working screenrect" yields
    // Working plus the offset, the one value accepted for the screen rectangles below.
    if (t_modifier == kZVPropertyModifierEnglish || t_modifier == kZVPropertyModifierWorking)
        t_modifier += kZVPropertyModifierEnglishOffset;

    ZVParseStatus t_status;
    const ZVTokenEntry *t_row = NextFactorRow(x_point, t_status);
    if (t_status != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorPropertyNoModifiedWord);
    if (t_row != nullptr && t_row->token_class == kZVTokenClassProperty)
    {
        bool t_combined = true;
        switch (t_row->id)
        {
        case kZVPropertyModifierSystem:
            t_modifier += kZVPropertyModifierSystemOffset;
            break;
        case kZVPropertyModifierEnglish:
        case kZVPropertyModifierWorking:
            t_modifier += kZVPropertyModifierEnglishOffset;
            break;
        case kZVPropertyModifierInternet:
            t_modifier = kZVPropertyModifierInternet;
            break;
        default:
            t_combined = false;
            break;
        }
        if (t_combined)
        {
            t_row = NextFactorRow(x_point, t_status);
            if (t_status != kZVParseStatusNormal)
                return Fail(x_point, kZVParseErrorPropertyNoModifiedWord);
        }
    }
    if (t_row == nullptr)
        return Fail(x_point, kZVParseErrorPropertyBadModified);
    // For a function this number stays in m_property as the modifier, which EvalModifiedFunction
    // reads later. Name, id and owner overwrite it with a property id.
    m_property = t_modifier;

    // Only numbers in this range may be added to a base id; the sum with any other modifier is not
    // the id of a modified form.
    bool t_form = t_modifier >= kZVPropertyModifierShort && t_modifier <= kZVPropertyModifierLong;
    if (t_row->token_class == kZVTokenClassFunction)
    {
        uint32_t t_function = t_row->id;
        // "owner" is a function word; its short, abbreviated and long forms are object properties.
        if (t_function == kZVFunctionIdOwner && t_form)
        {
            m_property = kZVPropertyIdOwner + t_modifier;
            return kZVParseStatusNormal;
        }
        if (IsModifiableFunction(t_function))
        {
            // Only the date has an internet form.
            if (t_modifier == kZVPropertyModifierInternet && t_function != kZVFunctionIdDate)
                return Fail(x_point, kZVParseErrorBadArgument);
            // Eval, Set and Describe recognise the function form by m_function being nonzero, so a
            // modifiable function cannot have the id 0.
            m_function = t_function;
            r_done = true;
            return kZVParseStatusNormal;
        }
        if (t_function == kZVFunctionIdScreenrect || t_function == kZVFunctionIdScreenrects)
        {
            // A screen rectangle takes working alone: "short working" gives a different sum and is
            // refused.
            if (t_modifier != kZVPropertyModifierWorking + kZVPropertyModifierEnglishOffset)
                return Fail(x_point, kZVParseErrorBadArgument);
            // Both words share one function id; the property id is what tells the single form from
            // the plural one.
            m_function = kZVFunctionIdScreenrect;
            m_property = t_function == kZVFunctionIdScreenrect ? kZVPropertyIdWorkingScreenRect
                                                               : kZVPropertyIdWorkingScreenRects;
            r_done = true;
            return kZVParseStatusNormal;
        }
        return Fail(x_point, kZVParseErrorPropertyNoModified);
    }

    if (t_row->token_class == kZVTokenClassProperty)
    {
        switch (t_row->id)
        {
        case kZVPropertyIdName:
        case kZVPropertyIdId:
            if (!t_form)
                return Fail(x_point, kZVParseErrorPropertyNotNameOrId);
            // A modifier numbered m turns 217 into 217 + m, or 221 into 221 + m; ParseByKind then
            // treats the sum like a property read from the table.
            m_property = t_row->id + t_modifier;
            return kZVParseStatusNormal;
        default:
            return Fail(x_point, kZVParseErrorPropertyNotNameOrId);
        }
    }
    return Fail(x_point, kZVParseErrorPropertyBadModified);
}

// The order of tests matters: words that are complete alone come first, next those that may take a
// key, then those that turn on the following token, and the object form is what remains. Tokens
// after a complete global reference are left for the caller.
ZVParseStatus ZVProperty::ParseByKind(ZVScriptPoint &x_point, bool p_the, ZVNameRef p_word)
{
    if (ZVPropertyIsGlobal(m_property))
        return kZVParseStatusNormal;

    if (ZVPropertyIsKeyedGlobal(m_property))
    {
        if (SkipTokenOfType(x_point, kZVTokenTypeLeftBracket))
            return ParseKey(x_point, m_key, kZVParseErrorSubscript, kZVParseErrorNoRightBracket);
        return kZVParseStatusNormal;
    }

    if (m_property == kZVPropertyIdTool)
    {
        // The word may be written like a call, as in "tool()". The parentheses must then be empty,
        // and the reference is the global one.
        if (SkipTokenOfType(x_point, kZVTokenTypeLeftParen))
        {
            if (!SkipTokenOfType(x_point, kZVTokenTypeRightParen))
                return Fail(x_point, kZVParseErrorTooManyArguments);
            return kZVParseStatusNormal;
        }
        if (!PeekOf(x_point))
            return kZVParseStatusNormal;
    }
    else if (m_property == kZVPropertyIdTextStyle)
    {
        // A key, "of" or a parenthesis starts the object form; anything else ("into", "to", an operator)
        // follows the global form.
        if (!PeekOf(x_point) && !PeekTokenOfType(x_point, kZVTokenTypeLeftBracket) &&
            !PeekTokenOfType(x_point, kZVTokenTypeLeftParen))
            return kZVParseStatusNormal;
    }
    else if (ZVPropertyIsGlobalUnlessOf(m_property) && !PeekOf(x_point))
        return kZVParseStatusNormal;

    // The object form: an optional key, then the object in parentheses or after "of".
    if (SkipTokenOfType(x_point, kZVTokenTypeLeftBracket) &&
        ParseKey(x_point, m_key, kZVParseErrorPropertyBadKey, kZVParseErrorPropertyBadKey) != kZVParseStatusNormal)
        return kZVParseStatusError;

    // Remembered because the two openings close differently: "(" needs a matching ")" after the
    // object, "of" needs nothing.
    bool t_in_parens = SkipTokenOfType(x_point, kZVTokenTypeLeftParen);
    if (!t_in_parens && !SkipOf(x_point))
    {
        if (p_the)
            return Fail(x_point, kZVParseErrorPropertyNoObject);
        // A property word alone is a variable of that name after all. A key already read makes it no
        // variable reference either: the words are left to another reading.
        if (m_key != nullptr)
            return kZVParseStatusError;
        ZVVarRef *t_reference = nullptr;
        ZVParseStatus t_found = x_point.FindOrCreateLiteralVariable(p_word, t_reference);
        if (t_found != kZVParseStatusNormal || t_reference == nullptr)
            return Fail(x_point, kZVParseErrorProperty);
        t_reference->SetPosition(m_line, m_column);
        // m_property keeps its keyword id. A variable reference together with an id other than
        // kZVPropertyIdByVariable is how Eval, Set and Describe know a plain variable from a
        // property that a variable names.
        m_var_ref = t_reference;
        return kZVParseStatusNormal;
    }

    ZVParseStatus t_status = ParseObject(x_point, p_the);
    if (t_status != kZVParseStatusNormal)
        return t_status;
    if (t_in_parens && !SkipTokenOfType(x_point, kZVTokenTypeRightParen))
        return Fail(x_point, kZVParseErrorPropertyBadChunk);
    return kZVParseStatusNormal;
}

// After "of" (or "("): the counted objects and their container, or the object or text range.
ZVParseStatus ZVProperty::ParseObject(ZVScriptPoint &x_point, bool p_the)
{
    // A copy to return to, because the count test below may read one or two words that belong to
    // the object.
    ZVScriptPoint t_start(x_point);
    ZVParseStatus t_status;
    const ZVTokenEntry *t_row = NextFactorRow(x_point, t_status);
    if (t_status != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorPropertyNoObject);

    // Only the plain number property can be a count: with a plural noun after "of" it counts, and
    // with anything else it asks for an object's own number.
    if (m_property == kZVPropertyIdNumber && m_var_ref == nullptr && t_row != nullptr)
    {
        // Card or background in front of an object plural becomes the qualifier: 46 followed by a
        // plural of type 50 gives m_qualifier 46 and m_counted_type 50. In "the number of card 3"
        // no plural follows, so the words are given back and card 3 is parsed as the object.
        uint32_t t_qualifier = 0;
        const ZVTokenEntry *t_plural = nullptr;
        if (t_row->token_class == kZVTokenClassPluralChunk)
            t_plural = t_row;
        else if (t_row->token_class == kZVTokenClassChunk &&
                 (t_row->id == kZVChunkTypeCard || t_row->id == kZVChunkTypeBackground))
        {
            ZVParseStatus t_next_status;
            const ZVTokenEntry *t_next = NextFactorRow(x_point, t_next_status);
            if (t_next != nullptr && t_next->token_class == kZVTokenClassPluralChunk && t_next->id > kZVChunkTypeGroup &&
                t_next->id <= kZVChunkTypeLastObject)
            {
                t_qualifier = t_row->id;
                t_plural = t_next;
            }
        }
        if (t_plural != nullptr)
        {
            m_counted_type = t_plural->id;
            m_qualifier = t_qualifier;
            return ParseCount(x_point);
        }
    }

    x_point.Assign(t_start);
    m_object = ZVNewChunk(false);
    // A chunk that fails to parse stays in m_object and is freed with the node.
    if (m_object == nullptr || m_object->Parse(x_point, p_the) != kZVParseStatusNormal)
        return Fail(x_point, kZVParseErrorPropertyBadChunk);
    return kZVParseStatusNormal;
}

// After the plural noun of "the number of": the container, or the current card or stack when none is named.
ZVParseStatus ZVProperty::ParseCount(ZVScriptPoint &x_point)
{
    // After "marked" the word for cards is optional. Assigning the saved copy restores the point
    // whether or not a token was there to read.
    if (m_counted_type == kZVChunkTypeMarked)
    {
        ZVScriptPoint t_before(x_point);
        ZVParseStatus t_status;
        const ZVTokenEntry *t_row = NextFactorRow(x_point, t_status);
        if (t_row == nullptr || t_row->token_class != kZVTokenClassPluralChunk || t_row->id != kZVChunkTypeCard)
            x_point.Assign(t_before);
    }

    bool t_container = SkipOf(x_point) || x_point.Skip(kZVTokenTableFactors, kZVTokenClassIn, 0) == kZVParseStatusNormal;
    if (t_container)
    {
        // This copy keeps the place before "the". ZVChunkParseAfterThe is given both it and the
        // point after the word, while an object without "the" goes to the chunk's own parser.
        ZVScriptPoint t_the_point(x_point);
        bool t_the = x_point.Skip(kZVTokenTableFactors, kZVTokenClassThe, 0) == kZVParseStatusNormal;
        m_object = ZVNewChunk(false);
        if (m_object == nullptr)
            return Fail(x_point, kZVParseErrorPropertyBadChunk);
        // Marked before parsing, since the container of a text count is read for its text, not as
        // an object.
        if (m_counted_type > kZVChunkTypeLastObject)
            ZVChunkMarkReadsText(m_object);
        ZVParseStatus t_status = t_the ? ZVChunkParseAfterThe(m_object, x_point, t_the_point)
                                       : m_object->Parse(x_point, false);
        if (t_status != kZVParseStatusNormal)
            return Fail(x_point, kZVParseErrorPropertyBadChunk);
        return kZVParseStatusNormal;
    }

    // Text cannot be counted without a container. The extra read only chooses the error: one when
    // some other token follows, another at the line's end.
    if (m_counted_type > kZVChunkTypeLastObject)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusNormal)
        {
            x_point.Backup();
            return Fail(x_point, kZVParseErrorPropertyCountNoOf);
        }
        return Fail(x_point, kZVParseErrorPropertyCountAtLineEnd);
    }

    // No container: an empty chunk stands for the current card or stack.
    m_object = ZVNewChunk(false);
    if (m_object == nullptr)
        return Fail(x_point, kZVParseErrorPropertyBadChunk);
    // Parse never runs on this chunk, so its position has to be set here.
    m_object->InitPosition(x_point);
    return kZVParseStatusNormal;
}

// ---- Names at run time.

bool ZVProperty::ResolveName(ZVExecContext &x_context, uint32_t &r_property, ZVNameRef &r_custom_name,
                             ZVNameRef &r_key)
{
    // Both names come back null or owned by the caller, which releases them. They are also null
    // whenever the result is false, so a caller can then leave at once.
    r_property = m_property;
    r_custom_name = nullptr;
    r_key = nullptr;

    if (m_property != kZVPropertyIdByVariable)
    {
        if (!EvalKeyName(x_context, m_key, m_line, m_column, r_key))
            return false;
        if (m_property == kZVPropertyIdCustom)
            r_custom_name = ZVValueRetain(m_custom_name);
        return true;
    }

    ZVExecValue t_value = ZVExecValueMakeNone();
    // The variable is read at each evaluation, so one reference can name a different property
    // every time its statement runs.
    m_var_ref->Eval(x_context, t_value);
    if (x_context.HasError() || !ZVExecValueConvertInPlace(x_context, t_value, kZVExecValueTypeStringRef))
    {
        ZVExecValueRelease(t_value);
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorPropertyBadKey);
        return false;
    }
    ZVAutoRelease<ZVStringRef> t_text(t_value.stringref_value);

    // "name[key]": the text before the first "[" names the property, the text inside the brackets (without
    // the quotes a script writes around a literal key) is the key.
    ZVAutoRelease<ZVStringRef> t_name_text;
    // With the ten characters foo["a b"] t_open is 3 and the key runs from 4 up to, but not
    // including, 9. Both ends hold quotes, so it shrinks to 5 and 8, giving the name foo and the
    // key a b.
    uint32_t t_length = ZVStringGetLength(t_text);
    uint32_t t_open;
    bool t_failed = false;
    // The length test keeps the index from going below 0. Text with a "[" but no closing "]" at
    // its end is taken whole as a name.
    if (t_length > 0 && ZVStringGetCharAtIndex(t_text, t_length - 1) == ']' &&
        ZVStringFirstIndexOfChar(t_text, '[', 0, kZVStringOptionExact, t_open) && t_open < t_length - 1)
    {
        uint32_t t_key_start = t_open + 1, t_key_end = t_length - 1;
        // Two quotes need at least two characters. In foo["] the key is a lone quote, from 4 to 5;
        // the test fails and the quote stays the key, where stripping would set the end before the
        // start.
        if (t_key_end >= t_key_start + 2 && ZVStringGetCharAtIndex(t_text, t_key_start) == '"' &&
            ZVStringGetCharAtIndex(t_text, t_key_end - 1) == '"')
        {
            t_key_start += 1;
            t_key_end -= 1;
        }
        ZVAutoRelease<ZVStringRef> t_key_text;
        // Evaluated left to right and abandoned at the first failure. An empty bracket, as in
        // foo[], gives an empty key, which CustomPropertySlot treats as no key.
        if (!ZVStringCopySubstring(t_text, ZVRangeMake(0, t_open), t_name_text.Out()) ||
            !ZVStringCopySubstring(t_text, ZVRangeMake(t_key_start, t_key_end - t_key_start), t_key_text.Out()) ||
            !ZVNameCreate(t_key_text, r_key))
            t_failed = true;
    }
    else
        t_name_text.Reset(ZVValueRetain(t_text.Get()));

    uint32_t t_keyword = 0;
    if (!t_failed)
    {
        // The name is a built-in property when it scans as exactly one property keyword.
        ZVScriptPoint t_point(t_name_text);
        ZVTokenType t_type;
        const ZVTokenEntry *t_row = nullptr;
        // The last condition demands that nothing follows the keyword. The text name gives 217,
        // while name foo has a second token and becomes a custom property with that whole text as
        // its name.
        if (t_point.Next(t_type) == kZVParseStatusNormal &&
            t_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
            t_row->token_class == kZVTokenClassProperty && t_point.Next(t_type) != kZVParseStatusNormal)
            t_keyword = t_row->id;
        // Made only when there is no keyword, so a built-in property comes back with r_custom_name
        // null.
        if (t_keyword == 0 && !ZVNameCreate(t_name_text, r_custom_name))
            t_failed = true;
    }
    if (t_failed)
    {
        if (r_key != nullptr)
            ZVValueRelease(r_key);
        r_key = nullptr;
        r_custom_name = nullptr;
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorPropertyBadKey);
        return false;
    }
    r_property = t_keyword != 0 ? t_keyword : kZVPropertyIdCustom;
    return true;
}

// ---- Evaluation.

namespace
{

// The set and key under which a custom property reference reaches the object: "the foo" is the key foo of
// the object's current set, "the foo[k]" the key k of the set foo.
void CustomPropertySlot(ZVObject *p_object, ZVNameRef p_name, ZVNameRef p_key, ZVNameRef &r_set, ZVNameRef &r_key)
{
    // The results are borrowed, not retained, so they must be used before the caller releases
    // p_name and p_key. An empty key counts as none: "the foo[""]" reads the same slot as "the
    // foo".
    if (p_key != nullptr && !ZVNameIsEmpty(p_key))
    {
        r_set = p_name;
        r_key = p_key;
    }
    else
    {
        r_set = ZVObjectGetCurrentPropertySetName(p_object);
        r_key = p_name;
    }
}

// Reaches the object the chunk names and the slot the reference designates there, and hands them to
// p_access(object, set, key, path, path length); false when the object cannot be reached.
template <typename F>
bool AccessCustomProperty(ZVExpression *p_chunk, ZVExecContext &x_context, ZVNameRef p_name, ZVNameRef p_key,
                          F p_access)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    const ZVNameRef *t_path = nullptr;
    uint32_t t_path_length = 0;
    if (!ZVChunkGetObjectForCustomProperty(p_chunk, x_context, t_object, t_part, t_path, t_path_length))
        return false;
    ZVNameRef t_set, t_slot_key;
    // The slot can be worked out only now, because without a key it depends on the current set of
    // the object just found.
    CustomPropertySlot(t_object, p_name, p_key, t_set, t_slot_key);
    // The result of p_access is passed on, so false can mean that the object was not reached or
    // that the access itself failed; Eval and Set treat both alike.
    return p_access(t_object, t_set, t_slot_key, t_path, t_path_length);
}

void ReleaseIfSet(ZVNameRef p_name)
{
    if (p_name != nullptr)
        ZVValueRelease(p_name);
}

} // namespace

// Works through the forms by the fields that Parse set, in the same order as Set: plain variable,
// function, count, global, and last the property of an object. The count has to be tested before
// the object case, because a count has m_object set as well.
void ZVProperty::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    x_context.SetLineAndColumn(m_line, m_column);

    if (m_var_ref != nullptr && m_property != kZVPropertyIdByVariable)
    {
        m_var_ref->Eval(x_context, r_value);
        return;
    }
    if (m_function != 0)
    {
        EvalModifiedFunction(x_context, r_value);
        return;
    }
    if (m_counted_type != 0)
    {
        uint32_t t_count = 0;
        if (!ZVChunkCount(m_object, x_context, m_counted_type, m_qualifier, t_count))
        {
            // A count can fail without throwing; the status then carries the failure. An error
            // already thrown is left as it is.
            if (!x_context.HasError())
                x_context.SetStatus(kZVExecStatusError);
            return;
        }
        r_value = ZVExecValueMakeUInt(t_count);
        return;
    }
    if (m_object == nullptr)
    {
        EvalGlobal(x_context, r_value);
        return;
    }

    uint32_t t_property;
    ZVNameRef t_custom = nullptr, t_key = nullptr;
    if (!ResolveName(x_context, t_property, t_custom, t_key))
        return;
    bool t_ok;
    // The chunk call is given the empty name where there is no key, whereas CustomPropertySlot
    // accepts null as well, so only this branch substitutes it.
    if (t_property != kZVPropertyIdCustom)
        t_ok = ZVChunkGetProperty(m_object, x_context, t_property, t_key != nullptr ? t_key : kZVEmptyName,
                                  m_effective, r_value);
    else
    {
        auto t_get = [&](ZVObject *p_object, ZVNameRef p_set, ZVNameRef p_key, const ZVNameRef *p_path,
                         uint32_t p_path_length) {
            return ZVObjectGetCustomProp(p_object, x_context, p_set, p_key, p_path, p_path_length, r_value);
        };
        t_ok = AccessCustomProperty(m_object, x_context, t_custom, t_key, t_get);
    }
    ReleaseIfSet(t_custom);
    ReleaseIfSet(t_key);
    // An error raised further down is followed by one at this node's position, and r_value is
    // released so that the caller does not get a value from a failed read.
    if (!t_ok || x_context.HasError())
    {
        ZVExecValueRelease(r_value);
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorPropertyCannotRead);
    }
}

bool ZVProperty::EvalGlobalKey(ZVExecContext &x_context, ZVNameRef &r_key)
{
    return EvalKeyName(x_context, m_key, m_line, m_column, r_key);
}

void ZVProperty::EvalGlobal(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVNameRef t_key = nullptr;
    if (!EvalGlobalKey(x_context, t_key))
        return;
    // An empty key is taken as no key, so dragdata[""] finds the same row as dragdata. The flag
    // takes part in the lookup, which lets a property have separate rows for the whole and for a
    // key.
    bool t_array = t_key != nullptr && !ZVNameIsEmpty(t_key);
    const ZVPropertyInfo *t_row = ZVGlobalPropertyFind(m_property, m_effective, t_array);
    // A row without a getter belongs to a property that cannot be read, and it answers like an
    // unknown one.
    if (t_row == nullptr || t_row->getter == nullptr)
    {
        ReleaseIfSet(t_key);
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorPropertyCannotRead);
        return;
    }
    // The target only borrows the key, so the release waits until the fetch is done.
    ZVGlobalPropertyTarget t_target = {&x_context, t_array ? t_key : nullptr};
    if (!ZVExecFetchProperty(x_context, t_row, &t_target, r_value) && !x_context.HasError())
        x_context.SetStatus(kZVExecStatusError);
    ReleaseIfSet(t_key);
}

void ZVProperty::EvalModifiedFunction(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // The clocks: whole units in the plain forms, the exact time in the long form.
    double t_scale = 0.0;
    // The clock is in seconds, so the scale is the number of units in one second: at 12.34 seconds
    // the ticks are 740.4, answered as 740 in the plain forms and as 740.4 in the long one.
    switch (m_function)
    {
    case kZVFunctionIdMillisec:
        t_scale = 1000.0;
        break;
    case kZVFunctionIdSec:
        t_scale = 1.0;
        break;
    case kZVFunctionIdTick:
        t_scale = 60.0;
        break;
    default:
        // m_property goes in twice because ParseModifier leaves one of two things there: a
        // modifier number for the date and the like, or the id of a working rectangle for the
        // screen functions.
        ZVExecModifiedFunction(x_context, m_function, m_property, m_property, m_effective, r_value);
        return;
    }
    // The modifier may carry the offset of a following english or system: it is still the long form.
    double t_time = ZVSystemGetCurrentTime() * t_scale;
    // The remainder removes the offsets: Long plus the english offset leaves Long again. This
    // holds while Long is smaller than that offset and the system offset is a multiple of it.
    if (m_property % kZVPropertyModifierEnglishOffset != kZVPropertyModifierLong)
        t_time = std::floor(t_time);
    r_value = ZVExecValueMakeDouble(t_time);
}

// ---- Assignment.

void ZVProperty::Set(ZVExecContext &x_context, const ZVExecValue &p_value)
{
    // Takes the forms in Eval's order, so that a reference writes to the place it reads from.
    x_context.SetLineAndColumn(m_line, m_column);

    if (m_var_ref != nullptr && m_property != kZVPropertyIdByVariable)
    {
        m_var_ref->SetExecValue(x_context, p_value, kZVVariableModeReplace);
        return;
    }
    // Counts and the function forms only ever answer.
    if (m_function != 0)
    {
        x_context.Throw(kZVExecErrorGlobalPropertyNotSettable);
        return;
    }
    if (m_counted_type != 0)
    {
        x_context.Throw(kZVExecErrorObjectPropertyNotSettable);
        return;
    }
    if (m_object == nullptr)
    {
        SetGlobal(x_context, p_value);
        return;
    }

    uint32_t t_property;
    ZVNameRef t_custom = nullptr, t_key = nullptr;
    if (!ResolveName(x_context, t_property, t_custom, t_key))
        return;
    bool t_ok;
    if (t_property != kZVPropertyIdCustom)
        t_ok = ZVChunkSetProperty(m_object, x_context, t_property, t_key != nullptr ? t_key : kZVEmptyName,
                                  m_effective, p_value);
    else
    {
        auto t_set = [&](ZVObject *p_object, ZVNameRef p_set, ZVNameRef p_key, const ZVNameRef *p_path,
                         uint32_t p_path_length) {
            return ZVObjectSetCustomProp(p_object, x_context, p_set, p_key, p_path, p_path_length, p_value);
        };
        t_ok = AccessCustomProperty(m_object, x_context, t_custom, t_key, t_set);
    }
    ReleaseIfSet(t_custom);
    ReleaseIfSet(t_key);
    // p_value belongs to the caller, so unlike in Eval there is nothing to release before the
    // error is thrown.
    if (!t_ok || x_context.HasError())
    {
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorObjectPropertyNotSettable);
    }
}

void ZVProperty::SetGlobal(ZVExecContext &x_context, const ZVExecValue &p_value)
{
    ZVNameRef t_key = nullptr;
    if (!EvalGlobalKey(x_context, t_key))
        return;
    // Worked out as in EvalGlobal, so a key that selects a row for reading selects the same one
    // for writing.
    bool t_array = t_key != nullptr && !ZVNameIsEmpty(t_key);
    const ZVPropertyInfo *t_row = ZVGlobalPropertyFind(m_property, m_effective, t_array);
    // Properties whose row has no setter are refused here with the same error as unknown ones.
    if (t_row == nullptr || t_row->setter == nullptr)
    {
        ReleaseIfSet(t_key);
        x_context.SetLineAndColumn(m_line, m_column);
        x_context.Throw(kZVExecErrorGlobalPropertyNotSettable);
        return;
    }
    ZVGlobalPropertyTarget t_target = {&x_context, t_array ? t_key : nullptr};
    // Storing uses the key through t_target, so the key is released only afterwards. A failure
    // that threw nothing is shown by the status alone.
    if (!ZVExecStoreProperty(x_context, t_row, &t_target, p_value) && !x_context.HasError())
        x_context.SetStatus(kZVExecStatusError);
    ReleaseIfSet(t_key);
}

// ---- Description.

bool ZVProperty::Describe(ZVStringRef x_text) const
{
    // A plain variable is described as itself, with no "the", although m_property still holds a
    // keyword id.
    if (m_var_ref != nullptr && m_property != kZVPropertyIdByVariable)
        return m_var_ref->Describe(x_text);
    // Each append can fail and ends the description at once, so on false x_text may hold a part of
    // it.
    if (!ZVStringAppendFormat(x_text, "the "))
        return false;
    if (m_effective && !ZVStringAppendFormat(x_text, "effective "))
        return false;
    bool t_ok;
    if (m_function != 0)
        t_ok = ZVStringAppendFormat(x_text, "modifier%u function%u", m_property, m_function);
    else if (m_property == kZVPropertyIdCustom)
        t_ok = ZVStringAppendFormat(x_text, "custom %@", ZVNameGetString(m_custom_name));
    else if (m_property == kZVPropertyIdByVariable)
        t_ok = ZVStringAppendFormat(x_text, "(") && m_var_ref->Describe(x_text) && ZVStringAppendFormat(x_text, ")");
    else
        t_ok = ZVStringAppendFormat(x_text, "property%u", m_property);
    if (!t_ok)
        return false;
    if (m_key != nullptr &&
        (!ZVStringAppendFormat(x_text, "[") || !m_key->Describe(x_text) || !ZVStringAppendFormat(x_text, "]")))
        return false;
    // A count shows its parts in order: the number property with qualifier 46 and counted type 50
    // gives "the property226 of chunk46 of plural50", then " of " and the container.
    if (m_counted_type != 0)
    {
        if (m_qualifier != 0 && !ZVStringAppendFormat(x_text, " of chunk%u", m_qualifier))
            return false;
        if (!ZVStringAppendFormat(x_text, " of plural%u", m_counted_type))
            return false;
    }
    if (m_object != nullptr && (!ZVStringAppendFormat(x_text, " of ") || !m_object->Describe(x_text)))
        return false;
    return true;
}

// ---- The node factory's entry.

ZVExpression *ZVNewProperty()
{
    // Gives null when memory runs out, so the caller has to test the result before parsing with
    // it.
    return new (std::nothrow) ZVProperty();
}

