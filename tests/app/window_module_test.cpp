// The window module: the program opens it next to itself in window mode and plays through it; a module
// it cannot open, or one without the entry, is an error naming the file.
#include "app/window_module.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "support/run_program.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

// What one attempt to run a module gave: the status returned and everything written to stderr
// meanwhile.
struct Refused {
    int status = -1;
    std::string err;
};
// Runs the module inside the test process, so a crash while loading would end the whole test
// program. GetCapturedStderr also ends the capture, which must happen before the next one starts.
Refused RunCapturingStderr(const fs::path& module) {
    testing::internal::CaptureStderr();
    Refused refused;
    refused.status = RunWindowModule(module, Options{});
    refused.err = testing::internal::GetCapturedStderr();
    return refused;
}

TEST(WindowModule, AModuleThatIsMissingOrNoLibraryIsReportedWithItsPathAndTheWindowsStatus) {
    const fs::path dir = test::MakeTempDir("module");
    std::ofstream(dir / "text.so") << "not a library\n";
    for (const fs::path& module : {dir / "missing.so", dir / "text.so"}) {
        const Refused refused = RunCapturingStderr(module);
        EXPECT_EQ(refused.status, ExitStatus::kWindowFailed) << module;
        const std::string prefix = "plovane: cannot load the window module " + module.string() + ": ";
        EXPECT_EQ(refused.err.rfind(prefix, 0), 0u) << refused.err;
        // Longer than the prefix plus one character, so a bare line break after the prefix does
        // not pass for a reason.
        EXPECT_GT(refused.err.size(), prefix.size() + 1) << "the loader's reason follows";
    }
    fs::remove_all(dir);
}

TEST(WindowModule, AModuleCutShortOrOfAnotherBuildIsOneLineNamingItNotACrash) {
    const fs::path real = fs::path(PLOVANE_BINARY).parent_path() / "plovane_window.so";
    const fs::path dir = test::MakeTempDir("module-cut");
    std::ifstream in(real, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        std::string name;
        fs::path file;
        std::string what;  // part of the one line
    };
    // Where the module's loadable segments end (past them lie only what the loader does not map).
    uintmax_t loaded = 0;
    // The headers are copied out with memcpy because the bytes of a string need not be aligned for
    // these structures.
    Elf64_Ehdr header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        // The program headers form a table starting at e_phoff. A segment's end in the file uses
        // p_filesz, not p_memsz, since zero-filled memory takes up no bytes of the file.
        std::memcpy(&segment, bytes.data() + header.e_phoff + size_t(i) * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            loaded = std::max<uintmax_t>(loaded, segment.p_offset + segment.p_filesz);
    }
    // Keeps every cut below inside the loaded part; a file cut beyond it would still hold all that
    // the loader maps.
    ASSERT_GT(loaded, 200u);
    std::vector<Case> cases;
    // An Elf64_Ehdr is 64 bytes, so cuts at 0, 10 and 63 are "too short", while 64 leaves a whole
    // header describing contents that are gone and gets the other message. The cut at loaded - 1
    // lacks a single mapped byte. Touching a mapped page that lies wholly past the end of its file
    // raises SIGBUS, so the length has to be checked before the loader maps the file.
    for (uintmax_t cut : {uintmax_t(0), uintmax_t(10), uintmax_t(63), uintmax_t(64), uintmax_t(200),
                          loaded / 2, loaded - 1}) {
        const fs::path file = dir / ("cut-" + std::to_string(cut) + ".so");
        std::ofstream(file, std::ios::binary) << bytes.substr(0, size_t(cut));
        cases.push_back(
            {"cut at " + std::to_string(cut), file, cut < 64 ? "too short" : "bytes long, but its"});
    }
    cases.push_back({"a directory", dir, "is not a regular file"});
    cases.push_back({"another build", PLOVANE_OTHER_BUILD_MODULE, "belongs to another build"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Refused refused = RunCapturingStderr(c.file);
        EXPECT_EQ(refused.status, ExitStatus::kWindowFailed);
        EXPECT_EQ(refused.err.rfind("plovane: ", 0), 0u) << refused.err;
        EXPECT_NE(refused.err.find(c.file.string()), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.what), std::string::npos) << refused.err;
        // Exactly one line break in all of stderr, so neither the loader nor a second message may
        // add a line.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    }
    fs::remove_all(dir);
}

TEST(WindowModule, ALibraryWithoutTheEntryIsReportedAndNotRun) {
    Dl_info info{};  // any library this process has loaded; none of them has the entry
    // dladdr names the file that contains the given address. Any function of a shared library
    // would do; this one supplies a library that is certain to load, so the failure can only come
    // from the missing entry.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info), 0);
    const Refused refused = RunCapturingStderr(info.dli_fname);
    EXPECT_EQ(refused.status, ExitStatus::kWindowFailed);
    EXPECT_NE(refused.err.find(std::string("the window module ") + info.dli_fname + " has no entry " +
                               kWindowModuleEntry),
              std::string::npos)
        << refused.err;
}

TEST(WindowModule, AModuleOfAnotherInterfaceVersionIsRefusedInOneLineBeforeItIsCalled) {
    const Refused refused = RunCapturingStderr(PLOVANE_OTHER_VERSION_MODULE);
    EXPECT_EQ(refused.status, ExitStatus::kWindowFailed);
    // Both version numbers derive from PLV_FRONTEND_VERSION, so the text keeps up when it is
    // raised, provided that the other module is still built for one version more.
    EXPECT_EQ(refused.err, std::string("plovane: the window module ") + PLOVANE_OTHER_VERSION_MODULE +
                               " belongs to another build: it speaks front end interface version " +
                               std::to_string(PLV_FRONTEND_VERSION + 1) + "; this program speaks version " +
                               std::to_string(PLV_FRONTEND_VERSION) + "\n");
}

TEST(WindowModule, TheProgramWithoutItsModuleSaysWhichFileItLookedFor) {
    const fs::path dir = test::MakeTempDir("lone");
    // Only the program is copied, so the module is absent from the directory where it looks, which
    // is its own and not the current one.
    fs::copy_file(PLOVANE_BINARY, dir / "plovane");
    const fs::path data = dir / "data";
    const std::string command = (dir / "plovane").string() + " --seconds 1 --data-dir " + data.string() +
                                " 2>" + (dir / "err").string();
    // std::system returns a wait status, not the exit status, so it is unpacked with WIFEXITED and
    // WEXITSTATUS below.
    const int status = std::system(command.c_str());
    std::ifstream errFile(dir / "err");
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitStatus::kWindowFailed) << status;
    EXPECT_NE(err.find("cannot load the window module " + (dir / "plovane_window.so").string()),
              std::string::npos)
        << err;
    // The data directory was never created, which shows that the module is loaded before the game
    // opens its store.
    EXPECT_FALSE(fs::exists(data)) << "nothing of the game starts";
    fs::remove_all(dir);
}

TEST(WindowModule, TheProgramDrawsItsFramesThroughTheModule) {
    // The final 0 keeps a video driver that is already set in the environment; the program started
    // below inherits the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const fs::path dir = test::MakeTempDir("moduleshot");
    auto run = test::RunProgram({"--screenshot", (dir / "shot.png").string(), "--at", "1", "--seed", "1",
                                 "--data-dir", (dir / "data").string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file has, which the 3 * i indexing
    // below depends on; n receives the file's own count.
    uint8_t* png = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    // Each pixel becomes one number, red in the high byte: (255, 128, 0) is 0xFF8000. A frame that
    // was merely cleared would leave a single entry.
    std::set<uint32_t> colours;
    for (int i = 0; i < w * h; ++i)
        colours.insert(uint32_t(png[3 * i]) << 16 | uint32_t(png[3 * i + 1]) << 8 | png[3 * i + 2]);
    stbi_image_free(png);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_GT(colours.size(), 16u) << "the loading screen's art, not a cleared frame";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plovane
