// The stream commands: open, close, read, write and seek on files, drivers, processes and the standard
// streams, and the file-system and process commands beside them (rename, kill, launch). The stack forms of
// open and close ("open stack", "close card") stay with the stack commands: the stream nodes hand any
// target that is not a stream word to them.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;
class ZVOpen;
class ZVClose;

// The stream kinds of the open, close, read and write commands (the ids of their words).
enum ZVStreamKind : uint32_t
{
    kZVStreamKindNone = 0,
    kZVStreamKindFolder = 1,
    kZVStreamKindDriver = 2,
    kZVStreamKindFile = 3,
    kZVStreamKindStack = 4,
    kZVStreamKindPrinting = 5,
    kZVStreamKindProcess = 6,
    kZVStreamKindSocket = 7,
    kZVStreamKindStderr = 8,
    kZVStreamKindStdin = 9,
    kZVStreamKindStdout = 10,
};

// open [secure | datagram | elevated] kind [to] name [for [text | binary | encoding] mode] [with ...].
class ZVOpenStream : public ZVStatement
{
  public:
    ZVOpenStream() = default;
    ~ZVOpenStream() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVOpen *m_stack = nullptr;
    uint32_t m_kind = kZVStreamKindNone;
    uint32_t m_mode = 5;
    bool m_text = true;
    bool m_verify = true;
    bool m_datagram = false;
    bool m_secure = false;
    bool m_elevated = false;
    bool m_with_dialog = false;
    bool m_as_sheet = false;
    ZVExpression *m_name = nullptr;
    ZVExpression *m_message = nullptr;
    ZVExpression *m_encoding = nullptr;
    ZVExpression *m_from_address = nullptr;
    ZVExpression *m_host = nullptr;
    ZVExpression *m_printing_file = nullptr;
    ZVExpression *m_printing_options = nullptr;
    ZVStringRef m_printing_format = nullptr;
};

// close kind name | close [stack chunk | card | window].
class ZVCloseStream : public ZVStatement
{
  public:
    ZVCloseStream() = default;
    ~ZVCloseStream() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVClose *m_stack = nullptr;
    uint32_t m_kind = kZVStreamKindNone;
    ZVExpression *m_name = nullptr;
};

// read from kind [name] [at position] (for count [unit] | until terminator) [in time [unit]].
class ZVRead : public ZVStatement
{
  public:
    ZVRead() = default;
    ~ZVRead() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    void ReadFromSocket(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, ZVStringRef p_terminator);
    enum Form : uint32_t
    {
        kFormFor = 2,
        kFormUntil = 5,
        kFormWithMessage = 7,
    };
    uint32_t m_kind = kZVStreamKindNone;
    ZVExpression *m_name = nullptr;
    ZVExpression *m_at = nullptr;
    uint32_t m_form = kFormFor;
    ZVExpression *m_count = nullptr;
    uint32_t m_unit = 2;
    ZVExpression *m_timeout = nullptr;
    uint32_t m_timeout_unit = 0;
    ZVExpression *m_message = nullptr;
};

// write data to kind [name] [at position | with message m] [unit].
class ZVWrite : public ZVStatement
{
  public:
    ZVWrite() = default;
    ~ZVWrite() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_data = nullptr;
    uint32_t m_kind = kZVStreamKindNone;
    ZVExpression *m_name = nullptr;
    ZVExpression *m_at = nullptr;
    bool m_with_message = false;
    uint32_t m_unit = 2;
};

// seek (to | rel | relative | from) position in file name.
class ZVSeek : public ZVStatement
{
  public:
    ZVSeek() = default;
    ~ZVSeek() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_relative = false;
    ZVExpression *m_position = nullptr;
    ZVExpression *m_name = nullptr;
};

// rename [file | folder] old to new.
class ZVRename : public ZVStatement
{
  public:
    ZVRename() = default;
    ~ZVRename() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_from = nullptr;
    ZVExpression *m_to = nullptr;
};

// kill [signal] process name-or-id.
class ZVKill : public ZVStatement
{
  public:
    ZVKill() = default;
    ~ZVKill() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_signal = nullptr;
    ZVExpression *m_process = nullptr;
};

// launch document d | launch url u | launch [document with] application.
class ZVLaunch : public ZVStatement
{
  public:
    ZVLaunch() = default;
    ~ZVLaunch() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_document = nullptr;
    ZVExpression *m_application = nullptr;
    bool m_url = false;
    bool m_document_only = false;
};
