// First: the fake server needs winsock2.h before windows.h.
#include "stand_in_run.h"

#include <windows.h>

#include "app/paths.h"
#include "app/settings_store.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Points the current user's roaming application-data folder elsewhere for the
// life of the object, as folder redirection does: through the "User Shell
// Folders" value that the known-folder service reads. The value is shared by
// every process of the Wine prefix, hence these tests run alone.
class RoamingRedirect {
public:
    explicit RoamingRedirect(const fs::path& folder) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            DWORD size = 0;
            if (RegQueryValueExW(key, VALUE, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
                old_.resize(size);
                had_value_ = RegQueryValueExW(key, VALUE, nullptr, &type_, old_.data(), &size) == ERROR_SUCCESS;
            }
            RegCloseKey(key);
        }
        const std::wstring path = folder.wstring();
        set(REG_SZ, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    }
    ~RoamingRedirect() {
        if (had_value_) set(type_, old_.data(), old_.size());
        else RegDeleteKeyValueW(HKEY_CURRENT_USER, KEY, VALUE);
    }
    RoamingRedirect(const RoamingRedirect&) = delete;
    RoamingRedirect& operator=(const RoamingRedirect&) = delete;

private:
    static constexpr const wchar_t* KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* VALUE = L"AppData";

    static void set(DWORD type, const void* data, std::size_t size) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, KEY, VALUE, type, data, static_cast<DWORD>(size)), ERROR_SUCCESS);
    }

    bool had_value_ = false;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> old_;
};

// settings.json text for a java_path: each backslash doubled.
std::string settings_file_text(const Settings& settings) {
    std::string java;
    for (char c : settings.java_path) java += c == '\\' ? "\\\\" : std::string(1, c);
    return "{\n  \"ram_gb\": " + std::to_string(settings.ram_gb) + ",\n  \"java_path\": \"" + java +
           "\",\n  \"auto_update\": " + (settings.auto_update ? "true" : "false") +
           ",\n  \"fullscreen\": " + (settings.fullscreen ? "true" : "false") + "\n}";
}

class SettingsFolderRun : public StandInRun {
protected:
    explicit SettingsFolderRun(const fs::path& user_folder = LATIN_USER) : StandInRun(user_folder) {}

    // Settings saved into the user's roaming folder and loaded again start a
    // run in the game folder there, by the Java program and with the paths given.
    void run_from_the_roaming_folder(const std::string& program, Paths paths) {
        fs::create_directories(roaming);
        RoamingRedirect redirect(roaming);
        const fs::path config = roaming / "KorvaneClient" / "KorvaneClient" / "config";
        ASSERT_EQ(settings_dir(), config);
        ASSERT_EQ(::game_dir(), game_dir);

        EXPECT_EQ(load_settings(), Settings{});
        EXPECT_FALSE(fs::exists(config)) << "reading created the settings folder";
        save_settings(Settings{.ram_gb = 9, .java_path = "C:\\Java\\old\\java.exe"});
        const Settings chosen = stand_in_settings();
        save_settings(chosen);
        EXPECT_EQ(read_whole_file(config / "settings.json").value_or(""), settings_file_text(chosen));
        const Settings loaded = load_settings();
        EXPECT_EQ(loaded, chosen);

        const Lines events = run(loaded, ::game_dir());
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front(), "Log: Java erkannt: Version 25");
        EXPECT_EQ(Lines(events.end() - 2, events.end()), (Lines{"GameStarted", "Finished"}));
        const auto report = this->report();
        ASSERT_TRUE(report) << "the stand-in was not started as the game";
        EXPECT_EQ(report->program, program);
        EXPECT_EQ(report->cwd, utf8(game_dir));
        EXPECT_EQ(report->unopened, "");
        EXPECT_EQ(report->arguments, expected_arguments(game_dir, false, paths));
    }
};

TEST_F(SettingsFolderRun, SettingsInTheUsersRoamingFolderNameTheJavaThatStartsTheGame) {
    run_from_the_roaming_folder(utf8(java), Paths::Absolute);
}

// A user folder with letters that code page 1252 lacks.
class ForeignSettingsFolderRun : public SettingsFolderRun {
protected:
    ForeignSettingsFolderRun() : SettingsFolderRun(FOREIGN_USER) {}
};

TEST_F(ForeignSettingsFolderRun, UserFolderOutsideTheCodePageStartsTheGameAsWell) {
    ASSERT_EQ(GetACP(), 1252u) << "this case needs the code page of a German Windows";
    run_from_the_roaming_folder(short_form(java), Paths::RelativeToGameFolder);
}

}  // namespace
