// The engine's table of files that scripts opened by name, and the bodies of open, close, read, write and
// seek on files, drivers and the standard streams. Every byte goes through the system front end's file
// handles; reads decode the text encoding recorded for the file (or read binary numbers) and writes encode
// the same way. Failures are reported in "the result" with the texts scripts test for.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVSystemFileHandle;

// Open modes as the open command passes them.
constexpr uint32_t kZVFileOpenModeAppend = 0;
constexpr uint32_t kZVFileOpenModeNeither = 1;
constexpr uint32_t kZVFileOpenModeRead = 3;
constexpr uint32_t kZVFileOpenModeWrite = 4;
constexpr uint32_t kZVFileOpenModeUpdate = 5;

// File text encodings. 0 is the open command's "text" (native with line-ending translation); an entry
// never holds it. Binary reads and writes bytes unchanged.
enum ZVFileTextEncoding : uint32_t
{
    kZVFileTextEncodingText = 0,
    kZVFileTextEncodingNative = 1,
    kZVFileTextEncodingUTF8 = 2,
    kZVFileTextEncodingUTF16 = 3,
    kZVFileTextEncodingUTF16LE = 4,
    kZVFileTextEncodingUTF16BE = 5,
    kZVFileTextEncodingUTF32 = 6,
    kZVFileTextEncodingUTF32LE = 7,
    kZVFileTextEncodingUTF32BE = 8,
    kZVFileTextEncodingBinary = 9,
};

// The unit words of read and write.
enum ZVFileUnit : uint32_t
{
    kZVFileUnitByte = 1,
    kZVFileUnitCharacter = 2,
    kZVFileUnitCodepoint = 3,
    kZVFileUnitCodeunit = 4,
    kZVFileUnitInt1 = 5,
    kZVFileUnitInt2 = 6,
    kZVFileUnitInt4 = 7,
    kZVFileUnitInt8 = 8,
    kZVFileUnitItem = 9,
    kZVFileUnitLine = 10,
    kZVFileUnitParagraph = 11,
    kZVFileUnitReal4 = 12,
    kZVFileUnitReal8 = 13,
    kZVFileUnitToken = 14,
    kZVFileUnitSentence = 15,
    kZVFileUnitWord = 16,
    kZVFileUnitTrueWord = 17,
    kZVFileUnitUInt1 = 18,
    kZVFileUnitUInt2 = 19,
    kZVFileUnitUInt4 = 20,
    kZVFileUnitUInt8 = 21,
};

// One row of the open-files table.
struct ZVOpenFileEntry
{
    // The path as the script gave it; compared exactly.
    ZVNameRef name;
    uint32_t mode;
    uint32_t encoding;
    // The handle reads use and the one writes use; the same handle in update mode.
    ZVSystemFileHandle *input;
    ZVSystemFileHandle *output;
    // Opened as a device: a short read waits for more.
    bool driver;
};

uint32_t ZVOpenFilesGetCount();
ZVOpenFileEntry &ZVOpenFilesGet(uint32_t p_index);
// The newest entry of that name.
bool ZVOpenFilesFind(ZVNameRef p_name, uint32_t &r_index);
// Closes the newest entry of that name (nothing when there is none).
void ZVOpenFilesCloseByName(ZVNameRef p_name);
// Closes every entry (shutdown, tests).
void ZVOpenFilesCloseAll();

// The foundation's string encoding of a file text encoding: 2 UTF-8, 3-8 the UTF-16 and UTF-32 forms,
// anything else native.
uint32_t ZVFileTextEncodingToStringEncoding(uint32_t p_encoding);

// The number the open command passes for an encoding name: "binary" 9, else the name reduced to its
// lower-case letters and digits looked up among "native"/"cp1252" 1, "utf8" 2, ... "utf32be" 8. False with
// r_error 843 for the single-byte names this engine refuses ("ascii", "macroman", "iso88591"), 842 for
// any other unknown name.
bool ZVFileTextEncodingFromName(ZVStringRef p_name, uint32_t &r_encoding, uint32_t &r_error);

// ---- Bodies. Time-outs are in seconds (the commands convert their units); a negative or huge time-out
// waits for ever.

void ZVFilesExecOpenFile(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding);
void ZVFilesExecOpenDriver(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding);
void ZVFilesExecCloseFile(ZVExecContext &x_context, ZVNameRef p_name);
void ZVFilesExecCloseDriver(ZVExecContext &x_context, ZVNameRef p_name);

void ZVFilesExecReadFromFileFor(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, uint32_t p_unit,
                                double p_timeout);
void ZVFilesExecReadFromFileUntil(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_terminator,
                                  double p_timeout);
// From byte offset p_at (0 the first byte).
void ZVFilesExecReadFromFileAtFor(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_at, uint32_t p_count,
                                  uint32_t p_unit, double p_timeout);
void ZVFilesExecReadFromFileAtUntil(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_at,
                                    ZVStringRef p_terminator, double p_timeout);
// From p_back bytes before the end (0 the end itself).
void ZVFilesExecReadFromFileAtEndFor(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_back, uint32_t p_count,
                                     uint32_t p_unit, double p_timeout);
void ZVFilesExecReadFromFileAtEndUntil(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_back,
                                       ZVStringRef p_terminator, double p_timeout);
void ZVFilesExecReadFromStdinFor(ZVExecContext &x_context, uint32_t p_count, uint32_t p_unit, double p_timeout);
void ZVFilesExecReadFromStdinUntil(ZVExecContext &x_context, ZVStringRef p_terminator, double p_timeout);

void ZVFilesExecWriteToFile(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit);
// At byte offset p_at; a negative offset counts back from the end.
void ZVFilesExecWriteToFileAt(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit,
                              int64_t p_at);
void ZVFilesExecWriteToFileAtEnd(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit);
void ZVFilesExecWriteToStdout(ZVExecContext &x_context, ZVStringRef p_data, uint32_t p_unit);
void ZVFilesExecWriteToStderr(ZVExecContext &x_context, ZVStringRef p_data, uint32_t p_unit);

void ZVFilesExecSeekToEnd(ZVExecContext &x_context, ZVNameRef p_name);
// A negative position counts back from the end.
void ZVFilesExecSeekTo(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_position);
void ZVFilesExecSeekRelative(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_offset);

// ---- Shared with the process bodies.

// Reads from a handle by the "for" and "until" rules with the wait for more data of pipes and devices;
// p_process_index is the open-process row being read (UINT32_MAX for none) and p_may_wait says whether a
// short read waits. Fills "it" and the result.
void ZVFilesReadFor(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding, uint32_t p_count,
                    uint32_t p_unit, double p_timeout, bool p_may_wait, uint32_t p_process_index);
void ZVFilesReadUntil(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding,
                      ZVStringRef p_terminator, double p_timeout, bool p_may_wait, uint32_t p_process_index);
// Encodes text (native line endings, then the encoding) or binary numbers and writes it. False with the
// status error for a binary value that is not a number (error 222); r_io the write's outcome.
bool ZVFilesWriteData(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding,
                      ZVStringRef p_data, uint32_t p_unit, bool &r_written);
