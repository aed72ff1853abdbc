// pak: builds, lists, extracts and verifies SMA2 packages with the engine's
// own archive code, so what the tool writes is exactly what the engine reads.
#include "PakCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/ToolOptions.h"
#include "core/FileWriter.h"
#include "vfs/ArchiveFS.h"
#include "vfs/ArchiveSMA2.h"
#include "vfs/HostFiles.h"
#include "vfs/VFS.h"

namespace fs = std::filesystem;

namespace {

// The same text serves as the short usage printed for a wrong argument count.
const char kUsage[] =
    "usage: pak build DIR OUT.pak [--strip PREFIX] [--quiet]\n"
    "       pak list PAK\n"
    "       pak extract PAK [NAME] [--to DIR]\n"
    "       pak verify PAK\n";

const tool::Info kInfo{
    "pak", kUsage,
    "Builds, lists, extracts and verifies data.pak packages (SMA2) with the\n"
    "engine's own archive code.\n"
    "\n"
    "  build    packs every file below DIR (hidden folders skipped; never the\n"
    "           package being written, nor an older one at OUT.pak); writes a\n"
    "           temporary file beside OUT.pak and renames it at the end, so a\n"
    "           failed build leaves any older package as it was\n"
    "  list     entries with size, stored or compressed size and offset\n"
    "  extract  every entry, or those named NAME (a path or a bare name)\n"
    "  verify   reads every entry; reports damaged ones\n"
    "\n"
    "Exit code: 0 success, 1 failure (one line on standard error per problem),\n"
    "2 for a bad command line.\n"};

// Result of parseOptions: positional arguments in order plus the flags' values; missingValue
// records a --strip or --to given last with nothing after it.
struct Options {
    std::vector<std::string> args;   // positional, after the command
    std::string strip;
    bool hasStrip = false;
    std::string to = ".";
    bool quiet = false;
    bool missingValue = false;
};

// Starts at argv[2], after the program and the command; any word that is not a known flag,
// including an unknown one starting with a dash, is kept as positional.
Options parseOptions(int argc, const char* const* argv) {
    Options o;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--strip" && hasValue) {
            o.strip = argv[++i];
            o.hasStrip = true;
        } else if (a == "--to" && hasValue) {
            o.to = argv[++i];
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--strip" || a == "--to") {
            o.missingValue = true;
        } else {
            o.args.push_back(a);
        }
    }
    return o;
}

// Turns a host path into the engine's backslash form and drops trailing separators while more than
// one character is left: "data/" becomes "data", "/" stays a single backslash.
std::string enginePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

// --- build ------------------------------------------------------------------

struct HostFile {
    std::string path;   // engine form
    // Byte size from the directory listing; takeRecords refuses anything above UINT32_MAX.
    uint64_t size;
};

// The files of the tree that belong to the package being written: an older
// package at the output path (packing it would read the file while it is
// rewritten) and temporary files of builds to that path.
class OwnOutput {
public:
    // Both paths are made canonical so covers() matches the output however the tree reaches it;
    // the prefix is the output's file name plus ".partial-".
    explicit OwnOutput(const std::string& output)
        : m_output(canonical(output)), m_partialPrefix(fs::path(output).filename().string() + ".partial-") {}

    // The temporary file this build writes, beside the output.
    std::string partialPath(const std::string& output) const {
        // The process id keeps two builds to the same output apart, while covers() matches any of
        // them by the shared prefix.
        return output + ".partial-" + std::to_string(getpid());
    }

    // True for the output itself and for any file in the output's directory whose name starts with
    // the output's name plus ".partial-".
    bool covers(const std::string& hostPath) const {
        fs::path path = canonical(hostPath);
        if (path == m_output)
            return true;
        return path.parent_path() == m_output.parent_path() &&
               path.filename().string().rfind(m_partialPrefix, 0) == 0;
    }

private:
    // weakly_canonical accepts a path that does not exist yet, as the output often does; when it
    // fails the absolute path is used instead.
    static fs::path canonical(const std::string& path) {
        std::error_code ec;
        fs::path result = fs::weakly_canonical(path, ec);
        return ec ? fs::absolute(path, ec) : result;
    }

    fs::path m_output;
    std::string m_partialPrefix;
};

std::string hostPath(std::string enginePath) {
    std::replace(enginePath.begin(), enginePath.end(), '\\', '/');
    return enginePath;
}

// Plain files below dir; hidden directories are skipped like the engine's
// tree mount does, hidden files are taken.
void collect(const std::string& dir, const OwnOutput& own, std::vector<HostFile>& out,
             std::vector<std::string>& skipped) {
    // Recurses depth-first; files are added in listing order, and build sorts them afterwards.
    VFS::host::listDirectory(dir.c_str(), [&](const VFS::host::DirEntry& e) {
        if (!strcmp(e.name, ".") || !strcmp(e.name, ".."))
            return;
        std::string path = dir + "\\" + e.name;
        // Hidden directories are not entered, but hidden files are packed; anything neither a
        // directory nor a regular file is ignored.
        if (e.isDirectory && !e.isHidden)
            collect(path, own, out, skipped);
        else if (e.isRegular && own.covers(hostPath(path)))
            skipped.push_back(hostPath(path));
        else if (e.isRegular)
            out.push_back({path, e.size});
    });
}

// Turns the stage callbacks from buildPackage into one line per entry and summary lines, all
// silenced by --quiet; the entry counter and the current entry's sizes persist between calls.
class Progress : public VFS::BuildListener {
public:
    Progress(std::ostream& out, uint32_t total, bool quiet) : m_out(out), m_total(total), m_quiet(quiet) {}

    // stage names the event and argument points at its value: a uint32_t byte count for the size
    // stages and DIR_FINISHED, the entry name when one entry is finished, null when all data is.
    void progress(const char* stage, const void* argument) override {
        std::string s = stage;
        if (s == "DIR_FINISHED") {
            say("directory: " + std::to_string(m_total) + " entries, " +
                std::to_string(*static_cast<const uint32_t*>(argument)) + " bytes");
        } else if (s == "DATA_NAME") {
            ++m_index;
        } else if (s == "DATA_SIZE") {
            m_size = *static_cast<const uint32_t*>(argument);
        } else if (s == "DATA_CSIZE") {
            // A compressed size of 0 marks an entry stored as it is.
            m_csize = *static_cast<const uint32_t*>(argument);
        } else if (s == "DATA_FINISHED" && argument) {
            entryDone(static_cast<const char*>(argument));
        } else if (s == "DATA_FINISHED") {
            say("done: " + std::to_string(m_index) + " entries, " + std::to_string(m_compressed) +
                " compressed, " + std::to_string(m_inBytes) + " -> " + std::to_string(m_outBytes) +
                " bytes of data");
        }
    }

private:
    void entryDone(const char* name) {
        // Example: size 1000 and csize 400 adds 1000 in and 400 out and prints "compressed 1000 ->
        // 400"; csize 0 prints "stored" with both sizes equal.
        uint32_t written = m_csize ? m_csize : m_size;
        m_inBytes += m_size;
        m_outBytes += written;
        m_compressed += m_csize != 0;
        char line[512];
        snprintf(line, sizeof line, "[%u/%u] %-10s %10u -> %10u  %s", m_index, m_total,
                 m_csize ? "compressed" : "stored", m_size, written, name);
        say(line);
    }
    void say(const std::string& line) {
        if (!m_quiet)
            m_out << line << "\n";
    }

    std::ostream& m_out;
    uint32_t m_total, m_index = 0, m_size = 0, m_csize = 0, m_compressed = 0;
    uint64_t m_inBytes = 0, m_outBytes = 0;
    bool m_quiet;
};

// Takes a record for every file; false (after the message) when one cannot
// be had.
bool takeRecords(const std::vector<HostFile>& files, VFS::FileList& list, std::ostream& err) {
    // Records are appended in order and list.count grows with each, so the caller can release
    // exactly those taken, even after a failure.
    for (const HostFile& f : files) {
        // A size above UINT32_MAX gets no record, since records take a 32-bit size.
        VFS::File* record = f.size <= UINT32_MAX ? VFS::FileFS::create(f.path.c_str(), uint32_t(f.size))
                                                 : nullptr;
        if (!record) {
            err << "pak: cannot take " << f.path << " (path too long or file of 4 GiB or more)\n";
            return false;
        }
        list.files[list.count++] = record;
    }
    return true;
}

// Writes the package to a temporary file beside the output and renames it
// over the output only when everything was written, so a failed build
// never leaves a broken package (nor destroys an older one).
bool writePackage(const Options& o, const OwnOutput& own, const VFS::FileList& list, const std::string& strip,
                  std::ostream& out, std::ostream& err) {
    // args[1] is the output; build has already checked there are two positional arguments.
    const std::string& output = o.args[1];
    const std::string partial = own.partialPath(output);
    Progress progress(out, list.count, o.quiet);
    bool ok = VFS::buildPackage("sma2", partial.c_str(), list, &progress, strip.c_str());
    std::error_code ec;
    if (ok)
        fs::rename(partial, output, ec);
    if (!ok || ec) {
        // The temporary file is removed after either failure; ec is reused because the rename's
        // error has already been seen.
        fs::remove(partial, ec);
        err << "pak: writing " << output << " failed" << (ok ? " (cannot replace it)" : "") << "\n";
        return false;
    }
    return true;
}

// Checks DIR, gathers and sorts its files, takes a record for each and writes the package. Returns
// 2 for a wrong argument count and 1 for any failure.
int build(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.args.size() != 2) {
        err << kUsage;
        return 2;
    }
    std::string dir = enginePath(o.args[0]);
    // A listing whose callback does nothing just tests that DIR can be read.
    if (!VFS::host::listDirectory(dir.c_str(), [](const VFS::host::DirEntry&) {})) {
        err << "pak: cannot read directory " << o.args[0] << "\n";
        return 1;
    }
    // Built before collecting so the tree walk can leave out the package and its temporary files,
    // which may sit inside DIR.
    const OwnOutput own(o.args[1]);
    std::vector<HostFile> files;
    std::vector<std::string> skipped;
    collect(dir, own, files, skipped);
    for (const std::string& path : skipped)
        if (!o.quiet)
            out << "skipped " << path << ": the package being written\n";
    // Sorting by engine path makes the entry order independent of the order the host lists
    // directories in.
    std::sort(files.begin(), files.end(),
              [](const HostFile& a, const HostFile& b) { return a.path < b.path; });
    // Checked before any record is taken, because FileList holds at most kMaxFiles records.
    if (files.size() > size_t(VFS::kMaxFiles)) {
        err << "pak: " << files.size() << " files; a package holds at most " << VFS::kMaxFiles << "\n";
        return 1;
    }
    auto list = std::make_unique<VFS::FileList>();
    bool ok = takeRecords(files, *list, err);
    // Without --strip, DIR plus a backslash is cut from the front of each name, so entries are
    // named relative to DIR.
    std::string strip = o.hasStrip ? enginePath(o.strip) : dir + "\\";
    if (ok)
        ok = writePackage(o, own, *list, strip, out, err);
    // Runs whether or not the write happened, releasing every record takeRecords added.
    for (uint32_t i = 0; i < list->count; ++i)
        list->files[i]->release();
    return ok ? 0 : 1;
}

// --- reading ----------------------------------------------------------------

using Entries = std::vector<VFS::ArchiveSMA2::DirectoryEntry>;

// Opens a package and reads its directory; damaged entries become problems.
bool openPackage(VFS::ArchiveSMA2& archive, const std::string& path, Entries& entries,
                 std::vector<std::string>& problems, std::ostream& err) {
    // A package that does not open is an error; one whose directory has damaged entries still
    // opens, with those entries reported in problems.
    if (!archive.open(path.c_str())) {
        err << "pak: " << path << " is not a readable SMA2 package\n";
        return false;
    }
    archive.readDirectory(entries, &problems);
    return true;
}

int reportProblems(const std::vector<std::string>& problems, std::ostream& err) {
    for (const std::string& p : problems)
        err << "pak: " << p << "\n";
    return problems.empty() ? 0 : 1;
}

int list(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.args.size() != 1) {
        err << kUsage;
        return 2;
    }
    VFS::ArchiveSMA2 archive;
    Entries entries;
    std::vector<std::string> problems;
    if (!openPackage(archive, o.args[0], entries, problems, err))
        return 1;
    char line[400];
    out << "      size       csize      offset  name\n";
    for (const auto& e : entries) {
        // An entry with csize 0 is stored, and the column says so instead of printing 0.
        std::string csize = e.csize ? std::to_string(e.csize) : std::string("stored");
        snprintf(line, sizeof line, "%10u  %10s  %10u  %s\n", e.size, csize.c_str(), e.offset, e.name);
        out << line;
    }
    // The listing is printed in full, yet any directory problem still makes the exit code 1.
    return reportProblems(problems, err);
}

// Entry names come from the package: never let one climb out of the
// target directory or name an absolute path.
bool safeRelative(const std::string& name) {
    // Rejects an empty name, a leading separator and any colon, such as one after a drive letter.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Checks every component between separators, including the last and an empty one after a
    // trailing separator; only a component of exactly ".." fails, so "a\..\b" is refused while
    // "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// The part after the last backslash, or the whole name when there is none.
std::string lastComponent(const char* name) {
    const char* slash = strrchr(name, '\\');
    return slash ? slash + 1 : name;
}

bool writeEntry(VFS::ArchiveSMA2& archive, const VFS::ArchiveSMA2::DirectoryEntry& e,
                const std::string& to, std::ostream& err) {
    if (!safeRelative(e.name)) {
        err << "pak: refusing to write entry '" << e.name << "' outside the target\n";
        return false;
    }
    VFS::File* record = archive.createRecord(e);
    if (!record)
        return false;
    // An empty entry writes zero bytes from an empty string without asking the record for data.
    const char* bytes = e.size ? record->data(0, 0) : "";
    bool ok = bytes != nullptr;
    std::string path = to + "/" + e.name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (ok) {
        // path always holds the '/' added after the target, so rfind finds one and the parent
        // directories are made first.
        size_t slash = path.rfind('/');
        VFS::makePath(path.substr(0, slash).c_str());
        core::FileWriter file(path.c_str(), false);
        ok = file.isOpen() && file.write(bytes, e.size) == e.size;
    }
    if (!ok)
        err << "pak: cannot extract " << e.name << "\n";
    record->release();
    return ok;
}

int extract(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.args.empty() || o.args.size() > 2) {
        err << kUsage;
        return 2;
    }
    VFS::ArchiveSMA2 archive;
    Entries entries;
    std::vector<std::string> problems;
    if (!openPackage(archive, o.args[0], entries, problems, err))
        return 1;
    int result = reportProblems(problems, err);
    std::string wanted = o.args.size() == 2 ? enginePath(o.args[1]) : std::string();
    // When any entry matches NAME as a full path only full-path matches are taken; otherwise NAME
    // is compared with each entry's last component, so "b.txt" extracts both "x\b.txt" and
    // "y\b.txt" when no entry is named "b.txt" outright.
    bool exact = std::any_of(entries.begin(), entries.end(),
                             [&](const auto& e) { return wanted == e.name; });
    int written = 0;
    for (const auto& e : entries) {
        bool selected = wanted.empty() || (exact ? wanted == e.name : wanted == lastComponent(e.name));
        if (!selected)
            continue;
        if (writeEntry(archive, e, o.to, err))
            ++written;
        else
            result = 1;
    }
    // A NAME that matched nothing is an error only when nothing else has failed, so a failed write
    // is not also reported as a missing name.
    if (!wanted.empty() && written == 0 && result == 0) {
        err << "pak: no entry named " << o.args[1] << "\n";
        result = 1;
    }
    // The count line is printed even when some writes failed.
    out << "extracted " << written << " entries to " << o.to << "\n";
    return result;
}

int verify(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.args.size() != 1) {
        err << kUsage;
        return 2;
    }
    VFS::ArchiveSMA2 archive;
    Entries entries;
    std::vector<std::string> problems;
    if (!openPackage(archive, o.args[0], entries, problems, err))
        return 1;
    uint32_t compressed = 0;
    for (const auto& e : entries) {
        // Every entry is read, not only the compressed ones; the count is just for the summary
        // line.
        compressed += e.csize != 0;
        VFS::File* record = archive.createRecord(e);
        if (!record) {
            problems.push_back(std::string(e.name) + ": name does not fit a record");
            continue;
        }
        // data() inflates a compressed entry and accepts it only when it
        // yields exactly `size` bytes.
        if (e.size && !record->data(0, 0))
            problems.push_back(std::string(e.name) + (e.csize ? ": does not inflate to its size"
                                                              : ": data cannot be mapped"));
        record->release();
    }
    int result = reportProblems(problems, err);
    // The summary goes to out even on failure; the problem count includes those from the directory
    // read.
    out << (result ? "FAILED: " : "ok: ") << entries.size() << " entries listed (" << compressed
        << " compressed), " << problems.size() << " problems\n";
    return result;
}

}  // namespace

// Runs the pak tool on argv with its output streams passed in and returns the exit code; the
// command must be argv[1], and the archive types are registered before any command runs.
int runPak(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    static const tool::Option kOptions[] = {{"--strip", 1}, {"--to", 1}, {"--quiet", 0}};
    if (auto code = tool::handleOptions(kInfo, argc, argv, kOptions, out, err))
        return *code;
    // A missing command, or a flag in the command's place, is a usage error.
    if (argc < 2 || tool::isOption(argv[1]))
        return tool::usageError(kInfo, {}, err);
    VFS::registerArchiveTypes();
    std::string command = argv[1];
    Options o = parseOptions(argc, argv);
    // Checked before the command is chosen, so every command rejects a dangling --strip or --to,
    // even one that does not use it.
    if (o.missingValue)
        return tool::usageError(kInfo, "--strip and --to need a value", err);
    if (command == "build")
        return build(o, out, err);
    if (command == "list")
        return list(o, out, err);
    if (command == "extract")
        return extract(o, out, err);
    if (command == "verify")
        return verify(o, out, err);
    err << kUsage;
    return 2;
}
