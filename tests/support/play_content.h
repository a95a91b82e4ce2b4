// The game's content with the test courses laid over it: a folder made once per test process that
// links every entry of content/ (the game's scenes, templates, art …) and the test courses of
// tests/content/fixtures/play/courses as "test_courses", with a scene list of the game's scenes
// followed by those of tests/content/fixtures/play/scenes.json. The game's content itself holds only
// the game's scenes; tests that play the small one-mechanic courses load this folder instead.
#pragma once

#include <filesystem>

namespace plovane {

/// The folder (made on the first call, removed when the process ends).
const std::filesystem::path& PlayContentDir();

}  // namespace plovane
