// The script language's vocabulary: character classes (which double as token types), the parse status every
// scanner and parser answers, and the 34 constant keyword tables the scanner searches.
//
// A table row's id means what its class says: a command id for commands, a function id for built-in
// functions, an operator id for operators, a ZVPropertyId for properties, a ZVChunkType for chunk and object
// nouns, and for the small option tables the table's own number for the word. The ids are shared with
// stack files and with every parser, so they must never change.
#pragma once

#include <cstdint>

// The class of a character; the type of a token is the class of its first character.
enum ZVTokenType : uint32_t
{
    kZVTokenTypeNone = 0, // no class of its own (an identifier when Unicode says so)
    kZVTokenTypeEndOfScript = 2,
    kZVTokenTypeLineBreak = 3,
    kZVTokenTypeSpace = 4,
    kZVTokenTypeComment = 5, // "#"
    kZVTokenTypeOperator = 6,
    kZVTokenTypeMinus = 7,
    kZVTokenTypeNumber = 8,
    kZVTokenTypeLeftParen = 9,
    kZVTokenTypeRightParen = 10,
    kZVTokenTypeLeftBracket = 11,
    kZVTokenTypeRightBracket = 12,
    kZVTokenTypeComma = 13,
    kZVTokenTypeSemicolon = 14,
    kZVTokenTypeIdentifier = 15,
    kZVTokenTypeContinuation = 16,
    kZVTokenTypeQuote = 17,
    kZVTokenTypeLeftBrace = 18,
    kZVTokenTypeRightBrace = 19,
    // No character has this class: it is the type of the literal text of a server script, the text
    // outside its "<?sov ... ?>" tags, which the scanner hands out as one token in tagged mode only.
    kZVTokenTypeTagText = 20,
    kZVTokenTypeQuestion = 21,
};

// The answer of every scanning and parsing operation.
enum ZVParseStatus : uint32_t
{
    kZVParseStatusError = 0,     // a parse error has been added to the parse error list
    kZVParseStatusNormal = 1,    // a token was read or a construct parsed
    kZVParseStatusEndOfLine = 2, // a line break or ";"
    kZVParseStatusEndOfScript = 3,
    kZVParseStatusNoMatch = 4, // not the token asked for; the point has been backed up
    kZVParseStatusBreak = 5,   // the construct parsed what follows it itself (operators)
};

enum ZVTokenClass : uint32_t
{
    kZVTokenClassNone = 0, // a word of a small table; the id is the table's own number for it
    kZVTokenClassHandler = 3, // id: handler kind 1-6, or 7 for "private"
    kZVTokenClassCommand = 4, // id: command id
    kZVTokenClassCase = 5,
    kZVTokenClassCatch = 6,
    kZVTokenClassDefault = 7,
    kZVTokenClassThen = 8,
    kZVTokenClassElse = 9,
    kZVTokenClassEnd = 10, // also the row "tool" of the tools table
    kZVTokenClassThe = 12,
    kZVTokenClassChunk = 13, // id: ZVChunkType; also the option words of convert, find, go and table 27
    kZVTokenClassFinally = 14,
    kZVTokenClassFunction = 15, // id: function id
    kZVTokenClassTool = 16,     // id: tool number
    kZVTokenClassUnaryOperator = 17,
    kZVTokenClassBinaryOperator = 18,
    kZVTokenClassSign = 19, // "+" or "-", unary or binary as the parser decides
    kZVTokenClassLeftParen = 20,
    kZVTokenClassRightParen = 21,
    kZVTokenClassProperty = 22, // id: ZVPropertyId
    kZVTokenClassPreposition = 23,
    kZVTokenClassOf = 24, // "of", "on"
    kZVTokenClassIn = 25,
    kZVTokenClassTo = 26, // "to", "rel", "relative"
    kZVTokenClassFrom = 27,
    kZVTokenClassPluralChunk = 28, // id: ZVChunkType
    kZVTokenClassDeclaration = 29, // id: the command id of constant, global or local
    kZVTokenClassVisualEffect = 30,
    kZVTokenClassServerOption = 31,
};

// One row. The keyword is lower case native (Windows-1252) text; rows are sorted by it in unsigned byte
// order, and synonyms are separate rows with the same class and id. The keyword is held in the row, not
// pointed to: a table of pointers would be relocated, and so written, at every start.
constexpr uint32_t kZVTokenKeywordSize = 28; // the longest keyword and its NUL
struct ZVTokenEntry
{
    char keyword[kZVTokenKeywordSize];
    ZVTokenClass token_class;
    uint32_t id;
};

// The table numbers, as parsers name them.
enum ZVTokenTableId : uint32_t
{
    kZVTokenTableAcceptOptions = 0, // accept and open socket
    kZVTokenTableAppleEvent = 1,    // request appleevent
    kZVTokenTableDialogKinds = 2,   // answer and ask
    kZVTokenTableCommands = 3,
    kZVTokenTableConvertFormats = 4,
    kZVTokenTableEncryptOptions = 5,
    kZVTokenTableExitTargets = 6, // exit and next repeat
    kZVTokenTableExportFormats = 7, // export and import
    kZVTokenTableFactors = 8,
    kZVTokenTableFindForms = 9,
    kZVTokenTableFlipDirections = 10,
    kZVTokenTableGoDestinations = 11,
    kZVTokenTableHandlerKeywords = 12, // handler and declaration keywords
    kZVTokenTableFrontBack = 13,       // relayer, insert, remove
    kZVTokenTableLockTargets = 14,     // lock and unlock
    kZVTokenTableMarkForms = 15,
    kZVTokenTableOpenModes = 16,
    kZVTokenTableWaitOptions = 17, // wait, send and move
    kZVTokenTableOpenTargets = 18, // open, close, read and write
    kZVTokenTablePlayOptions = 19,
    kZVTokenTableRecordOptions = 20,
    kZVTokenTableRepeatForms = 21,
    kZVTokenTableResetTargets = 22,
    kZVTokenTableShowTargets = 23, // show and hide
    kZVTokenTableSortOptions = 24,
    kZVTokenTableSecureSocketOptions = 25,
    kZVTokenTableStartTargets = 26, // start and stop
    kZVTokenTableGeneralOptions = 27,
    kZVTokenTableCreateTargets = 28, // create, delete and rename
    kZVTokenTableTools = 29,
    kZVTokenTableUnits = 30,
    kZVTokenTableTypeNames = 31, // the type names of the is-a operator
    kZVTokenTableVisualEffects = 32,
    kZVTokenTableServerPutOptions = 33,
};

constexpr uint32_t kZVTokenTableCount = 34;

// Indexed by table number; the scanner's Lookup and Skip are the only readers.
extern const ZVTokenEntry *const kZVTokenTables[kZVTokenTableCount];
extern const uint16_t kZVTokenTableSizes[kZVTokenTableCount];

// Compares a token of native characters with a row's keyword as Lookup does: the first p_count characters
// of both, ASCII letters caselessly, other bytes as unsigned values; when those agree, the longer keyword is
// greater. Negative, 0 or positive as the token sorts before, with or after the keyword.
int ZVTokenCompareKeyword(const char *p_token, uint32_t p_count, const char *p_keyword);
// The binary search of Lookup over one table; null when the token is no keyword of it.
const ZVTokenEntry *ZVTokenTableFind(uint32_t p_table, const char *p_token, uint32_t p_count);
// The words a script may write for the property (the url chunk's word for the url property), one a call:
// the next after x_position (0 at first), false past the last.
bool ZVTokenNextPropertyWord(uint32_t p_property, uint32_t &x_position, const char *&r_word);
