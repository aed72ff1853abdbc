// The Windows host layer, run under Wine: the named mutex, special folders,
// wide file names, memory mapping, the code page and extension modules.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Module.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A fresh folder under the temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        char name[64];
        snprintf(name, sizeof name, "playhead-test-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        path_ = narrow(base) + name;
        platform::createDirectory(path_.c_str());
    }
    ~TempFolder() { platform::removeTree(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static std::string narrow(const wchar_t* wide) {
        char out[MAX_PATH * 3];
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
        return out;
    }
    std::string path_;
};

// Runs this test program again with only the given disabled test and
// returns its exit code.
DWORD runChild(const char* test, const std::string& lockName) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=";
    for (const char* c = test; *c; ++c)
        command += wchar_t(*c);
    SetEnvironmentVariableA("PH_TEST_LOCK_NAME", lockName.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return DWORD(-1);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

// The child's half: takes the lock and ends with the verdict as exit code.
TEST(WindowsInstanceLockChild, DISABLED_TakeLock) {
    ExitProcess(UINT(platform::acquireInstanceLock(environment("PH_TEST_LOCK_NAME"))));
}

TEST(WindowsInstanceLock, NamedMutexHeldUntilTheOwnerEnds) {
    const std::string name = "playhead test lock " + std::to_string(GetCurrentProcessId());
    const char* child = "WindowsInstanceLockChild.DISABLED_TakeLock";
    // The child's mutex goes with the child, so the next one gets it again.
    EXPECT_EQ(runChild(child, name), DWORD(platform::InstanceLock::Created));
    EXPECT_EQ(platform::acquireInstanceLock(name), platform::InstanceLock::Created);
    EXPECT_EQ(runChild(child, name), DWORD(platform::InstanceLock::AlreadyHeld));
    // It is a real system mutex that other programs see by its name.
    HANDLE seen = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(seen, nullptr);
    if (seen)
        CloseHandle(seen);
}

TEST(WindowsFolders, SpecialFoldersOfTheUser) {
    std::string appData, documents;
    ASSERT_TRUE(platform::userFolder(platform::UserFolder::AppData, appData));
    ASSERT_TRUE(platform::userFolder(platform::UserFolder::Documents, documents));
    // The system's own answers, as a Windows program reads them.
    EXPECT_EQ(appData, environment("APPDATA"));
    EXPECT_NE(documents, appData);
    for (const std::string& folder : {appData, documents}) {
        ASSERT_GE(folder.size(), 3u);
        EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;   // a real Windows path
        EXPECT_TRUE(platform::pathExists(folder.c_str())) << folder;
    }
}

TEST(WindowsFiles, WideNamesRoundTrip) {
    TempFolder temp;
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xD0\x96.txt";   // Grüße € Ж.txt
    const std::string path = temp.path() + "\\" + name;
    int error = 0;
    platform::FileHandle file = platform::openFile(path, platform::OpenMode::Create, error);
    ASSERT_NE(file, platform::kNoFile) << error;
    EXPECT_EQ(platform::writeFile(file, "hello", 5, error), 5);
    uint64_t size = 0;
    EXPECT_TRUE(platform::fileSize(file, size));
    EXPECT_EQ(size, 5u);
    platform::closeFile(file);
    // The system holds the name in UTF-16, not in any 8-bit code page.
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, MAX_PATH);
    EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES);

    std::vector<std::string> names;
    ASSERT_TRUE(platform::listDirectory(temp.path().c_str(),
                                        [&](const platform::DirEntry& e) { names.push_back(e.name); }));
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", name}));
    EXPECT_TRUE(platform::isPlainFile(path.c_str()));
}

TEST(WindowsFiles, ListingKindsAndRemovingATree) {
    TempFolder temp;
    const std::string sub = temp.path() + "/sub";   // either separator
    ASSERT_EQ(platform::createDirectory(sub.c_str()), 0);
    EXPECT_EQ(platform::createDirectory(sub.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    int error = 0;
    platform::FileHandle file = platform::openFile(sub + "\\locked.bin", platform::OpenMode::Create, error);
    ASSERT_NE(file, platform::kNoFile);
    platform::closeFile(file);
    SetFileAttributesA((sub + "\\locked.bin").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    bool sawSub = false;
    platform::listDirectory(temp.path().c_str(), [&](const platform::DirEntry& e) {
        if (std::string(e.name) == "sub") {
            sawSub = true;
            EXPECT_TRUE(e.isDirectory);
            EXPECT_FALSE(e.isRegular);
        }
    });
    EXPECT_TRUE(sawSub);
    platform::listDirectory(sub.c_str(), [&](const platform::DirEntry& e) {
        if (std::string(e.name) == "locked.bin") {
            EXPECT_TRUE(e.isHidden && e.isRegular);
        }
    });
    // The one name order of every host, whatever the file system keeps.
    for (const char* name : {"zeta", "B", "a_b", "ab"})
        ASSERT_EQ(platform::createDirectory((temp.path() + "\\" + name).c_str()), 0);
    std::vector<std::string> listed;
    platform::listDirectory(temp.path().c_str(), [&](const platform::DirEntry& e) { listed.push_back(e.name); });
    EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "ab", "a_b", "B", "sub", "zeta"}));

    platform::removeTree(sub.c_str());   // read-only files go too
    EXPECT_FALSE(platform::pathExists(sub.c_str()));
    EXPECT_FALSE(platform::listDirectory((temp.path() + "\\missing").c_str(), [](const platform::DirEntry&) {}));
}

TEST(WindowsFiles, ReplaceAndMapViews) {
    TempFolder temp;
    const std::string a = temp.path() + "\\a.bin", b = temp.path() + "\\b.bin";
    const size_t granularity = platform::mappingGranularity();
    ASSERT_GE(granularity, 4096u);
    std::vector<char> bytes(granularity + 16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    int error = 0;
    platform::FileHandle file = platform::openFile(a, platform::OpenMode::Create, error);
    ASSERT_NE(file, platform::kNoFile);
    ASSERT_EQ(platform::writeFile(file, bytes.data(), bytes.size(), error), long(bytes.size()));
    platform::closeFile(file);
    file = platform::openFile(b, platform::OpenMode::Create, error);
    platform::closeFile(file);
    ASSERT_TRUE(platform::replaceFile(a.c_str(), b.c_str()));
    EXPECT_FALSE(platform::pathExists(a.c_str()));

    file = platform::openFile(b, platform::OpenMode::ReadWrite, error);
    ASSERT_NE(file, platform::kNoFile);
    auto* view = static_cast<char*>(platform::mapView(file, granularity, 16, true));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[3], bytes[granularity + 3]);
    view[0] = 'X';
    EXPECT_TRUE(platform::unmapView(view));
    EXPECT_FALSE(platform::unmapView(view));
    EXPECT_EQ(platform::mapView(file, 0, 0, false), nullptr);
    // Growing the file: the position stays, the new bytes read as zero.
    EXPECT_TRUE(platform::setFileSize(file, bytes.size() + 100, error));
    uint64_t size = 0;
    EXPECT_TRUE(platform::fileSize(file, size));
    EXPECT_EQ(size, bytes.size() + 100);
    auto* whole = static_cast<const char*>(platform::mapView(file, 0, size_t(size), false));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole[granularity], 'X');
    EXPECT_EQ(whole[size - 1], 0);
    platform::unmapView(const_cast<char*>(whole));
    platform::closeFile(file);
}

TEST(WindowsClock, TickCountIsTheSystemsMilliseconds) {
    const uint32_t system = uint32_t(GetTickCount64());
    const uint32_t ours = platform::tickCountMs();
    EXPECT_LE(ours - system, 1000u);
    EXPECT_GE(platform::perfFrequency(), 1000u);
    int h = -1, m = -1, s = -1;
    platform::localClock(h, m, s);
    EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 62);
}

// The engine's fixed Windows-1252 table is what the system's own
// conversion of that code page answers, byte for byte and back.
TEST(WindowsCodePage, MatchesTheSystemsCodePage1252) {
    for (int byte = 0; byte < 256; ++byte) {
        const char in = char(byte);
        wchar_t system = 0;
        ASSERT_EQ(MultiByteToWideChar(1252, 0, &in, 1, &system, 1), 1);
        EXPECT_EQ(char16_t(system), platform::ansiToUnicode(uint8_t(byte))) << "byte " << byte;
    }
    struct Case {
        char16_t unit;
        bool representable;
        unsigned char byte;
    };
    const Case cases[] = {{u'A', true, 'A'},        {0x20AC, true, 0x80}, {0x0178, true, 0x9F},
                          {0x00E9, true, 0xE9},     {0x0416, false, 0},   {0x0100, false, 0}};
    for (const Case& c : cases) {
        unsigned char byte = 0;
        EXPECT_EQ(platform::unicodeToAnsi(c.unit, byte), c.representable) << int(c.unit);
        if (c.representable) {
            EXPECT_EQ(byte, c.byte);
        }
        BOOL defaulted = FALSE;
        char system = 0;
        const wchar_t wide = wchar_t(c.unit);
        WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &wide, 1, &system, 1, nullptr, &defaulted);
        EXPECT_EQ(!defaulted, c.representable) << int(c.unit);
    }
}

// Modules load by path from the folder named, never through the system's
// search (the program's own folder, PATH): a DLL beside the test program
// is not found as a module.
TEST(WindowsModules, LoadedOnlyFromTheFolderNamed) {
    TempFolder temp;
    const std::string modules = temp.path() + "\\modules";
    ASSERT_EQ(platform::createDirectory(modules.c_str()), 0);
    ASSERT_TRUE(CopyFileA(PH_TEST_MODULE, (modules + "\\Greeter.dll").c_str(), FALSE));

    platform::Module* module = platform::loadModule(modules + "/Greeter");
    ASSERT_NE(module, nullptr);
    using Init = void* (*)();
    auto init = reinterpret_cast<Init>(platform::moduleSymbol(module, "swf_module_init"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(*static_cast<int*>(init()), 36);
    EXPECT_EQ(platform::moduleSymbol(module, "missing_entry"), nullptr);
    platform::unloadModule(module);

    // The test module lies beside this program under its own name, where
    // the system's search finds it; as a module of the folder it is not.
    HMODULE beside = LoadLibraryA("PlatformTestModule.dll");
    EXPECT_NE(beside, nullptr);
    EXPECT_EQ(platform::loadModule(modules + "\\PlatformTestModule"), nullptr);
    if (beside)
        FreeLibrary(beside);
    EXPECT_EQ(platform::loadModule(""), nullptr);
    EXPECT_STREQ(platform::moduleSuffix(), ".dll");
}

TEST(WindowsDesktop, OpeningNothingFails) {
    // A target the shell cannot open reports failure; nothing is started.
    EXPECT_FALSE(platform::openWithDesktop(""));
    EXPECT_FALSE(platform::openWithDesktop("C:\\no such folder\\no such file.playhead-test"));
}

TEST(WindowsHost, PathsUseBackslashes) {
    EXPECT_EQ(platform::hostPath("a/b\\c.txt"), "a\\b\\c.txt");
    EXPECT_GT(platform::residentMemoryBytes(), 0u);
    EXPECT_GE(platform::processCpuSeconds(), platform::threadCpuSeconds() * 0.5);
}

}  // namespace
