// tree-stand-in.exe for the Wine tests: a program that starts a helper of its
// own and hangs, as a java.exe that starts helpers may.
//
// "tree-stand-in.exe FILE" starts itself as "tree-stand-in.exe --helper",
// which sleeps for ever, writes the helper's process id into FILE and then
// sleeps for ever itself. It exits 1 when the helper cannot be started.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"--helper") {
        Sleep(INFINITE);
        return 0;
    }
    if (argc != 2) return 2;
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return 1;
    std::wstring line = L"\"" + std::wstring(self) + L"\" --helper";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION helper{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &helper)) return 1;
    const std::string pid = std::to_string(helper.dwProcessId);
    const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    CloseHandle(file);
    Sleep(INFINITE);
    return 0;
}
