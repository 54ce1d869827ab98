// java.exe for the launch tests under Wine: a stand-in for the Java runtime.
// Like the real launcher it has an ANSI main(): its arguments reach it through
// the system's ANSI code page, where a letter the code page lacks becomes "?"
// or a look-alike ("ş" becomes "s").
//
// "java.exe -version" prints a Java 25 banner on standard error and exits 0,
// as a real runtime does. Any other call stands in for the game: it writes
// java-stand-in-report.txt beside itself (below), then writes
// KORVANE_STAND_IN_LINES numbered lines (default 3) to standard output, one
// line to standard error and one more line to standard output, waits
// KORVANE_STAND_IN_DELAY_MS milliseconds (default 0) and exits with
// KORVANE_STAND_IN_EXIT_CODE (default 0). The real launcher finds its runtime
// by its own path in the ANSI code page (GetModuleFileNameA), which Windows
// gives as the process was started, short form included; Wine lengthens it.
// So the stand-in takes the path it was started by, argv[0]: where that
// cannot be opened, it has no runtime to load, says so on standard error and
// exits with 2, in either role (as the game after writing its report).
//
// The report, in UTF-8, one item per line:
//   program=<argv[0]>
//   cwd=<working folder>
//   pid=<process id>
//   parsers_agree=yes|no   whether CommandLineToArgvW splits the command line
//                          into the same arguments as the C runtime
//   foreign_handles=<...>  open files, pipes and devices other than the three
//                          standard handles and the working folder, "; "-joined
//   unopened=<...>         the paths it was given that it cannot open as it
//                          received them, "; "-joined: each classpath entry,
//                          the library path, the game and assets folders, and
//                          argv[0]
//   arg:<argument>         one line per argument after the program, as the
//                          C runtime parsed them
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

// UTF-16 in a code page: UTF-8, or the ANSI one the C runtime hands text over in.
std::string narrowed(std::wstring_view wide, UINT code_page) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string utf8(std::wstring_view wide) { return narrowed(wide, CP_UTF8); }

std::string ansi(std::wstring_view wide) { return narrowed(wide, CP_ACP); }

// Text in the ANSI code page, as the C runtime hands it over.
std::string utf8_from_ansi(std::string_view ansi) {
    if (ansi.empty()) return {};
    std::wstring wide(static_cast<std::size_t>(
                          MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return utf8(wide);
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

// The shell's arguments are UTF-16; brought into the code page, they must
// equal the C runtime's.
bool parsers_agree(int argc, char** argv) {
    int count = 0;
    LPWSTR* shell = CommandLineToArgvW(GetCommandLineW(), &count);
    bool agree = shell != nullptr && count == argc;
    for (int i = 1; agree && i < argc; ++i) agree = ansi(shell[i]) == argv[i];
    LocalFree(shell);
    return agree;
}

// Opens a file or folder by its ANSI name, as the Java runtime opens what it
// was given; a relative name counts from the working folder.
bool opens(const std::string& path) {
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The paths the game would open, read from the arguments it uses them in.
std::vector<std::string> named_paths(int argc, char** argv) {
    constexpr std::string_view library_path = "-Djava.library.path=";
    std::vector<std::string> paths{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "-cp" && has_value) {
            std::string_view entries = argv[++i];
            for (std::size_t end; (end = entries.find(';')) != std::string_view::npos; entries.remove_prefix(end + 1))
                paths.emplace_back(entries.substr(0, end));
            paths.emplace_back(entries);
        } else if (argument.starts_with(library_path)) {
            paths.emplace_back(argument.substr(library_path.size()));
        } else if ((argument == "--gameDir" || argument == "--assetsDir") && has_value) {
            paths.emplace_back(argv[++i]);
        }
    }
    return paths;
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

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "; " : "") + items[i];
    return text;
}

void write_report(int argc, char** argv) {
    std::string report = "program=" + utf8_from_ansi(argv[0]) + "\n";
    report += "cwd=" + utf8(current_folder()) + "\n";
    report += "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
    report += std::string("parsers_agree=") + (parsers_agree(argc, argv) ? "yes" : "no") + "\n";
    report += "foreign_handles=" + joined(foreign_handles()) + "\n";
    std::vector<std::string> unopened;
    for (const std::string& path : named_paths(argc, argv))
        if (!opens(path)) unopened.push_back(utf8_from_ansi(path));
    report += "unopened=" + joined(unopened) + "\n";
    for (int i = 1; i < argc; ++i) report += "arg:" + utf8_from_ansi(argv[i]) + "\n";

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

int main(int argc, char** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool runtime_found = opens(argv[0]);
    constexpr std::string_view no_runtime = "Error: could not find java.dll\n";
    if (argc == 2 && std::strcmp(argv[1], "-version") == 0) {
        if (!runtime_found) {
            write_all(err, no_runtime);
            return 2;
        }
        write_all(err,
                  "openjdk version \"25.0.1\" 2025-10-21 LTS\n"
                  "OpenJDK Runtime Environment Temurin-25.0.1+8 (build 25.0.1+8-LTS)\n"
                  "OpenJDK 64-Bit Server VM Temurin-25.0.1+8 (build 25.0.1+8-LTS, mixed mode, sharing)\n");
        return 0;
    }

    write_report(argc, argv);
    if (!runtime_found) {
        write_all(err, no_runtime);
        return 2;
    }
    const unsigned long lines = environment_number(L"KORVANE_STAND_IN_LINES", 3);
    for (unsigned long i = 1; i <= lines; ++i) write_all(out, "stand-in line " + std::to_string(i) + "\n");
    write_all(err, "stand-in stderr: Grüße\n");
    write_all(out, "stand-in last line\n");
    Sleep(environment_number(L"KORVANE_STAND_IN_DELAY_MS", 0));
    return static_cast<int>(environment_number(L"KORVANE_STAND_IN_EXIT_CODE", 0));
}
