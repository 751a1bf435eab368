// A file written beside its target and renamed over it only once complete, so that a failed write leaves
// the target as it was and no partial file behind.
#pragma once

#include "foundation/value.h"

class ZVSystemFileHandle;

class ZVReplacingFile
{
  public:
    ZVReplacingFile() = default;
    // Abandons the temporary file when Commit was not reached.
    ~ZVReplacingFile();
    ZVReplacingFile(const ZVReplacingFile &) = delete;
    ZVReplacingFile &operator=(const ZVReplacingFile &) = delete;

    // Creates a new, empty temporary file in the target's folder (a script path, resolved against the
    // current folder). False when the folder cannot take a file.
    bool Open(ZVStringRef p_target);
    ZVSystemFileHandle *GetHandle() const { return m_handle; }
    // Closes the temporary file and renames it over the target; false (the temporary file removed) when
    // the close or the rename fails.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();

  private:
    ZVSystemFileHandle *m_handle = nullptr;
    int m_fd = -1;
    char *m_temporary = nullptr; // native paths
    char *m_target = nullptr;
};
