/*
 * Fills the engine's shared name constants at run time from a table that is laid out at compile
 * time. One written list pairs each text with the variable that receives its name; constexpr code
 * splits it into a packed character block with offsets and an array of variable addresses, both
 * indexed by row number. Creation walks the two side by side, makes a name from each text and
 * stores it through the address; release empties the same variables. A constant reads as null
 * before creation and after release, so creation must come before the first use, while the texts
 * can be read at any time.
 */
#include "engine/stacks/name_constants.h"

#include <cstring>
#include <string_view>

#include "foundation/name.h"

// The version the engine reports; the stack files it writes carry their own format numbers.
static constexpr char kZVEngineVersion[] = "9.6.5";

// All of these start as null through constant initialization, so they have a defined value before
// any constructor of a global object runs. Null also means "not created yet" to
// ZVNameConstantTableCreate. They can't be const, because creation and release write to them
// through the addresses in kNames. A new constant needs its definition here, a row in kWritten and
// a kZVNameConstantCount that matches the rows; a variable without a row would simply stay null.
ZVNameRef kZVNameMsg = nullptr;
ZVNameRef kZVNameEach = nullptr;
ZVNameRef kZVNameIt = nullptr;
ZVNameRef kZVNameCancel = nullptr;
ZVNameRef kZVNameHelvetica = nullptr;
ZVNameRef kZVNameWin32 = nullptr;
// Holds the text of kZVEngineVersion, "9.6.5", and not the word "version". A change to that string
// changes this name without any edit to the row.
ZVNameRef kZVNameVersion = nullptr;
ZVNameRef kZVNameMetadata = nullptr;
ZVNameRef kZVNameRuns = nullptr;
ZVNameRef kZVNameStyle = nullptr;
ZVNameRef kZVNameDown = nullptr;
ZVNameRef kZVNameUp = nullptr;
// The name of the word "empty", five characters long. It is not a name without characters, so it
// can't be used to test for one.
ZVNameRef kZVNameEmpty = nullptr;
ZVNameRef kZVNameFiles = nullptr;
ZVNameRef kZVNameImage = nullptr;
ZVNameRef kZVNameObjects = nullptr;
ZVNameRef kZVNamePrivate = nullptr;
ZVNameRef kZVNameText = nullptr;
ZVNameRef kZVNameStyles = nullptr;
ZVNameRef kZVNameStyledtext = nullptr;
ZVNameRef kZVNameRtftext = nullptr;
ZVNameRef kZVNameHtmltext = nullptr;
ZVNameRef kZVNamePng = nullptr;
ZVNameRef kZVNameGif = nullptr;
ZVNameRef kZVNameJpeg = nullptr;
ZVNameRef kZVNameWindowsBitmap = nullptr;
ZVNameRef kZVNameWindowsMetafile = nullptr;
ZVNameRef kZVNameWindowsEnhancedMetafile = nullptr;
ZVNameRef kZVNameRtf = nullptr;
ZVNameRef kZVNameHtml = nullptr;
ZVNameRef kZVNameBrowser = nullptr;
ZVNameRef kZVNameCommandLine = nullptr;
ZVNameRef kZVNameDevelopment = nullptr;
ZVNameRef kZVNameDevelopmentCommandLine = nullptr;
ZVNameRef kZVNameHelperApplication = nullptr;
ZVNameRef kZVNameInstaller = nullptr;
ZVNameRef kZVNameInstallerCommandLine = nullptr;
ZVNameRef kZVNameMobile = nullptr;
ZVNameRef kZVNamePlayer = nullptr;
ZVNameRef kZVNameServer = nullptr;
ZVNameRef kZVNameStandaloneApplication = nullptr;
ZVNameRef kZVNameAll = nullptr;
ZVNameRef kZVNameAutokey = nullptr;
ZVNameRef kZVNameDisk = nullptr;
ZVNameRef kZVNameActivate = nullptr;
ZVNameRef kZVNameHighlevel = nullptr;
ZVNameRef kZVNameSystem = nullptr;
ZVNameRef kZVNameAnsi = nullptr;
ZVNameRef kZVNameArabic = nullptr;
ZVNameRef kZVNameBulgarian = nullptr;
ZVNameRef kZVNameChinese = nullptr;
ZVNameRef kZVNameEnglish = nullptr;
ZVNameRef kZVNameGreek = nullptr;
ZVNameRef kZVNameHebrew = nullptr;
ZVNameRef kZVNameJapanese = nullptr;
ZVNameRef kZVNameKorean = nullptr;
ZVNameRef kZVNameLithuanian = nullptr;
ZVNameRef kZVNamePolish = nullptr;
ZVNameRef kZVNameRoman = nullptr;
ZVNameRef kZVNameRussian = nullptr;
// The text is "simpleChinese" with a capital inside, unlike the other language names around it,
// which are all lower case.
ZVNameRef kZVNameSimpleChinese = nullptr;
ZVNameRef kZVNameThai = nullptr;
ZVNameRef kZVNameTurkish = nullptr;
ZVNameRef kZVNameUkrainian = nullptr;
ZVNameRef kZVNameUnicode = nullptr;
ZVNameRef kZVNameUtf8 = nullptr;
ZVNameRef kZVNameVietnamese = nullptr;
ZVNameRef kZVNameW = nullptr;
// The text is the single character "*".
ZVNameRef kZVNameStar = nullptr;
ZVNameRef kZVNamePlain = nullptr;
ZVNameRef kZVNameBold = nullptr;
ZVNameRef kZVNameItalic = nullptr;
// The text is "bold-italic" with a hyphen, one name of its own and not a combination of the two
// constants before it.
ZVNameRef kZVNameBoldItalic = nullptr;
ZVNameRef kZVNameUnknown = nullptr;
ZVNameRef kZVNameLocalMac = nullptr;
ZVNameRef kZVNameLocalWin32 = nullptr;
ZVNameRef kZVNameAndroid = nullptr;
ZVNameRef kZVNameIphone = nullptr;
ZVNameRef kZVNameWince = nullptr;
ZVNameRef kZVNameMacOS = nullptr;
// Has the same text as kZVNameWin32, "Win32", but its own variable and its own row. Both rows go
// through creation and release separately, so each variable must keep its own reference. An index
// found by searching the texts for "Win32" from the start is that of the earlier row, 5, and not
// of this one, 80.
ZVNameRef kZVNameWin32System = nullptr;
ZVNameRef kZVNameDone = nullptr;
ZVNameRef kZVNameStaticGray = nullptr;
ZVNameRef kZVNameGrayScale = nullptr;
ZVNameRef kZVNameStaticColor = nullptr;
ZVNameRef kZVNamePseudoColor = nullptr;
ZVNameRef kZVNameTrueColor = nullptr;
ZVNameRef kZVNameDirectColor = nullptr;
ZVNameRef kZVNameBounds = nullptr;
ZVNameRef kZVNamePixels = nullptr;
ZVNameRef kZVNameOpaquePixels = nullptr;
ZVNameRef kZVNameDesktop = nullptr;
ZVNameRef kZVNameDocuments = nullptr;
ZVNameRef kZVNameEngine = nullptr;
ZVNameRef kZVNameResources = nullptr;
ZVNameRef kZVNameFonts = nullptr;
ZVNameRef kZVNameHome = nullptr;
ZVNameRef kZVNameStart = nullptr;
ZVNameRef kZVNameTemporary = nullptr;
ZVNameRef kZVNameSupport = nullptr;
// This text and the next three begin with a capital ("Apple", "Control", "Extension",
// "Preferences"), while the folder words just above, from "desktop" to "support", are all lower
// case.
ZVNameRef kZVNameApple = nullptr;
ZVNameRef kZVNameControl = nullptr;
ZVNameRef kZVNameExtension = nullptr;
ZVNameRef kZVNamePreferences = nullptr;
ZVNameRef kZVNameUnhandled = nullptr;
ZVNameRef kZVNameHandled = nullptr;
ZVNameRef kZVNamePassed = nullptr;
ZVNameRef kZVNamePageSetupDialog = nullptr;
// The text is "pagesetup", one lower-case word; "Page Setup Dialog" with spaces and capitals
// belongs to the constant before it. The two are not interchangeable.
ZVNameRef kZVNamePagesetup = nullptr;
ZVNameRef kZVNamePrintDialog = nullptr;
ZVNameRef kZVNamePrinter = nullptr;
ZVNameRef kZVNameColorChooser = nullptr;
ZVNameRef kZVNameColor = nullptr;
ZVNameRef kZVNameFileSelector = nullptr;
ZVNameRef kZVNameFile = nullptr;
ZVNameRef kZVNameFolder = nullptr;
ZVNameRef kZVNameFolders = nullptr;
ZVNameRef kZVNameAnswerDialog = nullptr;
ZVNameRef kZVNameAskDialog = nullptr;
ZVNameRef kZVNameClear = nullptr;
ZVNameRef kZVNameEffect = nullptr;
ZVNameRef kZVNameError = nullptr;
ZVNameRef kZVNameInformation = nullptr;
ZVNameRef kZVNamePassword = nullptr;
ZVNameRef kZVNameProgram = nullptr;
ZVNameRef kZVNameQuestion = nullptr;
ZVNameRef kZVNameRecord = nullptr;
ZVNameRef kZVNameTitled = nullptr;
ZVNameRef kZVNameWarning = nullptr;
ZVNameRef kZVNameMessageBox = nullptr;
// The text is all lower case, "msgchanged", unlike the run of names from "appleEvent" on, which
// capitalise their inner words.
ZVNameRef kZVNameMsgchanged = nullptr;
ZVNameRef kZVNameHyperCardImportStatus = nullptr;
ZVNameRef kZVNameAppleEvent = nullptr;
ZVNameRef kZVNameArrowKey = nullptr;
ZVNameRef kZVNameAssertError = nullptr;
ZVNameRef kZVNameBackspaceKey = nullptr;
ZVNameRef kZVNameCloseBackground = nullptr;
ZVNameRef kZVNameCloseCard = nullptr;
ZVNameRef kZVNameCloseControl = nullptr;
ZVNameRef kZVNameCloseField = nullptr;
ZVNameRef kZVNameCloseStack = nullptr;
ZVNameRef kZVNameCloseStackRequest = nullptr;
ZVNameRef kZVNameColorChanged = nullptr;
ZVNameRef kZVNameCommandKeyDown = nullptr;
ZVNameRef kZVNameControlKeyDown = nullptr;
ZVNameRef kZVNameCopyKey = nullptr;
ZVNameRef kZVNameCurrentTimeChanged = nullptr;
ZVNameRef kZVNameCutKey = nullptr;
ZVNameRef kZVNameDebugStr = nullptr;
ZVNameRef kZVNameDeleteBackground = nullptr;
ZVNameRef kZVNameDeleteButton = nullptr;
ZVNameRef kZVNameDeleteCard = nullptr;
ZVNameRef kZVNameDeleteEPS = nullptr;
ZVNameRef kZVNameDeleteField = nullptr;
ZVNameRef kZVNameDeleteGraphic = nullptr;
ZVNameRef kZVNameDeleteGroup = nullptr;
ZVNameRef kZVNameDeleteImage = nullptr;
ZVNameRef kZVNameDeleteKey = nullptr;
ZVNameRef kZVNameDeleteScrollbar = nullptr;
ZVNameRef kZVNameDeletePlayer = nullptr;
ZVNameRef kZVNameDeleteStack = nullptr;
ZVNameRef kZVNameDeleteWidget = nullptr;
ZVNameRef kZVNameDeleteURL = nullptr;
ZVNameRef kZVNameDesktopChanged = nullptr;
ZVNameRef kZVNameDragDrop = nullptr;
ZVNameRef kZVNameDragEnd = nullptr;
ZVNameRef kZVNameDragEnter = nullptr;
ZVNameRef kZVNameDragLeave = nullptr;
ZVNameRef kZVNameDragMove = nullptr;
ZVNameRef kZVNameDragStart = nullptr;
ZVNameRef kZVNameEditScript = nullptr;
ZVNameRef kZVNameEnterInField = nullptr;
ZVNameRef kZVNameEnterKey = nullptr;
ZVNameRef kZVNameErrorDialog = nullptr;
ZVNameRef kZVNameEscapeKey = nullptr;
ZVNameRef kZVNameEval = nullptr;
ZVNameRef kZVNameExitField = nullptr;
ZVNameRef kZVNameFocusIn = nullptr;
ZVNameRef kZVNameFocusOut = nullptr;
ZVNameRef kZVNameFunctionKey = nullptr;
ZVNameRef kZVNameGetCachedURLs = nullptr;
ZVNameRef kZVNameGetURL = nullptr;
ZVNameRef kZVNameGetURLStatus = nullptr;
ZVNameRef kZVNameGradientEditEnded = nullptr;
ZVNameRef kZVNameGradientEditStarted = nullptr;
ZVNameRef kZVNameHelp = nullptr;
ZVNameRef kZVNameHotSpotClicked = nullptr;
ZVNameRef kZVNameIconMenuPick = nullptr;
ZVNameRef kZVNameIconMenuOpening = nullptr;
ZVNameRef kZVNameStatusIconMenuPick = nullptr;
ZVNameRef kZVNameStatusIconMenuOpening = nullptr;
ZVNameRef kZVNameStatusIconClick = nullptr;
ZVNameRef kZVNameStatusIconDoubleClick = nullptr;
ZVNameRef kZVNameIconifyStack = nullptr;
ZVNameRef kZVNameIdChanged = nullptr;
ZVNameRef kZVNameIdle = nullptr;
ZVNameRef kZVNameInternal = nullptr;
ZVNameRef kZVNameInternal2 = nullptr;
ZVNameRef kZVNameInternal3 = nullptr;
ZVNameRef kZVNameKeyDown = nullptr;
ZVNameRef kZVNameKeyUp = nullptr;
ZVNameRef kZVNameKeyboardActivated = nullptr;
ZVNameRef kZVNameKeyboardDeactivated = nullptr;
ZVNameRef kZVNameLibraryStack = nullptr;
ZVNameRef kZVNameLinkClicked = nullptr;
ZVNameRef kZVNameLoadURL = nullptr;
ZVNameRef kZVNameMainStackChanged = nullptr;
// The text starts with an underscore and has a plural: "_mainStacksChanged". It is a different
// name from "mainStackChanged" just above, which has neither.
ZVNameRef kZVNameUnderscoreMainStacksChanged = nullptr;
ZVNameRef kZVNameMenuPick = nullptr;
ZVNameRef kZVNameMessage = nullptr;
ZVNameRef kZVNameMessageHandled = nullptr;
ZVNameRef kZVNameMessageNotHandled = nullptr;
ZVNameRef kZVNameMouseDoubleDown = nullptr;
ZVNameRef kZVNameMouseDoubleUp = nullptr;
ZVNameRef kZVNameMouseDown = nullptr;
ZVNameRef kZVNameMouseDownInBackdrop = nullptr;
ZVNameRef kZVNameMouseEnter = nullptr;
ZVNameRef kZVNameMouseLeave = nullptr;
ZVNameRef kZVNameMouseMove = nullptr;
ZVNameRef kZVNameMouseRelease = nullptr;
ZVNameRef kZVNameMouseStillDown = nullptr;
ZVNameRef kZVNameMouseUp = nullptr;
ZVNameRef kZVNameMouseUpInBackdrop = nullptr;
ZVNameRef kZVNameMouseWithin = nullptr;
ZVNameRef kZVNameMoveControl = nullptr;
ZVNameRef kZVNameMoveStack = nullptr;
ZVNameRef kZVNameMoveStopped = nullptr;
ZVNameRef kZVNameMovieTouched = nullptr;
ZVNameRef kZVNameNameChanged = nullptr;
ZVNameRef kZVNameNewBackground = nullptr;
ZVNameRef kZVNameNewCard = nullptr;
ZVNameRef kZVNameNewStack = nullptr;
ZVNameRef kZVNameNewTool = nullptr;
ZVNameRef kZVNameNodeChanged = nullptr;
ZVNameRef kZVNameObjectSelectionEnded = nullptr;
ZVNameRef kZVNameObjectSelectionStarted = nullptr;
ZVNameRef kZVNameOpenBackground = nullptr;
ZVNameRef kZVNameOpenCard = nullptr;
ZVNameRef kZVNameOpenControl = nullptr;
ZVNameRef kZVNameOpenField = nullptr;
ZVNameRef kZVNameOpenStack = nullptr;
ZVNameRef kZVNameOptionKeyDown = nullptr;
ZVNameRef kZVNamePasteKey = nullptr;
ZVNameRef kZVNamePlayPaused = nullptr;
ZVNameRef kZVNamePlayRateChanged = nullptr;
ZVNameRef kZVNamePlayStarted = nullptr;
ZVNameRef kZVNamePlayStopped = nullptr;
ZVNameRef kZVNamePostURL = nullptr;
ZVNameRef kZVNamePreOpenBackground = nullptr;
ZVNameRef kZVNamePreOpenCard = nullptr;
ZVNameRef kZVNamePreOpenControl = nullptr;
ZVNameRef kZVNamePreOpenStack = nullptr;
ZVNameRef kZVNamePropertyChanged = nullptr;
ZVNameRef kZVNamePutURL = nullptr;
// The text keeps its leading capitals, "QTDebugStr", where the names around it start with a small
// letter. It is also separate from "debugStr", which has its own constant.
ZVNameRef kZVNameQTDebugStr = nullptr;
ZVNameRef kZVNameRawKeyDown = nullptr;
ZVNameRef kZVNameRawKeyUp = nullptr;
ZVNameRef kZVNameRelaunch = nullptr;
ZVNameRef kZVNameReleaseStack = nullptr;
ZVNameRef kZVNameReloadStack = nullptr;
ZVNameRef kZVNameResizeControl = nullptr;
ZVNameRef kZVNameResizeControlEnded = nullptr;
ZVNameRef kZVNameResizeControlStarted = nullptr;
ZVNameRef kZVNameResizeStack = nullptr;
ZVNameRef kZVNameResolutionError = nullptr;
ZVNameRef kZVNameResume = nullptr;
ZVNameRef kZVNameResumeStack = nullptr;
ZVNameRef kZVNameReturnInField = nullptr;
ZVNameRef kZVNameReturnKey = nullptr;
ZVNameRef kZVNameSaveStackRequest = nullptr;
ZVNameRef kZVNameScriptParsingError = nullptr;
ZVNameRef kZVNameScriptExecutionError = nullptr;
ZVNameRef kZVNameScrollbarBeginning = nullptr;
ZVNameRef kZVNameScrollbarDrag = nullptr;
ZVNameRef kZVNameScrollbarEnd = nullptr;
ZVNameRef kZVNameScrollbarLineDec = nullptr;
ZVNameRef kZVNameScrollbarLineInc = nullptr;
ZVNameRef kZVNameScrollbarPageDec = nullptr;
ZVNameRef kZVNameScrollbarPageInc = nullptr;
ZVNameRef kZVNameSelectedObjectChanged = nullptr;
ZVNameRef kZVNameSelectionChanged = nullptr;
ZVNameRef kZVNameShell = nullptr;
ZVNameRef kZVNameSignal = nullptr;
ZVNameRef kZVNameShutDown = nullptr;
ZVNameRef kZVNameShutDownRequest = nullptr;
ZVNameRef kZVNameSocketError = nullptr;
ZVNameRef kZVNameSocketClosed = nullptr;
ZVNameRef kZVNameSocketTimeout = nullptr;
ZVNameRef kZVNameStartUp = nullptr;
ZVNameRef kZVNameSuspend = nullptr;
ZVNameRef kZVNameSuspendStack = nullptr;
ZVNameRef kZVNameTabKey = nullptr;
ZVNameRef kZVNameTextChanged = nullptr;
ZVNameRef kZVNameTrace = nullptr;
ZVNameRef kZVNameTraceBreak = nullptr;
ZVNameRef kZVNameTraceDone = nullptr;
ZVNameRef kZVNameTraceError = nullptr;
ZVNameRef kZVNameUndoChanged = nullptr;
ZVNameRef kZVNameUndoKey = nullptr;
ZVNameRef kZVNameUniconifyStack = nullptr;
ZVNameRef kZVNameUnloadURL = nullptr;
ZVNameRef kZVNameUpdateScreen = nullptr;
ZVNameRef kZVNameUpdateVariable = nullptr;
ZVNameRef kZVNameSystemAppearanceChanged = nullptr;
ZVNameRef kZVNameDeleteAudioclip = nullptr;
ZVNameRef kZVNameDeleteVideoclip = nullptr;
ZVNameRef kZVNameNewAudioclip = nullptr;
ZVNameRef kZVNameNewVideoclip = nullptr;
// The parentheses are part of the text of this constant and the six after it: this one is
// "(Default)". That keeps "(Text)", "(Message)" and "(System)" apart from the plain "text",
// "message" and "system" held by kZVNameText, kZVNameMessage and kZVNameSystem.
ZVNameRef kZVNameStyleDefault = nullptr;
ZVNameRef kZVNameStyleStyledText = nullptr;
ZVNameRef kZVNameStyleMenu = nullptr;
ZVNameRef kZVNameStyleText = nullptr;
ZVNameRef kZVNameStyleMessage = nullptr;
ZVNameRef kZVNameStyleTooltip = nullptr;
ZVNameRef kZVNameStyleSystem = nullptr;

namespace
{

// The rows as written; only the two tables made from them below are in the program.
struct Row
{
    // The length of the view leaves out the ending zero, which is why the code that packs the
    // texts adds one byte for each row. A view made from a literal also stops at the first zero,
    // so a text can't contain one.
    std::string_view text;
    ZVNameRef *name;
};

// The position of a row is the index that ZVNameConstantTableGetText and
// ZVNameConstantTableGetName take: 0 is "msg" and 4 is "Helvetica". Inserting a row in the middle
// shifts every later index, whereas the order of the variable definitions above plays no part. The
// number of rows must equal kZVNameConstantCount. A row too many doesn't compile, but a row too
// few does: the array then ends in a zeroed row with an empty text and a null variable address,
// which creation would write through.
constexpr Row kWritten[kZVNameConstantCount] = {
    {"msg", &kZVNameMsg},
    {"each", &kZVNameEach},
    {"it", &kZVNameIt},
    {"Cancel", &kZVNameCancel},
    {"Helvetica", &kZVNameHelvetica},
    {"Win32", &kZVNameWin32},
    {kZVEngineVersion, &kZVNameVersion},
    {"metadata", &kZVNameMetadata},
    {"runs", &kZVNameRuns},
    {"style", &kZVNameStyle},
    {"down", &kZVNameDown},
    {"up", &kZVNameUp},
    {"empty", &kZVNameEmpty},
    {"files", &kZVNameFiles},
    {"image", &kZVNameImage},
    {"objects", &kZVNameObjects},
    {"private", &kZVNamePrivate},
    {"text", &kZVNameText},
    {"styles", &kZVNameStyles},
    {"styledtext", &kZVNameStyledtext},
    {"rtftext", &kZVNameRtftext},
    {"htmltext", &kZVNameHtmltext},
    {"png", &kZVNamePng},
    {"gif", &kZVNameGif},
    {"jpeg", &kZVNameJpeg},
    {"windows bitmap", &kZVNameWindowsBitmap},
    {"windows metafile", &kZVNameWindowsMetafile},
    {"windows enhanced metafile", &kZVNameWindowsEnhancedMetafile},
    {"rtf", &kZVNameRtf},
    {"html", &kZVNameHtml},
    {"browser", &kZVNameBrowser},
    {"command line", &kZVNameCommandLine},
    {"development", &kZVNameDevelopment},
    {"development command line", &kZVNameDevelopmentCommandLine},
    {"helper application", &kZVNameHelperApplication},
    {"installer", &kZVNameInstaller},
    {"installer command line", &kZVNameInstallerCommandLine},
    {"mobile", &kZVNameMobile},
    {"player", &kZVNamePlayer},
    {"server", &kZVNameServer},
    {"standalone application", &kZVNameStandaloneApplication},
    {"all", &kZVNameAll},
    {"autokey", &kZVNameAutokey},
    {"disk", &kZVNameDisk},
    {"activate", &kZVNameActivate},
    {"highlevel", &kZVNameHighlevel},
    {"system", &kZVNameSystem},
    {"ansi", &kZVNameAnsi},
    {"arabic", &kZVNameArabic},
    {"bulgarian", &kZVNameBulgarian},
    {"chinese", &kZVNameChinese},
    {"english", &kZVNameEnglish},
    {"greek", &kZVNameGreek},
    {"hebrew", &kZVNameHebrew},
    {"japanese", &kZVNameJapanese},
    {"korean", &kZVNameKorean},
    {"lithuanian", &kZVNameLithuanian},
    {"polish", &kZVNamePolish},
    {"roman", &kZVNameRoman},
    {"russian", &kZVNameRussian},
    {"simpleChinese", &kZVNameSimpleChinese},
    {"thai", &kZVNameThai},
    {"turkish", &kZVNameTurkish},
    {"ukrainian", &kZVNameUkrainian},
    {"unicode", &kZVNameUnicode},
    {"utf8", &kZVNameUtf8},
    {"vietnamese", &kZVNameVietnamese},
    {"w", &kZVNameW},
    {"*", &kZVNameStar},
    {"plain", &kZVNamePlain},
    {"bold", &kZVNameBold},
    {"italic", &kZVNameItalic},
    {"bold-italic", &kZVNameBoldItalic},
    {"unknown", &kZVNameUnknown},
    {"local Mac", &kZVNameLocalMac},
    {"local Win32", &kZVNameLocalWin32},
    {"android", &kZVNameAndroid},
    {"iphone", &kZVNameIphone},
    {"wince", &kZVNameWince},
    {"Mac OS", &kZVNameMacOS},
    {"Win32", &kZVNameWin32System},
    {"done", &kZVNameDone},
    {"StaticGray", &kZVNameStaticGray},
    {"GrayScale", &kZVNameGrayScale},
    {"StaticColor", &kZVNameStaticColor},
    {"PseudoColor", &kZVNamePseudoColor},
    {"TrueColor", &kZVNameTrueColor},
    {"DirectColor", &kZVNameDirectColor},
    {"bounds", &kZVNameBounds},
    {"pixels", &kZVNamePixels},
    {"opaque pixels", &kZVNameOpaquePixels},
    {"desktop", &kZVNameDesktop},
    {"documents", &kZVNameDocuments},
    {"engine", &kZVNameEngine},
    {"resources", &kZVNameResources},
    {"fonts", &kZVNameFonts},
    {"home", &kZVNameHome},
    {"start", &kZVNameStart},
    {"temporary", &kZVNameTemporary},
    {"support", &kZVNameSupport},
    {"Apple", &kZVNameApple},
    {"Control", &kZVNameControl},
    {"Extension", &kZVNameExtension},
    {"Preferences", &kZVNamePreferences},
    {"unhandled", &kZVNameUnhandled},
    {"handled", &kZVNameHandled},
    {"passed", &kZVNamePassed},
    {"Page Setup Dialog", &kZVNamePageSetupDialog},
    {"pagesetup", &kZVNamePagesetup},
    {"Print Dialog", &kZVNamePrintDialog},
    {"printer", &kZVNamePrinter},
    {"Color Chooser", &kZVNameColorChooser},
    {"color", &kZVNameColor},
    {"File Selector", &kZVNameFileSelector},
    {"file", &kZVNameFile},
    {"folder", &kZVNameFolder},
    {"folders", &kZVNameFolders},
    {"Answer Dialog", &kZVNameAnswerDialog},
    {"Ask Dialog", &kZVNameAskDialog},
    {"clear", &kZVNameClear},
    {"effect", &kZVNameEffect},
    {"error", &kZVNameError},
    {"information", &kZVNameInformation},
    {"password", &kZVNamePassword},
    {"program", &kZVNameProgram},
    {"question", &kZVNameQuestion},
    {"record", &kZVNameRecord},
    {"titled", &kZVNameTitled},
    {"warning", &kZVNameWarning},
    {"Message Box", &kZVNameMessageBox},
    {"msgchanged", &kZVNameMsgchanged},
    {"HyperCard Import Status", &kZVNameHyperCardImportStatus},
    {"appleEvent", &kZVNameAppleEvent},
    {"arrowKey", &kZVNameArrowKey},
    {"assertError", &kZVNameAssertError},
    {"backspaceKey", &kZVNameBackspaceKey},
    {"closeBackground", &kZVNameCloseBackground},
    {"closeCard", &kZVNameCloseCard},
    {"closeControl", &kZVNameCloseControl},
    {"closeField", &kZVNameCloseField},
    {"closeStack", &kZVNameCloseStack},
    {"closeStackRequest", &kZVNameCloseStackRequest},
    {"colorChanged", &kZVNameColorChanged},
    {"commandKeyDown", &kZVNameCommandKeyDown},
    {"controlKeyDown", &kZVNameControlKeyDown},
    {"copyKey", &kZVNameCopyKey},
    {"currentTimeChanged", &kZVNameCurrentTimeChanged},
    {"cutKey", &kZVNameCutKey},
    {"debugStr", &kZVNameDebugStr},
    {"deleteBackground", &kZVNameDeleteBackground},
    {"deleteButton", &kZVNameDeleteButton},
    {"deleteCard", &kZVNameDeleteCard},
    {"deleteEPS", &kZVNameDeleteEPS},
    {"deleteField", &kZVNameDeleteField},
    {"deleteGraphic", &kZVNameDeleteGraphic},
    {"deleteGroup", &kZVNameDeleteGroup},
    {"deleteImage", &kZVNameDeleteImage},
    {"deleteKey", &kZVNameDeleteKey},
    {"deleteScrollbar", &kZVNameDeleteScrollbar},
    {"deletePlayer", &kZVNameDeletePlayer},
    {"deleteStack", &kZVNameDeleteStack},
    {"deleteWidget", &kZVNameDeleteWidget},
    {"deleteURL", &kZVNameDeleteURL},
    {"desktopChanged", &kZVNameDesktopChanged},
    {"dragDrop", &kZVNameDragDrop},
    {"dragEnd", &kZVNameDragEnd},
    {"dragEnter", &kZVNameDragEnter},
    {"dragLeave", &kZVNameDragLeave},
    {"dragMove", &kZVNameDragMove},
    {"dragStart", &kZVNameDragStart},
    {"editScript", &kZVNameEditScript},
    {"enterInField", &kZVNameEnterInField},
    {"enterKey", &kZVNameEnterKey},
    {"errorDialog", &kZVNameErrorDialog},
    {"escapeKey", &kZVNameEscapeKey},
    {"eval", &kZVNameEval},
    {"exitField", &kZVNameExitField},
    {"focusIn", &kZVNameFocusIn},
    {"focusOut", &kZVNameFocusOut},
    {"functionKey", &kZVNameFunctionKey},
    {"getCachedURLs", &kZVNameGetCachedURLs},
    {"getURL", &kZVNameGetURL},
    {"getURLStatus", &kZVNameGetURLStatus},
    {"gradientEditEnded", &kZVNameGradientEditEnded},
    {"gradientEditStarted", &kZVNameGradientEditStarted},
    {"help", &kZVNameHelp},
    {"hotSpotClicked", &kZVNameHotSpotClicked},
    {"iconMenuPick", &kZVNameIconMenuPick},
    {"iconMenuOpening", &kZVNameIconMenuOpening},
    {"statusIconMenuPick", &kZVNameStatusIconMenuPick},
    {"statusIconMenuOpening", &kZVNameStatusIconMenuOpening},
    {"statusIconClick", &kZVNameStatusIconClick},
    {"statusIconDoubleClick", &kZVNameStatusIconDoubleClick},
    {"iconifyStack", &kZVNameIconifyStack},
    {"idChanged", &kZVNameIdChanged},
    {"idle", &kZVNameIdle},
    {"internal", &kZVNameInternal},
    {"internal2", &kZVNameInternal2},
    {"internal3", &kZVNameInternal3},
    {"keyDown", &kZVNameKeyDown},
    {"keyUp", &kZVNameKeyUp},
    {"keyboardActivated", &kZVNameKeyboardActivated},
    {"keyboardDeactivated", &kZVNameKeyboardDeactivated},
    {"libraryStack", &kZVNameLibraryStack},
    {"linkClicked", &kZVNameLinkClicked},
    {"loadURL", &kZVNameLoadURL},
    {"mainStackChanged", &kZVNameMainStackChanged},
    {"_mainStacksChanged", &kZVNameUnderscoreMainStacksChanged},
    {"menuPick", &kZVNameMenuPick},
    {"message", &kZVNameMessage},
    {"messageHandled", &kZVNameMessageHandled},
    {"messageNotHandled", &kZVNameMessageNotHandled},
    {"mouseDoubleDown", &kZVNameMouseDoubleDown},
    {"mouseDoubleUp", &kZVNameMouseDoubleUp},
    {"mouseDown", &kZVNameMouseDown},
    {"mouseDownInBackdrop", &kZVNameMouseDownInBackdrop},
    {"mouseEnter", &kZVNameMouseEnter},
    {"mouseLeave", &kZVNameMouseLeave},
    {"mouseMove", &kZVNameMouseMove},
    {"mouseRelease", &kZVNameMouseRelease},
    {"mouseStillDown", &kZVNameMouseStillDown},
    {"mouseUp", &kZVNameMouseUp},
    {"mouseUpInBackdrop", &kZVNameMouseUpInBackdrop},
    {"mouseWithin", &kZVNameMouseWithin},
    {"moveControl", &kZVNameMoveControl},
    {"moveStack", &kZVNameMoveStack},
    {"moveStopped", &kZVNameMoveStopped},
    {"movieTouched", &kZVNameMovieTouched},
    {"nameChanged", &kZVNameNameChanged},
    {"newBackground", &kZVNameNewBackground},
    {"newCard", &kZVNameNewCard},
    {"newStack", &kZVNameNewStack},
    {"newTool", &kZVNameNewTool},
    {"nodeChanged", &kZVNameNodeChanged},
    {"objectSelectionEnded", &kZVNameObjectSelectionEnded},
    {"objectSelectionStarted", &kZVNameObjectSelectionStarted},
    {"openBackground", &kZVNameOpenBackground},
    {"openCard", &kZVNameOpenCard},
    {"openControl", &kZVNameOpenControl},
    {"openField", &kZVNameOpenField},
    {"openStack", &kZVNameOpenStack},
    {"optionKeyDown", &kZVNameOptionKeyDown},
    {"pasteKey", &kZVNamePasteKey},
    {"playPaused", &kZVNamePlayPaused},
    {"playRateChanged", &kZVNamePlayRateChanged},
    {"playStarted", &kZVNamePlayStarted},
    {"playStopped", &kZVNamePlayStopped},
    {"postURL", &kZVNamePostURL},
    {"preOpenBackground", &kZVNamePreOpenBackground},
    {"preOpenCard", &kZVNamePreOpenCard},
    {"preOpenControl", &kZVNamePreOpenControl},
    {"preOpenStack", &kZVNamePreOpenStack},
    {"propertyChanged", &kZVNamePropertyChanged},
    {"putURL", &kZVNamePutURL},
    {"QTDebugStr", &kZVNameQTDebugStr},
    {"rawKeyDown", &kZVNameRawKeyDown},
    {"rawKeyUp", &kZVNameRawKeyUp},
    {"relaunch", &kZVNameRelaunch},
    {"releaseStack", &kZVNameReleaseStack},
    {"reloadStack", &kZVNameReloadStack},
    {"resizeControl", &kZVNameResizeControl},
    {"resizeControlEnded", &kZVNameResizeControlEnded},
    {"resizeControlStarted", &kZVNameResizeControlStarted},
    {"resizeStack", &kZVNameResizeStack},
    {"resolutionError", &kZVNameResolutionError},
    {"resume", &kZVNameResume},
    {"resumeStack", &kZVNameResumeStack},
    {"returnInField", &kZVNameReturnInField},
    {"returnKey", &kZVNameReturnKey},
    {"saveStackRequest", &kZVNameSaveStackRequest},
    {"scriptParsingError", &kZVNameScriptParsingError},
    {"scriptExecutionError", &kZVNameScriptExecutionError},
    {"scrollbarBeginning", &kZVNameScrollbarBeginning},
    {"scrollbarDrag", &kZVNameScrollbarDrag},
    {"scrollbarEnd", &kZVNameScrollbarEnd},
    {"scrollbarLineDec", &kZVNameScrollbarLineDec},
    {"scrollbarLineInc", &kZVNameScrollbarLineInc},
    {"scrollbarPageDec", &kZVNameScrollbarPageDec},
    {"scrollbarPageInc", &kZVNameScrollbarPageInc},
    {"selectedObjectChanged", &kZVNameSelectedObjectChanged},
    {"selectionChanged", &kZVNameSelectionChanged},
    {"shell", &kZVNameShell},
    {"signal", &kZVNameSignal},
    {"shutDown", &kZVNameShutDown},
    {"shutDownRequest", &kZVNameShutDownRequest},
    {"socketError", &kZVNameSocketError},
    {"socketClosed", &kZVNameSocketClosed},
    {"socketTimeout", &kZVNameSocketTimeout},
    {"startUp", &kZVNameStartUp},
    {"suspend", &kZVNameSuspend},
    {"suspendStack", &kZVNameSuspendStack},
    {"tabKey", &kZVNameTabKey},
    {"textChanged", &kZVNameTextChanged},
    {"trace", &kZVNameTrace},
    {"traceBreak", &kZVNameTraceBreak},
    {"traceDone", &kZVNameTraceDone},
    {"traceError", &kZVNameTraceError},
    {"undoChanged", &kZVNameUndoChanged},
    {"undoKey", &kZVNameUndoKey},
    {"uniconifyStack", &kZVNameUniconifyStack},
    {"unloadURL", &kZVNameUnloadURL},
    {"updateScreen", &kZVNameUpdateScreen},
    {"updateVariable", &kZVNameUpdateVariable},
    {"systemAppearanceChanged", &kZVNameSystemAppearanceChanged},
    {"deleteAudioclip", &kZVNameDeleteAudioclip},
    {"deleteVideoclip", &kZVNameDeleteVideoclip},
    {"newAudioclip", &kZVNameNewAudioclip},
    {"newVideoclip", &kZVNameNewVideoclip},
    {"(Default)", &kZVNameStyleDefault},
    {"(Styled Text)", &kZVNameStyleStyledText},
    {"(Menu)", &kZVNameStyleMenu},
    {"(Text)", &kZVNameStyleText},
    {"(Message)", &kZVNameStyleMessage},
    {"(Tooltip)", &kZVNameStyleTooltip},
    {"(System)", &kZVNameStyleSystem},
};

// The texts, each ended by a zero, in one block with their offsets: a pointer to each text would be one
// more relocation at every start.
constexpr size_t TextBytes()
{
    // Counts exactly the bytes that MakeTexts writes, so the two must change together. The first
    // three rows take 3 + 1, 4 + 1 and 2 + 1 bytes, 12 in all, which is also the offset where the
    // fourth text, "Cancel", begins.
    size_t t_bytes = 0;
    for (const Row &t_row : kWritten)
        t_bytes += t_row.text.size() + 1;
    return t_bytes;
}

// Holds no pointers, only characters and numbers relative to the start of chars, so the whole
// object is plain data that needs no adjusting wherever the program is loaded.
struct Texts
{
    char chars[TextBytes()];
    // One start position in chars for each row, in row order. No lengths are kept: a text runs up
    // to its zero, so a reader finds its end with strlen.
    uint16_t offsets[kZVNameConstantCount];
};
// Every offset is smaller than the total, so a total that fits in 16 bits proves that each offset
// fits too. Without this check the cast in MakeTexts would silently wrap once the texts grew past
// 65535 bytes, and later rows would point into the texts of earlier ones. If it ever fires, the
// type of offsets and that cast have to be widened together.
static_assert(TextBytes() <= 0xFFFF, "the offsets are 16 bits");

// Copies the texts one after another and notes where each begins. For the first rows this gives
// "msg" at 0, "each" at 4, "it" at 9, "Cancel" at 12 and "Helvetica" at 19.
constexpr Texts MakeTexts()
{
    // The braces zero the whole object. Before C++20 a constexpr function may not define a
    // variable without initializing it, so they are needed even though the loop below overwrites
    // the contents.
    Texts t_texts{};
    size_t t_at = 0;
    for (size_t i = 0; i < kZVNameConstantCount; i++)
    {
        // Taken before the characters are copied, while t_at still stands on the first byte of
        // this text. The cast loses nothing, thanks to the static_assert above.
        t_texts.offsets[i] = uint16_t(t_at);
        for (char c : kWritten[i].text)
            t_texts.chars[t_at++] = c;
        // The zero is what separates this text from the next. ZVNameConstantTableCreate measures
        // with strlen and ZVNameConstantTableGetText gives out a C string, so without it both
        // would run on into the following rows.
        t_texts.chars[t_at++] = '\0';
    }
    return t_texts;
}

// Stores the addresses of the variables and not their values, since the names don't exist at
// compile time. The addresses are constants, so the table can be read-only while the variables it
// points to change.
struct Names
{
    ZVNameRef *slots[kZVNameConstantCount];
};

constexpr Names MakeNames()
{
    Names t_names{};
    // Keeps the row order, so slots[i] and offsets[i] always describe the same row. Creation
    // depends on that pairing; sorting or filtering one table alone would put names into the wrong
    // variables.
    for (size_t i = 0; i < kZVNameConstantCount; i++)
        t_names.slots[i] = kWritten[i].name;
    return t_names;
}

// Being constexpr, this forces MakeTexts to run in the compiler. A write past the end of chars, as
// when TextBytes counts too little, is then a compile error and not a memory overwrite at run
// time. It also means the table is ready before any code of the program runs.
constexpr Texts kTexts = MakeTexts();
constexpr Names kNames = MakeNames();

} // namespace

// Makes the names that are still missing and gives false at the first one that fails. Names made
// before the failure stay in their variables: a later call skips them and carries on, and
// ZVNameConstantTableRelease drops them. The variables are plain globals written without a lock,
// so this has to finish before other threads read them.
bool ZVNameConstantTableCreate()
{
    for (uint32_t i = 0; i < kZVNameConstantCount; i++)
    {
        // A reference to the constant itself, so the create call below writes straight into the
        // global variable.
        ZVNameRef &t_name = *kNames.slots[i];
        // Lets the function be called again without harm. Overwriting a name that is already there
        // would lose the reference the variable holds, and nothing could release it afterwards.
        if (t_name != nullptr)
            continue;
        // The texts are plain ASCII: native characters are the same bytes.
        const char *t_text = kTexts.chars + kTexts.offsets[i];
        // The length is passed without the ending zero: 9 for "Helvetica". The cast to 32 bits
        // can't cut it, because the whole block of texts is limited to 65535 bytes.
        if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(t_text), uint32_t(strlen(t_text)), t_name))
            return false;
    }
    return true;
}

// Gives back the reference each variable holds and returns the table to its state before creation,
// so ZVNameConstantTableCreate can fill it again. Code that still keeps a borrowed copy of a
// constant must not use it after this, unless it holds a reference of its own.
void ZVNameConstantTableRelease()
{
    for (ZVNameRef *t_slot : kNames.slots)
    {
        // There is no null test here, so after a creation that stopped early the variables never
        // filled are passed on as null. The reset that follows matters as much as the release: a
        // pointer left behind would be released a second time by another call, and creation would
        // take it for a live name and skip it.
        ZVValueRelease(*t_slot);
        *t_slot = nullptr;
    }
}

// Works without creation and after release, as it reads only the constant block. The pointer stays
// valid for the whole run and must not be freed.
const char *ZVNameConstantTableGetText(uint32_t p_index)
{
    // The index is unsigned, so this one comparison covers every bad value: the count itself gives
    // null, and a -1 converted to uint32_t is far above it. A caller can therefore step up from 0
    // and stop at the first null.
    return p_index < kZVNameConstantCount ? kTexts.chars + kTexts.offsets[p_index] : nullptr;
}

// Hands out the value of the variable as it stands, without adding a reference, so a caller that
// keeps the name beyond ZVNameConstantTableRelease must retain it.
ZVNameRef ZVNameConstantTableGetName(uint32_t p_index)
{
    // Null has two meanings here: the index is out of range, or the name of that row doesn't exist
    // at the moment. ZVNameConstantTableGetText tells them apart, since it gives null only for an
    // index out of range.
    return p_index < kZVNameConstantCount ? *kNames.slots[p_index] : nullptr;
}
