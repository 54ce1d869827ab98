// file-holder.exe for the Wine tests: holds a file open the way a virus
// scanner does while it scans a fresh file, until the test lets go.
//
// "file-holder.exe PATH" opens PATH for reading, sharing reading and writing
// but not deletion, so Windows refuses to move the file or to move another
// over it. It then writes "held" and a line feed to standard output, waits
// until its standard input ends (the test closes its end of the pipe), closes
// the file and exits 0. When the file cannot be opened it writes nothing and
// exits 1.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD count = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
    char byte = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count > 0) {
    }
    CloseHandle(file);
    return 0;
}
