#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Every path the game builds goes through here. Game paths are Windows-1252 text
// with either separator; on disk each component is matched exactly first and then
// ignoring case, so "Data\\material.dat" finds "data/Material.DAT". Relative paths
// start at the current directory, which the console can change without chdir().

// The native (UTF-8) path of an existing file or directory, or "" when none matches.
std::string ResolvePath(std::string_view gamePath);
// The native path to create or replace: existing folders and an existing file are
// matched ignoring case, missing components are taken as spelled.
std::string ResolvePathForWrite(std::string_view gamePath);

// The current directory as a native absolute path.
const std::string& GetCurrentDir();
// The game path of the current directory (Windows-1252).
std::string GetCurrentDirGame();
// False when the directory does not exist.
bool SetCurrentDir(std::string_view gamePath);

bool FileExists(std::string_view gamePath);
bool DirectoryExists(std::string_view gamePath);
// Size in bytes of a file on disk, -1 when missing.
int64_t GetFileSize(std::string_view gamePath);
// Creates the folder and its parents (matching existing ones ignoring case).
bool MakeDirectories(std::string_view gamePath);
bool RemoveFile(std::string_view gamePath);
// Renames a file over another one (both game paths).
bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath);

struct FoundFile {
    std::string name; // Windows-1252
    bool isDirectory = false;
    int64_t size = 0;
};
// Entries of a folder whose names match the wildcard part of "dir/pattern"
// ('*' and '?', ignoring case), sorted by name. "." and ".." are left out.
std::vector<FoundFile> FindFiles(std::string_view gamePattern);

// Forgets cached directory listings (after writes that bypass this layer).
void InvalidateDirectoryCache();

// Splits a game path into components, with both separators.
std::vector<std::string> SplitGamePath(std::string_view gamePath);

} // namespace Platform
