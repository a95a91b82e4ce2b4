/*
 * Assembles one folder from two content trees on the first request and hands out the same path
 * afterwards. Directory links stand in for the game's entries, while the two scene lists are
 * joined and written as a real file. The folder lives as long as a function-local static.
 */
#include "support/play_content.h"

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace plovane {

namespace {

namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return nlohmann::json::parse(in);
}

/// Owns the folder; removing it removes the links, never what they point at.
struct PlayContent {
    fs::path dir;

    PlayContent() {
        const fs::path game = PLOVANE_CONTENT_DIR;
        const fs::path fixtures = fs::path(PLOVANE_TEST_CONTENT_DIR) / "fixtures" / "play";
        dir = fs::temp_directory_path() / ("plovane-play-content-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left; creating a link over an
        // existing name would throw.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // scenes.json is not linked, because the write below would then go through the link into
        // the game's own file.
        for (const fs::directory_entry& entry : fs::directory_iterator(game))
            if (entry.path().filename() != "scenes.json")
                fs::create_directory_symlink(fs::absolute(entry.path()), dir / entry.path().filename());
        fs::create_directory_symlink(fs::absolute(fixtures / "courses"), dir / "test_courses");
        nlohmann::json scenes = ReadJson(game / "scenes.json");
        const nlohmann::json tests = ReadJson(fixtures / "scenes.json");
        for (const nlohmann::json& scene : tests.at("scenes")) scenes.at("scenes").push_back(scene);
        std::ofstream(dir / "scenes.json") << scenes.dump(1);
    }
    ~PlayContent() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

}  // namespace

const std::filesystem::path& PlayContentDir() {
    static const PlayContent content;
    return content.dir;
}

}  // namespace plovane
