// pak: builds, lists, extracts and verifies SMA2 packages with the engine's
// own archive code, so what the tool writes is exactly what the engine reads.
#include "PakCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/FileWriter.h"
#include "vfs/ArchiveFS.h"
#include "vfs/ArchiveSMA2.h"
#include "vfs/HostFiles.h"
#include "vfs/VFS.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  pak build DIR OUT.pak [--strip PREFIX] [--quiet]\n"
    "  pak list PAK\n"
    "  pak extract PAK [NAME] [--to DIR]\n"
    "  pak verify PAK\n";

struct Options {
    std::vector<std::string> args;   // positional, after the command
    std::string strip;
    bool hasStrip = false;
    std::string to = ".";
    bool quiet = false;
    bool bad = false;
};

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
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            o.bad = true;
        } else {
            o.args.push_back(a);
        }
    }
    return o;
}

std::string enginePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

// --- build ------------------------------------------------------------------

struct HostFile {
    std::string path;   // engine form
    uint64_t size;
};

// Plain files below dir; hidden directories are skipped like the engine's
// tree mount does, hidden files are taken.
void collect(const std::string& dir, std::vector<HostFile>& out) {
    VFS::host::listDirectory(dir.c_str(), [&](const VFS::host::DirEntry& e) {
        if (!strcmp(e.name, ".") || !strcmp(e.name, ".."))
            return;
        std::string path = dir + "\\" + e.name;
        if (e.isDirectory && !e.isHidden)
            collect(path, out);
        else if (e.isRegular)
            out.push_back({path, e.size});
    });
}

class Progress : public VFS::BuildListener {
public:
    Progress(std::ostream& out, uint32_t total, bool quiet) : m_out(out), m_total(total), m_quiet(quiet) {}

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

int build(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.args.size() != 2) {
        err << kUsage;
        return 2;
    }
    std::string dir = enginePath(o.args[0]);
    if (!VFS::host::listDirectory(dir.c_str(), [](const VFS::host::DirEntry&) {})) {
        err << "pak: cannot read directory " << o.args[0] << "\n";
        return 1;
    }
    std::vector<HostFile> files;
    collect(dir, files);
    std::sort(files.begin(), files.end(),
              [](const HostFile& a, const HostFile& b) { return a.path < b.path; });
    if (files.size() > size_t(VFS::kMaxFiles)) {
        err << "pak: " << files.size() << " files; a package holds at most " << VFS::kMaxFiles << "\n";
        return 1;
    }
    auto list = std::make_unique<VFS::FileList>();
    int result = 0;
    for (const HostFile& f : files) {
        VFS::File* record = f.size <= UINT32_MAX ? VFS::FileFS::create(f.path.c_str(), uint32_t(f.size))
                                                 : nullptr;
        if (!record) {
            err << "pak: cannot take " << f.path << " (path too long or file of 4 GiB or more)\n";
            result = 1;
            break;
        }
        list->files[list->count++] = record;
    }
    std::string strip = o.hasStrip ? enginePath(o.strip) : dir + "\\";
    if (result == 0) {
        Progress progress(out, list->count, o.quiet);
        if (!VFS::buildPackage("sma2", o.args[1].c_str(), *list, &progress, strip.c_str())) {
            err << "pak: writing " << o.args[1] << " failed\n";
            result = 1;
        }
    }
    for (uint32_t i = 0; i < list->count; ++i)
        list->files[i]->release();
    return result;
}

// --- reading ----------------------------------------------------------------

using Entries = std::vector<VFS::ArchiveSMA2::DirectoryEntry>;

// Opens a package and reads its directory; damaged entries become problems.
bool openPackage(VFS::ArchiveSMA2& archive, const std::string& path, Entries& entries,
                 std::vector<std::string>& problems, std::ostream& err) {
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
        std::string csize = e.csize ? std::to_string(e.csize) : std::string("stored");
        snprintf(line, sizeof line, "%10u  %10s  %10u  %s\n", e.size, csize.c_str(), e.offset, e.name);
        out << line;
    }
    return reportProblems(problems, err);
}

// Entry names come from the package: never let one climb out of the
// target directory or name an absolute path.
bool safeRelative(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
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
    const char* bytes = e.size ? record->data(0, 0) : "";
    bool ok = bytes != nullptr;
    std::string path = to + "/" + e.name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (ok) {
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
    if (!wanted.empty() && written == 0 && result == 0) {
        err << "pak: no entry named " << o.args[1] << "\n";
        result = 1;
    }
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
    out << (result ? "FAILED: " : "ok: ") << entries.size() << " entries listed (" << compressed
        << " compressed), " << problems.size() << " problems\n";
    return result;
}

}  // namespace

int runPak(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) {
        err << kUsage;
        return 2;
    }
    VFS::registerArchiveTypes();
    std::string command = argv[1];
    Options o = parseOptions(argc, argv);
    if (o.bad) {
        err << kUsage;
        return 2;
    }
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
