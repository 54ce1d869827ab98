/*
 * Checks the German hints that explain why Windows refused to create files in the game folder or
 * to start Java. The error, the paths and the system's name all come in as arguments, so a test
 * picks a refusal freely and none has to happen. Some tests compare the whole text, others only
 * whether there is a hint at all, which depends on the error's category as well as its number.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "game/refusal_hints.h"

namespace {

namespace fs = std::filesystem;

// A u8 literal is read as UTF-8 whatever the system's narrow encoding is, so the ë of the user
// name must come out unharmed in the hint texts compared below.
const fs::path GAME_DIR = u8"C:\\Users\\Zoë\\AppData\\Roaming\\.minecraft";
const fs::path LAUNCHER = u8"C:\\Users\\Zoë\\AppData\\Local\\Programs\\KorvaneClient\\korvaneclient.exe";
const std::string JAVA = "C:\\Program Files\\Java\\jdk-25\\bin\\java.exe";

// The category travels with the number: 13 made here and 13 made by errno_error are different
// errors.
std::error_code windows_error(int number) { return {number, std::system_category()}; }
std::error_code errno_error(int number) { return {number, std::generic_category()}; }

TEST(FolderRefusalHint, NamesTheGameFolderAndTheProgramsToAllowThere) {
    EXPECT_EQ(folder_refusal_hint(windows_error(5), GAME_DIR, LAUNCHER, JAVA, "windows"),
              "Hinweis: Windows hat das Anlegen von Dateien im Spielordner "
              "C:\\Users\\Zoë\\AppData\\Roaming\\.minecraft verweigert — meist der überwachte Ordnerzugriff von "
              "Windows-Sicherheit oder der Ordnerschutz eines Virenscanners. Erlaube dort den Launcher "
              "(C:\\Users\\Zoë\\AppData\\Local\\Programs\\KorvaneClient\\korvaneclient.exe) und Java "
              "(C:\\Program Files\\Java\\jdk-25\\bin\\java.exe), in Windows-Sicherheit unter „Ransomware-Schutz“ → "
              "„App durch überwachten Ordnerzugriff zulassen“, und starte erneut.");
    // Without a launcher path the brackets after "Launcher" are left out instead of standing
    // empty, while Java keeps its own, even for a bare "java".
    const auto unnamed_launcher = folder_refusal_hint(windows_error(5), GAME_DIR, std::nullopt, "java", "windows");
    ASSERT_TRUE(unnamed_launcher);
    EXPECT_NE(unnamed_launcher->find("Erlaube dort den Launcher und Java (java), "), std::string::npos)
        << *unnamed_launcher;
}

TEST(FolderRefusalHint, OnlyForAccessDeniedOnWindows) {
    struct Case {
        std::error_code error;
        std::string_view os_name;
        bool hint;
    };
    // On POSIX, std::system_category maps 13 to permission_denied, so a check against std::errc
    // would accept the row with Windows' 13 there. Number and category have to be compared
    // themselves.
    const Case cases[] = {
        {windows_error(5), "windows", true},        // CreateFileW, CreateDirectoryW
        {errno_error(EACCES), "windows", true},     // the C runtime's open, the file system library
        {windows_error(32), "windows", false},      // a sharing violation is no folder guard
        {windows_error(13), "windows", false},      // Windows' 13 is invalid data, not EACCES
        {errno_error(ENOENT), "windows", false},
        {errno_error(EACCES), "linux", false},
        {windows_error(5), "linux", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folder_refusal_hint(c.error, GAME_DIR, LAUNCHER, JAVA, c.os_name).has_value(), c.hint)
            << c.error.category().name() << " " << c.error.value() << " on " << c.os_name;
    }
}

TEST(JavaRefusalHint, PolicyBlockAndAccessDeniedNameJavaAndWhatToAllow) {
    // The two codes lead to different advice: 4551 to the policy text, which also offers another
    // JDK, and 5 to the virus scanner text. Both are compared word for word, so a change of
    // wording has to be made here too.
    EXPECT_EQ(java_refusal_hint(windows_error(4551), JAVA, "windows"),
              "Hinweis: Windows hat den Start von Java (C:\\Program Files\\Java\\jdk-25\\bin\\java.exe) blockiert: "
              "Die intelligente App-Steuerung oder eine Richtlinie zur Anwendungssteuerung lässt dieses Programm "
              "nicht zu. Erlaube es in Windows-Sicherheit unter „App- & Browsersteuerung“ (oder lass es von deinem "
              "Administrator freigeben), oder nimm ein signiertes JDK 25, z. B. von https://adoptium.net, und trage "
              "dessen java.exe in den Einstellungen ein.");
    EXPECT_EQ(java_refusal_hint(windows_error(5), JAVA, "windows"),
              "Hinweis: Windows hat den Start von Java (C:\\Program Files\\Java\\jdk-25\\bin\\java.exe) verweigert "
              "(Zugriff verweigert), meist wegen eines Virenscanners. Erlaube dieses Programm in deinem Virenscanner "
              "bzw. in Windows-Sicherheit und starte erneut.");
    // Not found, not a program, an errno (never what a start gives on Windows), another system.
    const std::pair<std::error_code, std::string_view> no_hint[] = {
        {windows_error(2), "windows"}, {windows_error(193), "windows"}, {errno_error(EACCES), "windows"},
        {windows_error(4551), "linux"}};
    // The last pair takes the 4551 that gave a hint above and changes only the system, so the name
    // alone must suppress it.
    for (const auto& [error, os_name] : no_hint) {
        EXPECT_FALSE(java_refusal_hint(error, JAVA, os_name)) << error.value() << " on " << os_name;
    }
}

}  // namespace
