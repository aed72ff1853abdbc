// The process-wide state of the VFS: archive types, mounted archives, the
// sorted file table and the active variant tags.
#include "vfs/VFS.h"

#include <cstring>
#include <map>
#include <string>

#include "core/FileWriter.h"
#include "vfs/ArchiveFS.h"
#include "vfs/ArchiveSMA2.h"
#include "vfs/HostFiles.h"

namespace VFS {

namespace {

// Invariants: files[0, fileCount) is sorted by File::name under strcmp with no two equal names,
// and archives[0, archiveCount) is sorted by name() the same way.
struct State {
    std::map<std::string, ArchiveInterface*> types;
    Archive* archives[kMaxArchives] = {};
    uint32_t archiveCount = 0;
    File* files[kMaxFiles] = {};
    uint32_t fileCount = 0;
    char active[kMaxTags][kTagSize] = {};
    uint32_t activeCount = 0;
};

State& state() {
    // The State is never destroyed, so calls made during static destruction still find valid
    // tables.
    static State* instance = new State;   // lives until process exit
    return *instance;
}

// Lower bound of key in a sorted array of items, by the text getKey gives.
template <typename T, typename GetKey>
uint32_t lowerBound(T* const* items, uint32_t count, const char* key, GetKey getKey) {
    // Binary search for the first item whose key is not below key. With keys "a", "c", "e", key
    // "d" gives 2 and "f" gives 3 (== count), which is the insertion point at the end.
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (strcmp(getKey(items[mid]), key) < 0)   // strcmp orders unsigned bytes
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const char* fileKey(const File* file) { return file->name; }
const char* archiveKey(const Archive* archive) { return archive->name(); }

// Equal matched counts: the record whose first differing tag stands earlier
// among the active tags wins. true when the new record takes the slot.
bool newWinsTie(const File& added, const File& old) {
    // Finds the first tag slot where the two records differ. Then, walking the active tags in
    // order, the first active tag that equals exactly one of the two differing tags decides.
    // Example: active {"de", "hd"}, added {"hd"}, old {"de"}: slot 0 differs, active[0] matches
    // only old, so the old record stays.
    int slot = 0;
    while (slot < kMaxTags && strcmp(added.tags[slot], old.tags[slot]) == 0)
        ++slot;
    // All tags are identical, so the record already in the table keeps its slot.
    if (slot == kMaxTags)
        return false;
    const State& s = state();
    for (int i = 0; i < kMaxTags; ++i) {
        bool matchesNew = strcmp(s.active[i], added.tags[slot]) == 0;
        bool matchesOld = strcmp(s.active[i], old.tags[slot]) == 0;
        if (matchesNew != matchesOld)
            return matchesNew;
    }
    return false;
}

}  // namespace

void registerArchiveTypes() {
    static Interface0 filesystemType;
    static Interface1 packageType;
    State& s = state();
    s.types[filesystemType.name()] = &filesystemType;
    s.types[packageType.name()] = &packageType;
}

void registerFile(File* file) {
    if (!file)
        return;
    State& s = state();
    // Refuses a record that has more tags than are active or has any unmatched tag. matchedTags
    // was counted against the active tags when the record was initialised, so setVariantTags must
    // run before records are created.
    if (s.activeCount < file->tagCount || file->matchedTags != file->tagCount) {
        file->release();
        return;
    }
    uint32_t at = lowerBound(s.files, s.fileCount, file->name, fileKey);
    // Same key: the record with more matched tags wins, for example 1 beats 0. Equal counts go to
    // newWinsTie, and the loser is released either way.
    if (at < s.fileCount && strcmp(s.files[at]->name, file->name) == 0) {
        File* old = s.files[at];
        bool newWins = old->matchedTags < file->matchedTags ||
                       (old->matchedTags == file->matchedTags && newWinsTie(*file, *old));
        File* loser = newWins ? old : file;
        if (newWins)
            s.files[at] = file;
        loser->release();
        return;
    }
    if (s.fileCount >= kMaxFiles) {   // a full table takes nothing more
        file->release();
        return;
    }
    // Opens slot at by shifting the tail up one place; when at == fileCount nothing moves.
    memmove(&s.files[at + 1], &s.files[at], sizeof(File*) * (s.fileCount - at));
    s.files[at] = file;
    ++s.fileCount;
}

// Fails on a null argument, an already-mounted path or an unregistered type. An archive that fails
// open() is deleted here. scan() runs before the archive is listed.
bool mount(const char* typeName, const char* path) {
    if (!typeName || !path)
        return false;
    State& s = state();
    if (findArchive(path))
        return false;
    auto type = s.types.find(typeName);
    if (type == s.types.end())
        return false;
    Archive* archive = type->second->create();
    if (!archive)
        return false;
    if (!archive->open(path)) {
        delete archive;
        return false;
    }
    archive->scan();
    if (s.archiveCount >= kMaxArchives) {
        // Not listed, but its records may be in the table and read through
        // it, so it must live on: keep it until the process ends.
        return true;
    }
    uint32_t at = lowerBound(s.archives, s.archiveCount, archive->name(), archiveKey);
    memmove(&s.archives[at + 1], &s.archives[at], sizeof(Archive*) * (s.archiveCount - at));
    s.archives[at] = archive;
    ++s.archiveCount;
    return true;
}

// Recursively mounts every non-hidden subdirectory as a "filesystem" archive, joined with '\'.
// Directories already mounted are rescanned instead.
void mountTree(const char* directory) {
    if (!directory)
        return;
    if (!rescan(directory))
        mount("filesystem", directory);
    std::string base = directory;
    host::listDirectory(base.c_str(), [&](const host::DirEntry& entry) {
        if (!entry.isDirectory || entry.isHidden)
            return;
        if (strcmp(entry.name, ".") == 0 || strcmp(entry.name, "..") == 0)
            return;
        std::string child = base + "\\" + entry.name;
        // Archive names are bounded like record paths; this also ends any
        // descent that would only grow the path.
        if (child.size() < size_t(kMaxPath))
            mountTree(child.c_str());
    });
}

// false when no archive is mounted under that path.
bool rescan(const char* path) {
    Archive* archive = findArchive(path);
    if (!archive)
        return false;
    archive->scan();
    return true;
}

Archive* findArchive(const char* path) {
    if (!path)
        return nullptr;
    State& s = state();
    uint32_t at = lowerBound(s.archives, s.archiveCount, path, archiveKey);
    if (at < s.archiveCount && strcmp(s.archives[at]->name(), path) == 0)
        return s.archives[at];
    return nullptr;
}

// Keys are base names with tags removed: the path "data/tex.hd.dds" is stored under "tex.dds". '/'
// is turned into '\' to match the form initFromPath gives.
File* find(const char* name) {
    if (!name)
        return nullptr;
    char key[kMaxPath];
    size_t length = strlen(name);
    if (length >= sizeof key)   // longer than any record's name
        return nullptr;
    for (size_t i = 0; i <= length; ++i)
        key[i] = name[i] == '/' ? '\\' : name[i];
    State& s = state();
    uint32_t at = lowerBound(s.files, s.fileCount, key, fileKey);
    if (at < s.fileCount && strcmp(s.files[at]->name, key) == 0)
        return s.files[at];
    return nullptr;
}

// extension includes its dot: ".dds" matches "tex.dds". A name without a dot is compared whole.
// Results follow table order and are capped at kMaxFiles.
uint32_t listByExtension(FileList& list, const char* extension) {
    list.count = 0;
    if (!extension)
        return 0;
    State& s = state();
    for (uint32_t i = 0; i < s.fileCount && list.count < kMaxFiles; ++i) {
        const char* name = s.files[i]->name;
        const char* dot = strrchr(name, '.');
        if (strcmp(dot ? dot : name, extension) == 0)
            list.files[list.count++] = s.files[i];
    }
    return list.count;
}

// Unused slots are zeroed, so activeTag returns "" for them. Records registered earlier are not
// re-checked.
void setVariantTags(const char* text) {
    State& s = state();
    memset(s.active, 0, sizeof s.active);
    s.activeCount = parseTags(text, s.active);
}

bool isVariantTagActive(const char* tag) {
    if (!tag)
        return false;
    State& s = state();
    for (uint32_t i = 0; i < s.activeCount; ++i)
        if (strcmp(s.active[i], tag) == 0)
            return true;
    return false;
}

void shutdown() {
    State& s = state();
    // Records first: package records read through their archive's mapping.
    for (uint32_t i = 0; i < s.fileCount; ++i)
        s.files[i]->release();
    s.fileCount = 0;
    // Only listed archives are deleted; one mounted while the archive list was full stays alive.
    for (uint32_t i = 0; i < s.archiveCount; ++i)
        delete s.archives[i];
    s.archiveCount = 0;
}

void dumpFileTable() {
    core::FileWriter out("vfs.txt", false);
    if (!out.isOpen())
        return;
    State& s = state();
    for (uint32_t i = 0; i < s.fileCount; ++i) {
        // One full record path per line, in table order.
        out.writeText(s.files[i]->path);
        out.writeText("\n");
    }
}

bool buildPackage(const char* typeName, const char* outputPath, const FileList& files,
                  BuildListener* listener, const char* stripPrefix) {
    if (!typeName)
        return false;
    State& s = state();
    // The type must have been added by registerArchiveTypes first.
    auto type = s.types.find(typeName);
    if (type == s.types.end())
        return false;
    return type->second->build(outputPath, files, listener, stripPrefix);
}

uint32_t fileCount() { return state().fileCount; }

File* fileAt(uint32_t index) {
    State& s = state();
    return index < s.fileCount ? s.files[index] : nullptr;
}

uint32_t archiveCount() { return state().archiveCount; }

uint32_t activeTagCount() { return state().activeCount; }

const char* activeTag(uint32_t index) {
    State& s = state();
    // Slots from activeCount up to kMaxTags are valid and hold "".
    return index < kMaxTags ? s.active[index] : "";
}

}  // namespace VFS
