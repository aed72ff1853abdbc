// Virtual file system: read access to game content by bare file name.
//
// One flat table, sorted by name, holds a record for every file of every
// mounted archive (host directories and SMA2 packages). Names are the last
// path component with the variant tags taken out, so logo.en.png in any
// directory or package registers as logo.png when the tag "en" is active.
//
// Typical reader:
//     VFS::File* file = VFS::find("strings.st");
//     if (file) {
//         const char* bytes = file->data(0, 0);    // whole contents
//         uint32_t    count = file->size();
//         ...consume...
//         file->close();                           // never release() it
//     }
//
// Start-up order (done by Root::init):
//     VFS::registerArchiveTypes();
//     VFS::mount("filesystem", "vfscfg");
//     readConfigFile("vfs.cfg");                   // config/Config.h
//     VFS::setVariantTags(vfsConfig->text.c_str());
//     VFS::mount("sma2", "data.pak");
//     VFS::mountTree(".");
//     ...
//     VFS::shutdown();
//
// Everything runs on the main thread; the VFS holds no locks.
#pragma once

#include <cstdint>

namespace VFS {

constexpr int kMaxFiles     = 8000;   // file table, record pool and FileList capacity
constexpr int kMaxArchives  = 8000;   // mounted archives
constexpr int kMaxPath      = 260;    // path bytes including the terminator
constexpr int kMaxName      = 64;     // name bytes including the terminator
constexpr int kMaxTags      = 10;     // variant tag slots
constexpr int kTagSize      = 10;     // bytes per tag slot including the terminator

// A read-only file record. Owned by the table (or by whoever created it);
// readers borrow it and only call size(), data() and close().
class File {
public:
    virtual ~File() = default;
    // Hands the record back to its maker (pool or heap). Only owners call it.
    virtual void release() = 0;
    // Length of the contents in bytes.
    virtual uint32_t size() const = 0;
    // Pointer to the bytes from offset on; length 0 means up to the end.
    // Valid until the next data() or close() on this record. nullptr when the
    // range does not fit or the file cannot be read.
    virtual const char* data(uint32_t offset, uint32_t length) = 0;
    // Drops whatever data() holds; the record stays usable.
    virtual void close() = 0;

    char     path[kMaxPath] = {};          // as created, '/' turned into '\'
    char     name[kMaxName] = {};          // table key: last component without tags
    char     tags[kMaxTags][kTagSize] = {};
    uint32_t tagCount = 0;                 // variant tags in the name
    uint32_t matchedTags = 0;              // of those, how many were active at creation

protected:
    // Fills path, name and tags from a path. false (record left empty) when
    // the path or its last component does not fit the fixed fields.
    bool initFromPath(const char* sourcePath);
};

// A mounted source of files.
class Archive {
public:
    virtual ~Archive() = default;
    // Binds the archive to a host path; false when it cannot be used.
    virtual bool open(const char* path) = 0;
    // Creates a record for every file and offers each to the file table.
    virtual void scan() = 0;
    // A record for one host file outside the table (directory archives only).
    virtual File* openFile(const char* path) { return nullptr; }
    // The path the archive was opened with; the key of the archive list.
    virtual const char* name() const = 0;
};

// Borrowed records, e.g. the result of listByExtension or the input of build.
// About 64 KiB: allocate it on the heap or statically, not on the stack.
struct FileList {
    uint32_t count = 0;
    File*    files[kMaxFiles];
};

// Progress of a package build; stages are "DIR_STARTED", "DIR",
// "DIR_FINISHED", "DATA_STARTED", "DATA_NAME", "DATA_SIZE", "DATA_CSIZE",
// "DATA_FINISHED" (the argument's meaning depends on the stage).
class BuildListener {
public:
    virtual ~BuildListener() = default;
    virtual void progress(const char* stage, const void* argument) = 0;
};

// An archive type, registered under name().
class ArchiveInterface {
public:
    virtual ~ArchiveInterface() = default;
    virtual const char* name() const = 0;
    virtual Archive*    create() = 0;
    // Writes a new archive of this type from records. Returns false when the
    // output could not be written completely (types that cannot build: true).
    virtual bool build(const char* outputPath, const FileList& files, BuildListener* listener,
                       const char* stripPrefix) = 0;
};

// --- operations (main thread) -------------------------------------------
void     registerArchiveTypes();                 // "filesystem" and "sma2"
bool     mount(const char* typeName, const char* path);
void     mountTree(const char* directory);       // directory and non-hidden subdirectories
bool     rescan(const char* path);
Archive* findArchive(const char* path);
File*    find(const char* name);                 // bare name; '/' accepted for '\'
uint32_t listByExtension(FileList& list, const char* extension);   // e.g. ".tai"
void     setVariantTags(const char* text);       // dot-separated, e.g. "en.hd"
bool     isVariantTagActive(const char* tag);
void     shutdown();                             // releases records, deletes archives
void     dumpFileTable();                        // writes "vfs.txt" in the current directory
bool     buildPackage(const char* typeName, const char* outputPath, const FileList& files,
                      BuildListener* listener, const char* stripPrefix);

// --- inspection (tools and tests) ---------------------------------------
uint32_t    fileCount();                         // records in the table
File*       fileAt(uint32_t index);              // in table order; nullptr past the end
uint32_t    archiveCount();
uint32_t    activeTagCount();
const char* activeTag(uint32_t index);           // "" past the active count

// Offers a new record to the table (what every scan() does). The table
// takes it or disposes of it with release(); the caller must not use it after.
void registerFile(File* file);
// Splits dot-separated text into at most kMaxTags slots; returns the count.
uint32_t parseTags(const char* text, char slots[kMaxTags][kTagSize]);

}  // namespace VFS
