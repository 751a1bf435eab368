/*
 * Parses and runs the loading and unloading of extensions. Loading takes its source from a file
 * path or from binary data, chosen by a word at parse time and kept in m_from_data, with an
 * optional resource folder. Parse stores expression nodes owned by the statement; Exec evaluates
 * them, calls the extension loader and then releases the evaluated values. The evaluated
 * references are plain, not auto-released, so an exit path added to Exec must release whatever has
 * been obtained by then.
 */
#include "engine/commands/extension_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/extension_loader.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "foundation/data.h"
#include "foundation/string.h"

namespace
{

// The general option words and the factor "from" of the grammar.
constexpr uint32_t kWordExtension = 34;
constexpr uint32_t kWordFile = 27;
constexpr uint32_t kWordData = 37;
constexpr uint32_t kWordResource = 35;
constexpr uint32_t kWordPath = 36;
constexpr uint32_t kFactorFrom = 5;
constexpr uint16_t kParseErrorLoadExtensionSource = 556;
constexpr uint16_t kParseErrorLoadExtensionResource = 557;
constexpr uint16_t kParseErrorLoadExtensionPath = 558;
constexpr uint16_t kParseErrorLoadExtensionResourcePath = 559;
constexpr uint16_t kParseErrorLoadExtensionKind = 560;
constexpr uint16_t kParseErrorLoadExtensionFrom = 561;
constexpr uint32_t kExecErrorLoadExtensionFrom = 867;
constexpr uint32_t kExecErrorLoadExtensionResourcePath = 868;
constexpr uint16_t kParseErrorUnloadExtension = 859;
constexpr uint32_t kExecErrorLoadExtensionSource = 860;
constexpr uint32_t kExecErrorUnloadExtensionName = 861;

// Takes the word when it comes next. ZVLoadExtension::Parse tries "data" and then "file" at the
// same spot, so it depends on a failed skip leaving the point where it was.
bool SkipWord(ZVScriptPoint &x_point, uint32_t p_word)
{
    return x_point.Skip(kZVTokenTableGeneralOptions, kZVTokenClassNone, p_word) == kZVParseStatusNormal;
}

} // namespace

ZVLoadExtension::~ZVLoadExtension()
{
    delete m_source;
    delete m_resources;
}

ZVParseStatus ZVLoadExtension::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!SkipWord(x_point, kWordExtension) ||
        x_point.Skip(kZVTokenTableFactors, kZVTokenClassFrom, kFactorFrom) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kParseErrorLoadExtensionFrom);
    // One of the two words is required; "file" leaves m_from_data at its initial false.
    if (SkipWord(x_point, kWordData))
        m_from_data = true;
    else if (!SkipWord(x_point, kWordFile))
        return ZVCommandFail(x_point, kParseErrorLoadExtensionKind);
    if (ZVScriptPointParseExpression(x_point, false, true, m_source) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kParseErrorLoadExtensionSource);
    // The clause is optional, but once "with" is taken both words and an expression must follow.
    // Without it m_resources stays null.
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!SkipWord(x_point, kWordResource))
            return ZVCommandFail(x_point, kParseErrorLoadExtensionResource);
        if (!SkipWord(x_point, kWordPath))
            return ZVCommandFail(x_point, kParseErrorLoadExtensionPath);
        if (ZVScriptPointParseExpression(x_point, false, true, m_resources) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kParseErrorLoadExtensionResourcePath);
    }
    return kZVParseStatusNormal;
}

void ZVLoadExtension::Exec(ZVExecContext &x_context)
{
    ZVStringRef t_folder = nullptr;
    // The folder comes first: if it fails to evaluate, the source is not evaluated and nothing is
    // loaded. Without the clause the loader gets a null folder.
    if (m_resources != nullptr && !x_context.EvalExprAsString(m_resources, kExecErrorLoadExtensionResourcePath, t_folder))
        return;
    if (m_from_data)
    {
        ZVDataRef t_data = nullptr;
        // A failed evaluation skips the load but does not return, because the folder obtained
        // above must still be released.
        if (x_context.EvalExprAsData(m_source, kExecErrorLoadExtensionFrom, t_data))
        {
            // Cleared after the evaluation, since the source expression may itself read the
            // result.
            x_context.ClearResult();
            ZVExtensionLoadFromData(x_context, t_data, t_folder);
            ZVValueRelease(t_data);
        }
    }
    else
    {
        ZVStringRef t_path = nullptr;
        if (x_context.EvalExprAsString(m_source, kExecErrorLoadExtensionFrom, t_path))
        {
            ZVExtensionLoadFromFile(x_context, t_path, t_folder);
            ZVValueRelease(t_path);
        }
    }
    ZVValueRelease(t_folder);
}

ZVUnloadExtension::~ZVUnloadExtension()
{
    delete m_name;
}

ZVParseStatus ZVUnloadExtension::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // A missing "extension" and a bad name expression share one error code.
    if (!SkipWord(x_point, kWordExtension) ||
        ZVScriptPointParseExpression(x_point, false, true, m_name) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kParseErrorUnloadExtension);
    return kZVParseStatusNormal;
}

void ZVUnloadExtension::Exec(ZVExecContext &x_context)
{
    ZVStringRef t_name = nullptr;
    if (!x_context.EvalExprAsString(m_name, kExecErrorUnloadExtensionName, t_name))
        return;
    // The name is evaluated before the result is cleared, so an expression that uses the result
    // still sees the old value.
    x_context.ClearResult();
    ZVExtensionUnload(x_context, t_name);
    ZVValueRelease(t_name);
}
