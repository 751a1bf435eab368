// The engine's font cache: one shared, counted ZVFont per font name, creation flags and size in use, over
// a platform font from the font provider; measuring text in a font piece by piece (pieces recur as the
// same strings, which keeps the measure cache hitting); the font files scripts started using.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVFont;

// Creation flags.
constexpr uint32_t kZVFontCreationBold = 0x01;
constexpr uint32_t kZVFontCreationItalic = 0x02;
constexpr uint32_t kZVFontCreationOblique = 0x04;
constexpr uint32_t kZVFontCreationExpanded = 0x08;
constexpr uint32_t kZVFontCreationCondensed = 0x10;
constexpr uint32_t kZVFontCreationPrinter = 0x20;

// The record of a name (the default family when null), creation flags and size, retained; false when the
// provider has no font for it.
bool ZVFontCreate(ZVNameRef p_name, uint32_t p_flags, uint32_t p_size, ZVFont *&r_font);
ZVFont *ZVFontRetain(ZVFont *p_font);
void ZVFontRelease(ZVFont *p_font);
ZVNameRef ZVFontGetName(const ZVFont *p_font);
uint32_t ZVFontGetStyleFlags(const ZVFont *p_font);
uint32_t ZVFontGetSize(const ZVFont *p_font);
bool ZVFontIsPrinterFont(const ZVFont *p_font);
// The width of a space when the font is monospaced, else 0.
int32_t ZVFontGetFixedAdvance(const ZVFont *p_font);
float ZVFontGetAscent(const ZVFont *p_font);
float ZVFontGetDescent(const ZVFont *p_font);
float ZVFontGetLeading(const ZVFont *p_font);
float ZVFontGetAverageCharWidth(const ZVFont *p_font);
bool ZVFontHasChar(const ZVFont *p_font, codepoint_t p_char);
// Records in the cache (tests check that records are shared and freed).
uint32_t ZVFontCacheGetCount();

// Cuts [start, start + length) of UTF-16 text into the pieces that are measured: a space begins a new
// piece, pieces of ordinary text are at most 64 units (cut at the last slash, else at the last character
// that is not a combining mark), surrogate pairs stay whole. The callback gets each piece's start and length.
typedef void (*ZVFontPieceCallback)(void *p_context, uint32_t p_start, uint32_t p_length);
void ZVFontBreakText(const unichar_t *p_chars, uint32_t p_start, uint32_t p_length, bool p_right_to_left,
                     ZVFontPieceCallback p_callback, void *p_context);

float ZVFontMeasureCharsFloat(ZVFont *p_font, const unichar_t *p_chars, uint32_t p_count,
                              const float *p_transform = nullptr);
float ZVFontMeasureTextSubstringFloat(ZVFont *p_font, ZVStringRef p_text, uint32_t p_start, uint32_t p_length,
                                      const float *p_transform = nullptr);
float ZVFontMeasureTextFloat(ZVFont *p_font, ZVStringRef p_text, const float *p_transform = nullptr);
int32_t ZVFontMeasureText(ZVFont *p_font, ZVStringRef p_text, const float *p_transform = nullptr);

// Creation flags from a text style word, and the word the creation flags ask the platform for.
uint32_t ZVFontFlagsFromTextStyle(uint16_t p_style);
uint16_t ZVTextStyleFromFontFlags(uint32_t p_flags);

// Font files: loading a listed path again with the same flag does nothing.
bool ZVFontLoadFile(ZVStringRef p_path, bool p_globally);
bool ZVFontUnloadFile(ZVStringRef p_path);
// Changes whenever a font file is loaded or unloaded.
uint32_t ZVFontGetGeneration();
// The loaded paths, newest first, joined by returns.
bool ZVFontListLoadedFiles(ZVStringRef &r_list);
