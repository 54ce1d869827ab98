// java.exe for the launch tests under Wine: a stand-in for the Java runtime.
//
// "java.exe -version" prints a Java 25 banner on standard error and exits 0,
// as a real runtime does. Any other call stands in for the game: it writes
// java-stand-in-report.txt beside itself (below), then writes
// KORVANE_STAND_IN_LINES numbered lines (default 3) to standard output, one
// line to standard error and one more line to standard output, waits
// KORVANE_STAND_IN_DELAY_MS milliseconds (default 0) and exits with
// KORVANE_STAND_IN_EXIT_CODE (default 0).
//
// The report, in UTF-8, one item per line:
//   program=<argv[0]>
//   cwd=<working folder>
//   pid=<process id>
//   parsers_agree=yes|no   whether CommandLineToArgvW splits the command line
//                          into the same arguments as the C runtime
//   foreign_handles=<...>  open files, pipes and devices other than the three
//                          standard handles and the working folder, "; "-joined
//   arg:<argument>         one line per argument after the program, as the
//                          C runtime parsed them
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

// Unbuffered, so the order of the two streams in a shared file is the order
// of these calls.
void write_all(HANDLE handle, std::string_view text) {
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

unsigned long environment_number(const wchar_t* name, unsigned long fallback) {
    wchar_t value[32];
    const DWORD length = GetEnvironmentVariableW(name, value, 32);
    if (length == 0 || length >= 32) return fallback;
    return std::wcstoul(value, nullptr, 10);
}

std::wstring current_folder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

std::wstring final_path(HANDLE handle) {
    std::wstring path(32768, L'\0');
    path.resize(GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0));
    return path;
}

bool parsers_agree(int argc, wchar_t** argv) {
    int count = 0;
    LPWSTR* shell = CommandLineToArgvW(GetCommandLineW(), &count);
    bool agree = shell != nullptr && count == argc;
    for (int i = 1; agree && i < argc; ++i) agree = std::wcscmp(shell[i], argv[i]) == 0;
    LocalFree(shell);
    return agree;
}

// Handles that lead to a file, pipe or device, other than the standard handles
// and the working folder. A fresh process under Wine holds no others of its
// own (its own objects are events, keys and sections), so these came from the
// parent. Handle values are multiples of four; the scan covers far more than a
// fresh process uses.
std::vector<std::string> foreign_handles() {
    const HANDLE standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                               GetStdHandle(STD_ERROR_HANDLE)};
    const HANDLE folder = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::wstring cwd = final_path(folder);
    CloseHandle(folder);
    std::vector<std::string> found;
    for (ULONG_PTR value = 4; value < 0x4000; value += 4) {
        const HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) continue;
        bool is_standard = false;
        for (HANDLE own : standard) is_standard = is_standard || own == handle;
        if (is_standard) continue;
        const DWORD type = GetFileType(handle);
        if (type == FILE_TYPE_UNKNOWN) continue;
        const std::wstring path = type == FILE_TYPE_DISK ? final_path(handle) : std::wstring();
        if (type == FILE_TYPE_DISK && path == cwd) continue;
        const char* kind = type == FILE_TYPE_DISK ? "file " : type == FILE_TYPE_PIPE ? "pipe " : "device ";
        found.push_back(kind + std::to_string(value) + (path.empty() ? "" : " " + utf8(path)));
    }
    return found;
}

void write_report(int argc, wchar_t** argv) {
    std::string report = "program=" + utf8(argv[0]) + "\n";
    report += "cwd=" + utf8(current_folder()) + "\n";
    report += "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    report += std::string("parsers_agree=") + (parsers_agree(argc, argv) ? "yes" : "no") + "\n";
    report += "foreign_handles=";
    const std::vector<std::string> handles = foreign_handles();
    for (std::size_t i = 0; i < handles.size(); ++i) report += (i > 0 ? "; " : "") + handles[i];
    report += "\n";
    for (int i = 1; i < argc; ++i) report += "arg:" + utf8(argv[i]) + "\n";

    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"java-stand-in-report.txt";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    write_all(file, report);
    CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (argc == 2 && std::wcscmp(argv[1], L"-version") == 0) {
        write_all(err,
                  "openjdk version \"25.0.1\" 2025-10-21 LTS\n"
                  "OpenJDK Runtime Environment Temurin-25.0.1+8 (build 25.0.1+8-LTS)\n"
                  "OpenJDK 64-Bit Server VM Temurin-25.0.1+8 (build 25.0.1+8-LTS, mixed mode, sharing)\n");
        return 0;
    }

    write_report(argc, argv);
    const unsigned long lines = environment_number(L"KORVANE_STAND_IN_LINES", 3);
    for (unsigned long i = 1; i <= lines; ++i) write_all(out, "stand-in line " + std::to_string(i) + "\n");
    write_all(err, "stand-in stderr: Grüße\n");
    write_all(out, "stand-in last line\n");
    Sleep(environment_number(L"KORVANE_STAND_IN_DELAY_MS", 0));
    return static_cast<int>(environment_number(L"KORVANE_STAND_IN_EXIT_CODE", 0));
}
