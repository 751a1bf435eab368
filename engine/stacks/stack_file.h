// Binary stack files as a whole: the version header, the preamble, the main stack record and its
// substacks, the end byte; the reader and the writer of a whole file and the save with its backup.
//
// File layout:
//   header            8 bytes "SOVR" and four version characters, or the 255-byte legacy text header
//                     (versions below 2700)
//   character set     1 byte: 0 native (Windows-1252); anything else: written in the Mac set
//   reserved          1 byte, written as 2
//   reserved string   legacy counted string with a 2-byte length, written empty
//   main stack        tag 3 (plain) or 22 (password-protected), then the stack record, which ends with its
//                     cards, controls, clips and substacks
//   end byte          0
//
// Versions 8101 and later are refused. Failures report a ZVIOStatus and one of the format's messages.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVStack;
class ZVObject;
class ZVSystemFileHandle;

// Record tags of a stack file.
enum ZVStackFileTag : uint8_t
{
    kZVStackFileTagEnd = 0,
    kZVStackFileTagStack = 3,
    kZVStackFileTagCard = 4,
    kZVStackFileTagGroup = 5,
    kZVStackFileTagButton = 8,
    kZVStackFileTagField = 10,
    kZVStackFileTagImage = 14,
    kZVStackFileTagScrollbar = 15,
    kZVStackFileTagMagnifier = 16,
    kZVStackFileTagColorPalette = 17,
    kZVStackFileTagGraphic = 18,
    kZVStackFileTagEPS = 19,
    kZVStackFileTagAudioClip = 20,
    kZVStackFileTagVideoClip = 21,
    kZVStackFileTagPasswordStack = 22,
    kZVStackFileTagPlayer = 23,
    kZVStackFileTagStyledText = 25,
    kZVStackFileTagWidget = 28,
};

// The newest version this reader knows.
constexpr uint32_t kZVStackFileNewestVersion = 8100;
constexpr uint32_t kZVStackFileLegacyHeaderSize = 255;

// The messages of the format.
extern const char kZVStackFileErrorCorrupted[];    // "stack is corrupted, check for ~ backup file"
extern const char kZVStackFileErrorNewer[];        // "stack was produced by a newer version"
extern const char kZVStackFileErrorTransfer[];     // "stack was corrupted by a non-binary file transfer"
extern const char kZVStackFileErrorCreate[];       // "couldn't create stack"
extern const char kZVStackFileErrorWrite[];        // "Error writing stack (disk full?)"
// A stack that keeps records as read is written at another version or under another stack key.
extern const char kZVStackFileErrorKeptRecords[];

// The lowest file format that can hold the object and everything in it (its paragraphs and style runs
// included): the highest minimum met, from 2400, stopping as soon as 8100 is reached.
uint32_t ZVObjectGetTreeMinimumFileVersion(ZVObject *p_object);

// Whether the tag starts a record of the stack's child list (cards, controls, clips) or of a stack.
bool ZVStackFileIsChildTag(uint8_t p_tag);
bool ZVStackFileIsStackTag(uint8_t p_tag);
// The tags that start a control record (groups included; cards and clips are no controls).
bool ZVStackFileIsControlTag(uint8_t p_tag);

// ---- Headers.

// "SOVR" and four characters: digits 0-9, A-Z 10-35, a-z 36-61, folded as v * 10 + value.
bool ZVStackFileParseVersion(const char p_header[8], uint32_t &r_version);
// Status 0 with the version; 2 when the first bytes are no stack header (the read failed, or neither form
// matched, or the legacy header shows text-transfer damage: then the script result says so).
ZVIOStatus ZVStackFileReadHeader(ZVStreamRef p_stream, uint32_t &r_version);
// The header written for a version: 8 bytes, or the 255-byte legacy header below 2700. The bytes are static.
void ZVStackFileHeaderForVersion(uint32_t p_version, const char *&r_bytes, uint32_t &r_count);

// ---- Whole files.

// The binary reader (the body of the dispatcher's LoadBinaryStack). Status 0 without a stack: not a binary
// stack file (the caller tries the other formats). Status 0 with a stack: the new stack, owned by the
// caller and not yet in the dispatcher's list; its owner is p_parent, else the home stack, else none. Status
// 2: r_message is set (a new string) and nothing is left behind.
ZVIOStatus ZVStackFileLoadBinaryStack(ZVStringRef p_path, ZVStringRef p_name, ZVStreamRef p_stream,
                                      ZVObject *p_parent, ZVStack *&r_stack, ZVStringRef &r_message);
// The handle forms read the rest of the file through a buffer and write the body through one; a load
// leaves the handle just past the bytes the reader took.
ZVIOStatus ZVStackFileLoadBinaryStackFromHandle(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                                ZVObject *p_parent, ZVStack *&r_stack, ZVStringRef &r_message);
// The same through a buffer of the size given (tests make records cross its end everywhere).
ZVIOStatus ZVStackFileLoadBinaryStackFromHandleBuffered(ZVStringRef p_path, ZVStringRef p_name,
                                                        ZVSystemFileHandle *p_handle, ZVObject *p_parent,
                                                        uint32_t p_buffer_bytes, ZVStack *&r_stack,
                                                        ZVStringRef &r_message);
// The file body at a version (the step of the dispatcher's SaveBinaryStack after the file was opened).
// Status 2 sets r_message: the writer's own message, else "Error writing stack (disk full?)".
ZVIOStatus ZVStackFileWriteBinaryStack(ZVStreamRef p_stream, ZVStack *p_stack, uint32_t p_version,
                                       ZVStringRef &r_message);
ZVIOStatus ZVStackFileWriteBinaryStackToHandle(ZVSystemFileHandle *p_handle, ZVStack *p_stack, uint32_t p_version,
                                               ZVStringRef &r_message);

// The lowest version from p_version on that holds every paragraph of the object as its record is written
// there (a long text or a long style run does not fit the older records).
uint32_t ZVObjectGetTreeFileVersionHolding(ZVObject *p_object, uint32_t p_version);

// The version a save writes: -1 (as uint32_t, UINT32_MAX) asks for 8100; a version above 7000 comes down to
// 7000 when the stack's content needs no more; a version whose records cannot hold the stack's text goes up
// to one that can.
uint32_t ZVStackFileSelectSaveVersion(ZVStack *p_stack, uint32_t p_requested);
// A record writer's own message for a failed write: the file writer reports it in place of its own.
void ZVStackFileSetWriterMessage(const char *p_message);
// A foundation stream over a system file handle (reads, writes, tell, seek, available bytes); the handle
// stays the caller's and must outlive the stream.
bool ZVStackFileCreateStreamForHandle(ZVSystemFileHandle *p_handle, ZVStreamRef &r_stream);

// A child record of a kind this build cannot make is kept as bytes (ZVStack::AddKeptRecord): alone when its
// end can be found, else with every byte after it up to and including the file's end byte, as the stack's
// opaque tail. While one file is read or written these say that a tail was taken or written, so that the
// substack readers and writers and the end byte step after it stand aside. Reset by each file or pickle
// read and write.
extern bool ZVStackFileOpaqueTailTaken;
extern bool ZVStackFileOpaqueTailWritten;
