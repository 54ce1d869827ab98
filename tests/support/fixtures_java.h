#pragma once
#include <filesystem>
#include <string>

// A real JVM as the game. Built once per test process in a temporary folder
// that is removed at exit; both need javac and java on PATH (OpenJDK 17).

// The installed JVM (java on PATH, links resolved).
std::filesystem::path real_java();

// A script that answers "-version" like a Java 25 runtime (banner on standard
// error) and hands every other call to the installed JVM.
std::filesystem::path java25_wrapper();

// The folder (a classpath entry) holding class_name compiled with javac from
// `source`; once per class and test process.
std::filesystem::path compiled_java_class(const std::string& class_name, const std::string& source);

// A JAR holding KorvaneFakeGame, compiled with javac. The class checks what a
// launched game relies on (natives folder with liblwjgl.so, working folder equal
// to --gameDir, the Fabric JVM property as one argument), writes
// "fake-game-report.txt" into its working folder (classpath, library path and
// one "arg:" line per argument, then a "property:NAME=VALUE" line for each
// proxy property of Java's that is set), prints --lines numbered lines to standard
// output and one line to standard error, sleeps --sleepMs and exits with
// --exitCode (97 when a check failed). With --exhaustHeap (and any value) it
// instead asks for an array larger than any heap, and the JVM ends it at once
// with a real OutOfMemoryError.
std::string fake_game_jar();

inline constexpr const char* FAKE_GAME_REPORT = "fake-game-report.txt";
