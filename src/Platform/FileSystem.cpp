/*
 * Maps the game's Windows-1252, case-blind paths onto a case-sensitive UTF-8 file system. A path
 * is split into components, and each is matched against its directory, first as spelled and then
 * through a cached listing compared without case. Lookups backtrack through several matches, while
 * paths for writing take the first fit and keep unmatched parts as spelled. The listing cache is
 * shared by the lookups: it refreshes itself when a directory's modification time changes, and the
 * operations here that change a directory drop its entry themselves. The current directory is a
 * variable of this layer and does not move the process's own.
 */
#include "Platform/FileSystem.h"

#include "Platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// names and gameNames run in parallel: the same index means the same entry.
struct Listing {
    struct timespec mtime {};
    std::vector<std::string> names; // native UTF-8
    // The same names in the game's encoding, made once per listing: a lookup compares
    // a component with every name of its directory, and some hold hundreds.
    std::vector<std::string> gameNames;
};

std::map<std::string, Listing>& Cache() {
    static std::map<std::string, Listing> cache;
    return cache;
}

std::string& CurrentDir() {
    // Starts as the process's working directory at first use, or "/" when that cannot be read.
    static std::string dir = [] {
        char buf[4096];
        if (getcwd(buf, sizeof buf))
            return std::string(buf);
        return std::string("/");
    }();
    return dir;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "/" stays "/", so ".." cannot
// climb above the root.
std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool StatPath(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

// The result points into the cache and holds until that entry is erased or refreshed; adding other
// directories to a std::map does not move it. Null means dir is no directory, and a stale entry
// for it is dropped.
const Listing* ListDirectory(const std::string& dir) {
    struct stat st;
    if (!StatPath(dir, st) || !S_ISDIR(st.st_mode)) {
        Cache().erase(dir);
        return nullptr;
    }
    auto it = Cache().find(dir);
    if (it != Cache().end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;
    Listing listing;
    listing.mtime = st.st_mtim;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                listing.names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order. Sorting gives FindFiles its order and makes the choice between
    // names that differ only in case repeatable.
    std::sort(listing.names.begin(), listing.names.end());
    listing.gameNames.resize(listing.names.size());
    for (size_t i = 0; i < listing.names.size(); ++i)
        Utf8ToCp1252Exact(listing.names[i], listing.gameNames[i]);
    auto& slot = Cache()[dir];
    slot = std::move(listing);
    return &slot;
}

// Needed after a change made here, because two changes within one step of the file system's
// timestamp leave the modification time equal and the old listing would look current.
void Invalidate(const std::string& dir) { Cache().erase(dir); }

// The entries of dir that match the game-encoded component: the exact spelling first,
// then every other that matches ignoring case.
std::vector<std::string> Candidates(const std::string& dir, const std::string& component) {
    std::vector<std::string> out;
    std::string exact = Cp1252ToUtf8(component);
    struct stat st;
    // Asked of the file system directly, so an exact spelling is found without relying on the
    // listing.
    if (StatPath(Join(dir, exact), st))
        out.push_back(exact);
    if (const Listing* listing = ListDirectory(dir)) {
        for (size_t i = 0; i < listing->names.size(); ++i) {
            const std::string& n = listing->names[i];
            if (n == exact)
                continue;
            if (EqualsNoCase(listing->gameNames[i], component) || EqualsNoCase(n, component))
                out.push_back(n);
        }
    }
    return out;
}

struct Start {
    std::string base;
    std::vector<std::string> parts;
};

Start Prepare(std::string_view gamePath) {
    Start s;
    // Either separator at the front makes the path absolute; otherwise it starts at the current
    // directory. "." is dropped here, while ".." is kept for the resolvers.
    bool absolute = !gamePath.empty() && (gamePath[0] == '/' || gamePath[0] == '\\');
    s.base = absolute ? "/" : CurrentDir();
    for (auto& part : SplitGamePath(gamePath)) {
        if (part == ".")
            continue;
        s.parts.push_back(part);
    }
    return s;
}

// Depth-first match of the remaining components below dir.
bool ResolveFrom(const std::string& dir, const std::vector<std::string>& parts, size_t index, std::string& out) {
    if (index == parts.size()) {
        out = dir;
        return true;
    }
    const std::string& part = parts[index];
    if (part == "..")
        return ResolveFrom(Parent(dir), parts, index + 1, out);
    // Tries the matches in turn and backs out of dead ends: for "data/x.dat" with folders "data"
    // and "Data" on disk, a file found only in "Data" is still reached.
    for (const auto& name : Candidates(dir, part)) {
        std::string next = Join(dir, name);
        // A component with more to follow must be a directory; the last one may be anything.
        if (index + 1 < parts.size()) {
            struct stat st;
            if (!StatPath(next, st) || !S_ISDIR(st.st_mode))
                continue;
        }
        if (ResolveFrom(next, parts, index + 1, out))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> SplitGamePath(std::string_view gamePath) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : gamePath) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

std::string ResolvePath(std::string_view gamePath) {
    if (gamePath.empty())
        return {};
    Start s = Prepare(gamePath);
    std::string out;
    if (ResolveFrom(s.base, s.parts, 0, out))
        return out;
    return {};
}

std::string ResolvePathForWrite(std::string_view gamePath) {
    if (gamePath.empty())
        return {};
    Start s = Prepare(gamePath);
    std::string dir = s.base;
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const std::string& part = s.parts[i];
        if (part == "..") {
            dir = Parent(dir);
            continue;
        }
        bool last = i + 1 == s.parts.size();
        std::string chosen;
        // Takes the first usable match and does not back out of it later, unlike ResolveFrom,
        // since the rest of the path need not exist yet.
        for (const auto& name : Candidates(dir, part)) {
            struct stat st;
            std::string next = Join(dir, name);
            if (!StatPath(next, st))
                continue;
            if (last || S_ISDIR(st.st_mode)) {
                chosen = name;
                break;
            }
        }
        // Without a match the component is taken as spelled, converted to UTF-8.
        dir = Join(dir, chosen.empty() ? Cp1252ToUtf8(part) : chosen);
    }
    return dir;
}

const std::string& GetCurrentDir() { return CurrentDir(); }

std::string GetCurrentDirGame() { return Utf8ToCp1252(CurrentDir()); }

bool SetCurrentDir(std::string_view gamePath) {
    std::string native = ResolvePath(gamePath);
    struct stat st;
    if (native.empty() || !StatPath(native, st) || !S_ISDIR(st.st_mode))
        return false;
    char buf[4096];
    // Removes links, so that a later ".." climbs the real directory tree. When it fails, the
    // resolved path is kept.
    if (realpath(native.c_str(), buf))
        native = buf;
    CurrentDir() = native;
    return true;
}

bool FileExists(std::string_view gamePath) {
    std::string native = ResolvePath(gamePath);
    struct stat st;
    return !native.empty() && StatPath(native, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view gamePath) {
    std::string native = ResolvePath(gamePath);
    struct stat st;
    return !native.empty() && StatPath(native, st) && S_ISDIR(st.st_mode);
}

int64_t GetFileSize(std::string_view gamePath) {
    std::string native = ResolvePath(gamePath);
    struct stat st;
    if (native.empty() || !StatPath(native, st) || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool MakeDirectories(std::string_view gamePath) {
    std::string native = ResolvePathForWrite(gamePath);
    if (native.empty())
        return false;
    std::string cur;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Walks the growing prefixes: "/a/b/c" is checked as "/a", "/a/b" and then "/a/b/c", so
        // parents exist before their children. The last round has next at npos, which takes the
        // whole path.
        size_t next = native.find('/', pos + 1);
        cur = native.substr(0, next);
        if (!cur.empty()) {
            struct stat st;
            if (!StatPath(cur, st)) {
                // EEXIST is accepted because something else may have created the folder since the
                // check above.
                if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST)
                    return false;
                Invalidate(Parent(cur));
            } else if (!S_ISDIR(st.st_mode)) {
                return false;
            }
        }
        pos = next;
    }
    return true;
}

bool RemoveFile(std::string_view gamePath) {
    std::string native = ResolvePath(gamePath);
    if (native.empty())
        return false;
    bool ok = std::remove(native.c_str()) == 0;
    Invalidate(Parent(native));
    return ok;
}

bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath) {
    std::string from = ResolvePath(fromGamePath);
    std::string to = ResolvePathForWrite(toGamePath);
    if (from.empty() || to.empty())
        return false;
    bool ok = std::rename(from.c_str(), to.c_str()) == 0;
    // Both folders are dropped even when the rename fails, which costs no more than a new listing.
    Invalidate(Parent(from));
    Invalidate(Parent(to));
    return ok;
}

std::vector<FoundFile> FindFiles(std::string_view gamePattern) {
    std::vector<FoundFile> out;
    std::string pattern(gamePattern);
    size_t slash = pattern.find_last_of("/\\");
    std::string dirPart = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    std::string namePart = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (namePart.empty())
        namePart = "*";
    std::string dir = ResolvePath(dirPart.empty() ? std::string("/") : dirPart);
    if (dir.empty())
        return out;
    if (const Listing* listing = ListDirectory(dir)) {
        for (size_t i = 0; i < listing->names.size(); ++i) {
            const std::string& n = listing->names[i];
            const std::string& asGame = listing->gameNames[i];
            if (!WildcardMatch(namePart, asGame))
                continue;
            struct stat st;
            FoundFile f;
            f.name = asGame;
            // An entry that cannot be examined, such as a link to nothing, is still listed, with
            // size 0 and not as a directory.
            if (StatPath(Join(dir, n), st)) {
                f.isDirectory = S_ISDIR(st.st_mode);
                f.size = static_cast<int64_t>(st.st_size);
            }
            out.push_back(f);
        }
    }
    return out;
}

void InvalidateDirectoryCache() { Cache().clear(); }

} // namespace Platform
