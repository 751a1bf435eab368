// The paragraph records of a save's field texts (each paragraph's head and text, then its runs' records),
// written ahead ring by ring on the host's helper threads once the font table is built, so that the save
// copies each paragraph's record in place of walking its runs. Only a ring the writer can take whole is
// written ahead (paragraphs without attributes and with ASCII texts, no run to merge, none with metadata or
// a text the record's short form does not hold); a paragraph without a record here is written as it always
// is.
//
// One set at a time, for the stack being saved (main thread only): made with the font table, taken by the
// paragraphs' saves in the order they are written, cleared when the stack's save ends. The helpers write
// the rings while the save goes on, in their order: a ring is read only once its writing has returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZVBlock;
class ZVField;
class ZVParagraph;

struct ZVPreparedParagraph
{
    const ZVParagraph *paragraph;
    // Its ring of runs as the records were written: a save that finds another does not take them.
    const ZVBlock *runs;
    // Where its record ends in the ring's bytes; it starts where the paragraph before's ends.
    uint32_t end;
};

struct ZVPreparedRing
{
    const ZVField *field = nullptr;
    bool written = false;
    // The bytes written, the first `length` of `bytes`: a ring's storage is kept from one save to the next.
    size_t length = 0;
    std::vector<uint8_t> bytes;
    std::vector<ZVPreparedParagraph> paragraphs;
};

// The set's rings, to be filled (cleared first by the caller).
std::vector<ZVPreparedRing> &ZVPreparedParagraphRecordsRings();
// Says how the rings are being filled: true when by a run of the host's helpers begun and not ended (ring i
// by its call i), which a take waits on for its ring and the set's clear ends; false when they are whole.
void ZVPreparedParagraphRecordsWriting(bool p_begun);
// Called by the save before it touches a paragraph or its runs (it may set their owner, give them runs, or
// merge them): returns once the paragraph's ring is written, where it is the paragraph in turn, or else
// once every ring is. A save never meets a ring that the helpers are still writing.
void ZVPreparedParagraphRecordsSettle(const ZVParagraph *p_paragraph);
// The record written ahead for the paragraph, about to be saved by its field: false when there is none (or
// its runs or field are not those it was written for).
bool ZVPreparedParagraphRecordsTake(const ZVParagraph *p_paragraph, const uint8_t *&r_bytes, uint32_t &r_length);
// The records written ahead for a whole ring, about to be saved by p_owner from its first paragraph: the
// bytes its paragraphs' takes would give one after another. False when the ring in turn does not start
// with that paragraph, was not written whole, or was written for another field; the paragraphs are then
// saved one by one.
bool ZVPreparedParagraphRecordsTakeRing(const ZVParagraph *p_first, const ZVField *p_owner, const uint8_t *&r_bytes,
                                        size_t &r_length);
void ZVPreparedParagraphRecordsClear();
// Clears the set when the save that made it ends, however it ends: records left over could be taken by a
// later save of a paragraph whose runs changed in place.
struct ZVPreparedParagraphRecordsScope
{
    ZVPreparedParagraphRecordsScope() = default;
    ZVPreparedParagraphRecordsScope(const ZVPreparedParagraphRecordsScope &) = delete;
    ZVPreparedParagraphRecordsScope &operator=(const ZVPreparedParagraphRecordsScope &) = delete;
    ~ZVPreparedParagraphRecordsScope() { ZVPreparedParagraphRecordsClear(); }
};
