// A file written beside its target and renamed over it only once complete, so that a failed write leaves
// the target as it was and no partial file behind.
#pragma once

#include <cstdint>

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
    // current folder). The last p_guarded_folders folders of the path (those an archive's entry name gave)
    // must be real folders: each is opened without following a symbolic link, and the file is made and
    // renamed inside the last one, so that a link planted among them cannot lead the write elsewhere.
    // False when the folder cannot take a file or a guarded folder is a link.
    bool Open(ZVStringRef p_target, uint32_t p_guarded_folders = 0);
    ZVSystemFileHandle *GetHandle() const { return m_handle; }
    // Closes the temporary file and renames it over the target; false (the temporary file removed) when
    // the close or the rename fails.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();

  private:
    ZVSystemFileHandle *m_handle = nullptr;
    int m_fd = -1;
    int m_folder = -1;            // the target's folder, which the names below are relative to
    char *m_temporary = nullptr;  // native names
    char *m_target = nullptr;
};
