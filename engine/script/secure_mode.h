// The secure-mode tests that every guarded operation calls. A set bit of the engine's security word forbids
// its category. The raising checks record an execution error at the statement's line and column when the
// category is forbidden; the queries only answer.
#pragma once

#include <cstdint>

// Registry and externals have no raising check: the registry functions and the external loader ask.
constexpr uint32_t kZVSecurityCategoryRegistryRead = 1u << 3;
constexpr uint32_t kZVSecurityCategoryRegistryWrite = 1u << 4;
constexpr uint32_t kZVSecurityCategoryAppleScript = 1u << 7;
constexpr uint32_t kZVSecurityCategoryDoAlternate = 1u << 8;
constexpr uint32_t kZVSecurityCategoryExternal = 1u << 9;
constexpr uint32_t kZVSecurityCategoryExtension = 1u << 10;

// Execution errors of the raising checks.
constexpr uint16_t kZVErrorSecureDisk = 679;
constexpr uint16_t kZVErrorSecureNetwork = 680;
constexpr uint16_t kZVErrorSecureProcess = 681;
constexpr uint16_t kZVErrorSecurePrinting = 684;
constexpr uint16_t kZVErrorSecurePrivacy = 685;
constexpr uint16_t kZVErrorSecureAppleScript = 696;
constexpr uint16_t kZVErrorSecureAlternateLanguage = 697;

bool ZVSecureModeCheckDisk(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckNetwork(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckProcess(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckPrinting(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckPrivacy(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckAppleScript(uint32_t p_line, uint32_t p_column);
bool ZVSecureModeCheckAlternateLanguage(uint32_t p_line, uint32_t p_column);

bool ZVSecureModeCanAccessDisk();
bool ZVSecureModeCanAccessNetwork();
bool ZVSecureModeCanPrint();
bool ZVSecureModeCanDoAlternateLanguage();
bool ZVSecureModeCanLoadExternal();
bool ZVSecureModeCanLoadExtension();
bool ZVSecureModeCanUseAppleScript();

// The start-up setting: full secure mode when the variable is present and does not start with "0".
bool ZVSecureModeFromEnvironment(const char *p_value);
