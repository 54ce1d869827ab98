#pragma once
#include <windows.h>

#include <filesystem>

// A file held open by another process, as a virus scanner holds a file it
// scans: file-holder.exe (built beside the test executables) runs until
// release() or the end of this object. Moving the file, or another file over
// it, is refused meanwhile.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& file);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Whether the helper has the file open.
    bool held() const { return held_; }
    // Lets the file go and waits until the helper has ended; true when it
    // ended cleanly.
    bool release();

private:
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;  // our end of the helper's standard input
    bool held_ = false;
};
