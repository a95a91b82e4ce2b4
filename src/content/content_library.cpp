/*
 * Loads a content directory, checks it, and builds scenes and templates from it. A load first
 * tries the recorded check, which compares one key over the recorded files and leaves scene parts
 * and templates unparsed until a build needs them; failing that, it parses and builds them all
 * once to collect faults. Files are kept in files_ under their normalised paths and go from text
 * to JSON; some are released and read again later. Faults gather in errors_, from which a build
 * for play moves them to its own list. A scene's parts must be resolved before they are built, and
 * references after their nodes exist.
 */
#include "content/content_library.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "content/content_check_cache.h"
#include "content/content_hash.h"
#include "content/content_reader.h"
#include "content/game_component_readers.h"
#include "platform/core/bounded_file.h"
#include "platform/core/json_text.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"

namespace plovane {

namespace {
constexpr const char* kSceneList = "scenes.json";
constexpr const char* kTemplateDir = "templates";

constexpr size_t kLargestContentFile = 16 * kMebibyte;

/// The whole of the regular file at `path` in `text`; false, with *reason, when it cannot be read to
/// its end, is no regular file (a directory, a FIFO) or is larger than any content file may be.
bool ReadWhole(const std::filesystem::path& path, std::string& text, std::string* reason) {
    BoundedRead how;
    how.maxBytes = kLargestContentFile;
    return ReadBoundedFile(path, how, &text, reason) == BoundedReadResult::kRead;
}

// The first read and _reread both use this, so their digests can be compared.
std::string DigestOf(const std::string& text) {
    ContentHash digest;
    digest.Add(text);
    return digest.hex();
}

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path dir) : dir_(std::move(dir)) {
    RegisterPlatformComponentReaders(readers_);
    RegisterGameComponentReaders(readers_);
}

ContentLibrary::~ContentLibrary() = default;

std::unique_ptr<ContentLibrary> ContentLibrary::Load(const std::filesystem::path& contentDir,
                                                     std::string* error) {
    return Load(contentDir, error, GameContentRequirements());
}

std::unique_ptr<ContentLibrary> ContentLibrary::Load(const std::filesystem::path& contentDir,
                                                     std::string* error,
                                                     const ContentRequirements& requirements) {
    ContentLoadOptions options;
    options.requirements = &requirements;
    return Load(contentDir, error, options);
}

std::unique_ptr<ContentLibrary> ContentLibrary::Load(const std::filesystem::path& contentDir,
                                                     std::string* error, const ContentLoadOptions& options) {
    // Without requirements from the caller the game's own apply. The local keeps them alive for
    // the reference below.
    const ContentRequirements game = options.requirements ? ContentRequirements() : GameContentRequirements();
    const ContentRequirements& requirements = options.requirements ? *options.requirements : game;
    if (!options.checkCacheFile.empty()) {
        // The trusted attempt gets a library of its own, so when it fails, the files it read and
        // the faults it collected go with it and the full check starts afresh.
        std::unique_ptr<ContentLibrary> trusted(new ContentLibrary(contentDir));
        if (trusted->_loadTrusted(options.checkCacheFile, requirements)) return trusted;
    }
    std::unique_ptr<ContentLibrary> library(new ContentLibrary(contentDir));
    // Listed once, so that the templates read and the listing in the key agree even if the
    // directory changes meanwhile.
    const std::vector<std::filesystem::path> templateFiles = library->_templateFiles();
    library->_readSceneList(true);
    library->_readTemplates(templateFiles, true);
    library->_check(requirements);
    if (library->errors_.empty()) {
        // The key is taken after the check, when files_ holds the scene list, the templates, the
        // listed parts and their includes. Without a program identity a rebuilt program would go
        // unnoticed, so nothing is recorded.
        if (!options.checkCacheFile.empty() && !ContentCheckCache::ProgramIdentity().empty()) {
            ContentCheckCache::Record record{library->_key(requirements, templateFiles), {}};
            for (auto& [path, file] : library->files_) record.files.push_back(path);
            // The result can be ignored: without a record the next start checks in full.
            ContentCheckCache::Write(options.checkCacheFile, record);
        }
        return library;
    }
    if (error) *error = JoinContentErrors(library->errors_);
    return nullptr;
}

// The order matters: the recorded files are read, the key over them is compared, and only then is
// the scene list parsed. A false result carries no message, because the caller then runs the full
// check, which reports what is wrong, if anything is.
bool ContentLibrary::_loadTrusted(const std::filesystem::path& cacheFile,
                                  const ContentRequirements& requirements) {
    if (ContentCheckCache::ProgramIdentity().empty()) return false;
    std::optional<ContentCheckCache::Record> record = ContentCheckCache::Read(cacheFile);
    if (!record) return false;
    for (const std::string& path : record->files)
        if (!_read(path, "", "", true)) return false;
    // The record names only the files of the earlier check. Listing the directory again lets a
    // template added since then change the key.
    const std::vector<std::filesystem::path> templateFiles = _templateFiles();
    if (_key(requirements, templateFiles) != record->key) return false;
    _readSceneList(false);
    _readTemplates(templateFiles, false);
    return errors_.empty();
}

// Hashes what the outcome of a check depends on. The words before the names keep the kinds apart:
// a scene and a template both named 'Shop' add 'scene Shop' and 'template Shop', so moving the
// name between the lists changes the key. The relevant files must already be in files_, since no
// others are hashed.
std::string ContentLibrary::_key(const ContentRequirements& requirements,
                                 const std::vector<std::filesystem::path>& templateFiles) const {
    ContentHash hash;
    hash.Add(ContentCheckCache::ProgramIdentity());
    for (const std::string& scene : requirements.scenes()) hash.Add("scene " + scene);
    for (const std::string& name : requirements.templates()) hash.Add("template " + name);
    for (auto& [prefix, paths] : requirements.nodes()) {
        hash.Add("nodes " + prefix);
        for (const std::string& path : paths) hash.Add(path);
    }
    for (const std::filesystem::path& path : templateFiles) hash.Add("listed " + path.generic_string());
    _addFileDigests(hash);
    return hash.hex();
}

// Leaves out the program and the requirements. It uses the digests stored at the first read, so
// releasing a file does not change the result.
std::string ContentLibrary::playDigest() const {
    ContentHash hash;
    _addFileDigests(hash);
    return hash.hex();
}

void ContentLibrary::_addFileDigests(ContentHash& hash) const {
    for (auto& [path, file] : files_) {
        hash.Add(path);
        hash.Add(file->readable ? file->digest : "unreadable");
    }
}

// Reads a file at its first request and answers later ones from files_. `from` and `pointer` say
// where the path was named, for the error message. Null means a bad path or an unreadable file;
// the latter is remembered too, so it is reported at most once.
ContentLibrary::ContentFile* ContentLibrary::_read(const std::string& relative, const std::string& from,
                                                   const std::string& pointer, bool quiet) {
    // Normalising before the test catches a path that climbs out by a detour:
    // 'courses/../../x.json' becomes '../x.json' and is refused, while 'courses/../a.json' becomes
    // 'a.json' and shares that file's entry.
    std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    if (relative.empty() || path.is_absolute() || path.begin()->string() == "..") {
        if (!quiet)
            errors_.push_back(
                {from, pointer, "'" + relative + "' is not a path inside the content directory"});
        return nullptr;
    }
    std::string key = path.generic_string();
    auto found = files_.find(key);
    if (found != files_.end()) return found->second->readable ? found->second.get() : nullptr;

    auto file = std::make_unique<ContentFile>();
    file->display = (dir_ / path).string();
    file->singleUse = singleUse_.count(key) > 0;
    ContentFile* raw = file.get();
    // Stored before the read, so that a failure is remembered as well. `raw` stays valid, as the
    // file itself does not move.
    files_[key] = std::move(file);
    std::string reason;
    raw->readable = ReadWhole(dir_ / path, raw->text, &reason);
    if (!raw->readable) {
        raw->text.clear();
        if (!quiet) errors_.push_back({from, pointer, "cannot read '" + raw->display + "': it " + reason});
        return nullptr;
    }
    raw->digest = DigestOf(raw->text);
    return raw;
}

// Parses a file once and remembers the outcome: after a failure, later calls return false without
// a second error. A released file is first read from disk again. The text is freed right after
// parsing, whether or not that succeeded.
bool ContentLibrary::_parse(ContentFile& file) {
    if (file.parseTried) return file.parsed;
    file.parseTried = true;
    if (file.released && !_reread(file)) return false;
    JsonTextFailure failure;
    std::optional<nlohmann::json> parsed = ParseJsonText(file.text, &failure);
    std::string().swap(file.text);
    if (!parsed) {
        errors_.push_back({file.display, failure.pointer, "not valid JSON: " + failure.reason});
        return false;
    }
    file.json = std::move(*parsed);
    if (!file.json.is_object()) {
        errors_.push_back(
            {file.display, "/", std::string("expected an object, got ") + file.json.type_name()});
        return false;
    }
    file.parsed = true;
    return true;
}

// Frees the text and JSON of a single-use file but keeps its digest and header values. Resetting
// parseTried lets _parse run again, and `released` tells it to fetch the text first. A file that
// failed to parse is left alone, since another try would report its fault again.
void ContentLibrary::_release(ContentFile& file) {
    if (!file.readable || !file.singleUse || (file.parseTried && !file.parsed)) return;
    nlohmann::json().swap(file.json);
    std::string().swap(file.text);
    file.parsed = file.parseTried = false;
    file.released = true;
}

// Accepts the new text only if its digest equals that of the first read, because the header values
// kept in the file came from those bytes. On failure parseTried is already set, so the file stays
// unusable and the error is not repeated.
bool ContentLibrary::_reread(ContentFile& file) {
    file.released = false;
    std::string text;
    std::string reason;
    if (!ReadWhole(file.display, text, &reason)) {
        errors_.push_back({file.display, "/", "cannot read it again: it " + reason});
        return false;
    }
    if (DigestOf(text) != file.digest) {
        errors_.push_back(
            {file.display, "/", "changed since the program started (restart it to use the change)"});
        return false;
    }
    file.text = std::move(text);
    return true;
}

// A file is single-use when the scene list names it exactly once over all scenes. Paths are
// normalised first, so 'a.json' in one scene and './a.json' in another count as 2 and the file is
// kept. Includes are not counted, so a file reached only through an include is never released.
void ContentLibrary::_markSingleUse() {
    std::map<std::string, int> listings;
    for (const SceneEntry& entry : scenes_)
        for (auto& [path, at] : entry.listed)
            ++listings[std::filesystem::path(path).lexically_normal().generic_string()];
    for (auto& [path, count] : listings)
        if (count == 1) singleUse_.insert(path);
    // Files read earlier, such as those named by a check record, got their flag while the set was
    // still empty.
    for (auto& [path, file] : files_) file->singleUse = singleUse_.count(path) > 0;
}

ContentLibrary::ContentFile* ContentLibrary::_readParsed(const std::string& relative, const std::string& from,
                                                         const std::string& pointer) {
    ContentFile* file = _read(relative, from, pointer);
    return file && _parse(*file) ? file : nullptr;
}

// Notes each scene's files and where they are named, without opening them; _resolveParts does that
// later and uses the noted pointers in its errors. An entry with faults is still added, so that
// one pass can report several.
void ContentLibrary::_readSceneList(bool forCheck) {
    std::string listName = (dir_ / kSceneList).string();
    ContentFile* list = _readParsed(kSceneList, listName, "/");
    if (!list) return;
    ContentReader r(list->json, list->display, "", errors_);
    if (!r.Has("scenes")) r.Error("scenes", "missing");
    r.ObjectList("scenes", [&](ContentReader& item, size_t) {
        SceneEntry entry;
        entry.name = item.RequiredString("name");
        for (const SceneEntry& other : scenes_)
            if (!entry.name.empty() && other.name == entry.name)
                item.Error("name", "a second scene named '" + entry.name + "'");
        std::vector<std::pair<std::string, std::string>>& files = entry.listed;
        if (const nlohmann::json* file = item.Raw("file"); !file) {
            item.Error("file", "missing");
        } else if (file->is_string()) {
            files.emplace_back(file->get<std::string>(), item.PointerOf("file"));
        } else if (file->is_array() && !file->empty()) {
            item.ForEach("file", [&](const nlohmann::json& path, const std::string& at) {
                if (path.is_string())
                    files.emplace_back(path.get<std::string>(), at);
                else
                    errors_.push_back({list->display, at, "expected a file path, got " + path.dump()});
            });
        } else {
            // An empty list ends up here too, as a scene needs at least one file.
            item.Error("file", "expected a file path or a list of them, got " + file->dump());
        }
        scenes_.push_back(std::move(entry));
    });
    r.Finish();
    _markSingleUse();
    // The check parses, reads and builds each scene's files in turn and lets a course's JSON go once
    // its scene is checked: each file is parsed once, and the content is never held parsed at once.
    if (forCheck) return;
    // Their text was needed only for the digest.
    for (auto& [path, file] : files_) _release(*file);
}

// Opens the listed files and flattens them, with their includes, into entry.parts. This happens
// once for a scene, at the check or at its first build. A file that cannot be used clears
// `complete`, which stops the check from also reporting the nodes it would have supplied.
void ContentLibrary::_resolveParts(SceneEntry& entry) {
    if (entry.resolved) return;
    entry.resolved = true;
    const std::string listName = (dir_ / kSceneList).string();
    std::vector<ContentFile*> including;
    for (auto& [path, at] : entry.listed) {
        ContentFile* part = _readParsed(path, listName, at);
        // Overwritten at each turn, so the last listed file is the one named in faults about the
        // scene as a whole.
        entry.ownFile = part ? part->display : (dir_ / path).string();
        if (part)
            _addPart(entry, *part, including);
        else
            entry.complete = false;
    }
}

// Reads the fields other than the nodes into the ContentFile, where they outlast a release of the
// JSON. Doing so once also means that a part shared by several scenes reports its header faults
// once.
void ContentLibrary::_readSceneHeader(ContentFile& file) {
    if (file.headerRead) return;
    file.headerRead = true;
    ContentReader r(file.json, file.display, "", errors_);
    // The empty callback only marks the field as asked for, so that it is not reported as unknown.
    r.ForEach("nodes", [](const nlohmann::json&, const std::string&) {});  // built later, part by part
    if (r.Has("sky")) file.sky = r.Sky("sky", SkyMaterial{});
    if (r.Has("skyBox")) {
        file.skyBox = r.SkyList("skyBox");
        if (file.skyBox->size() != 2 && !r.failed()) r.Error("skyBox", "expected 2 skies (day and dusk)");
    }
    if (r.Has("gravity")) file.gravity = r.Vec3("gravity", {0, -9.81f, 0});
    if (const nlohmann::json* course = r.Raw("course")) {
        // The course's faults go into the shared list, so an unchanged length means that this
        // course had none.
        size_t before = errors_.size();
        file.course = CourseBuilder::Read(*course, file.display, "/course", errors_);
        file.courseValid = errors_.size() == before;
    }
    r.ForEach("include", [&](const nlohmann::json& path, const std::string& at) {
        if (path.is_string())
            file.includes.emplace_back(path.get<std::string>(), at);
        else
            errors_.push_back({file.display, at, "expected a file path, got " + path.dump()});
    });
    r.Finish();
}

// Adds the includes first and then the file itself, so that its own sky, skies and gravity replace
// theirs. If a course includes common.json, the parts become common, course, and a gravity set in
// the course wins. `including` is the chain of files being added, from the listed file down to
// this one.
void ContentLibrary::_addPart(SceneEntry& scene, ContentFile& file, std::vector<ContentFile*>& including) {
    _readSceneHeader(file);
    if (!file.courseValid)
        scene.complete = false;  // its faults are reported; missing nodes would repeat them
    including.push_back(&file);
    for (auto& [path, at] : file.includes) {
        ContentFile* included = _readParsed(path, file.display, at);
        if (!included) {
            scene.complete = false;
            continue;
        }
        // A file in the chain would include itself without end; one already in the parts would
        // have its nodes built twice. Both are refused before the call.
        if (std::find(including.begin(), including.end(), included) != including.end()) {
            errors_.push_back({file.display, at, "'" + path + "' includes itself"});
        } else if (std::find(scene.parts.begin(), scene.parts.end(), included) != scene.parts.end()) {
            errors_.push_back(
                {file.display, at, "'" + path + "' is already part of scene '" + scene.name + "'"});
        } else {
            _addPart(scene, *included, including);
        }
    }
    including.pop_back();
    // Includes were tested before the call, so this catches a file named by the scene list that is
    // already in the scene.
    if (std::find(scene.parts.begin(), scene.parts.end(), &file) != scene.parts.end()) {
        errors_.push_back({(dir_ / kSceneList).string(), "/scenes",
                           "'" + file.display + "' is listed twice for scene '" + scene.name + "'"});
        return;
    }
    scene.parts.push_back(&file);
    if (file.sky) scene.sky = file.sky;
    if (file.skyBox) scene.skyBox = file.skyBox;
    if (file.gravity) scene.gravity = file.gravity;
}

std::vector<std::filesystem::path> ContentLibrary::_templateFiles() const {
    std::filesystem::path root = dir_ / kTemplateDir;
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::is_directory(root, ec)) return found;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
    // Directory order is unspecified, and the key hashes these paths in sequence, so the same
    // files must come in the same order at each start.
    std::sort(found.begin(), found.end());
    return found;
}

void ContentLibrary::_readTemplates(const std::vector<std::filesystem::path>& found, bool parse) {
    std::filesystem::path root = dir_ / kTemplateDir;
    for (const std::filesystem::path& path : found) {
        std::filesystem::path relative = path.lexically_relative(dir_);
        // The name is the path below the template directory without its extension:
        // templates/ui/Button.json becomes 'ui/Button'.
        std::string name = path.lexically_relative(root).replace_extension().generic_string();
        ContentFile* file = _read(relative.generic_string(), path.string(), "/");
        // A file that cannot be read, or parsed when that is asked for, gets no entry and counts
        // as no template.
        if (!file || (parse && !_parse(*file))) continue;
        TemplateEntry& entry = templates_[name];
        entry.file = file;
        entry.source = NodeBuilder::TemplateSource{};
        // Stays null when parsing was put off, until _templateOrNull fills it in.
        entry.source.node = file->parsed ? &file->json : nullptr;
        entry.source.file = file->display;
    }
}

// Parses the template's file at first use if the load did not. A failed parse puts its fault in
// errors_ and gives null, as an unknown name does.
const NodeBuilder::TemplateSource* ContentLibrary::_templateOrNull(const std::string& name) {
    auto it = templates_.find(name);
    if (it == templates_.end()) return nullptr;
    TemplateEntry& entry = it->second;
    if (!entry.source.node && _parse(*entry.file)) entry.source.node = &entry.file->json;
    return entry.source.node ? &entry.source : nullptr;
}

// Moves the pending faults to the caller's list. Without the clearing, one build's faults would
// turn up again in the next.
void ContentLibrary::_collectErrors(std::vector<ContentError>& errors) {
    errors.insert(errors.end(), std::make_move_iterator(errors_.begin()),
                  std::make_move_iterator(errors_.end()));
    errors_.clear();
}

void ContentLibrary::_recordOrigin(const Node& node, const NodeBuilder::Origin& origin,
                                   std::unordered_map<const Node*, NodeBuilder::Origin>& origins) {
    // The root alone: a node with no origin of its own has its nearest recorded ancestor's.
    origins[&node] = origin;
}

// The builder refers to this library and to `errors`, so it must outlive neither. Only builders
// for play trust keys and put templates off; those of the check do neither.
NodeBuilder ContentLibrary::_builder(std::vector<ContentError>& errors, bool forPlay) {
    NodeBuilder builder(
        readers_, [this](const std::string& name) { return _templateOrNull(name); }, errors);
    if (!forPlay) return builder;
    builder.TrustKeys();
    // The filler can run after the build has returned, so it holds the library weakly through
    // self_ and does nothing once the library is gone.
    builder.DeferTemplatesTo([self = std::weak_ptr<ContentLibrary*>(self_)](const std::string& name) {
        return std::make_shared<const std::function<void(Node&)>>([self, name](Node& node) {
            if (std::shared_ptr<ContentLibrary*> library = self.lock())
                (*library)->_buildDeferred(node, name);
        });
    });
    return builder;
}

// Fills a node whose template was put off. No caller is there to take an error, so the faults are
// printed.
void ContentLibrary::_buildDeferred(Node& node, const std::string& name) {
    std::vector<ContentError> errors;
    NodeBuilder builder = _builder(errors, true);
    builder.FillFromTemplate(node, name);
    builder.ResolveReferences();
    _collectErrors(errors);
    for (const ContentError& e : errors) std::fprintf(stderr, "content error: %s\n", e.Message().c_str());
}

// Made once and shared by later builds. Skins are counted from 0 to the first missing number: with
// templates 0, 1 and 3 the count is 2, and number 3 is not used. A piece is built when the source
// asks for it.
std::shared_ptr<StairSkinSource> ContentLibrary::_stairSkinSource() {
    if (stairSkins_) return stairSkins_;
    size_t count = 0;
    while (templates_.count(CourseBuilder::kStairSkinTemplatePrefix + std::to_string(count))) ++count;
    stairSkins_ =
        std::make_shared<StairSkinSource>(count, [self = std::weak_ptr<ContentLibrary*>(self_)](size_t skin) {
            std::shared_ptr<ContentLibrary*> library = self.lock();
            std::string error;
            std::unique_ptr<Node> piece =
                library ? (*library)->BuildTemplate(
                              CourseBuilder::kStairSkinTemplatePrefix + std::to_string(skin), &error)
                        : nullptr;
            if (!error.empty()) std::fprintf(stderr, "content error: %s\n", error.c_str());
            return piece;
        });
    return stairSkins_;
}

std::vector<std::unique_ptr<Node>> ContentLibrary::_buildStairSkins(const SceneEntry& entry) {
    // The stair skins' unit pieces, for the courses' decorative stairs (their faults are the templates').
    std::vector<std::unique_ptr<Node>> pieces;
    // Without a sound course nothing needs the pieces, and the empty result makes _check try again
    // at the next scene.
    bool anyCourse = std::any_of(entry.parts.begin(), entry.parts.end(),
                                 [](const ContentFile* part) { return part->course && part->courseValid; });
    if (!anyCourse) return pieces;
    std::vector<ContentError> ignored;
    NodeBuilder builder = _builder(ignored);
    for (int skin = 0;; ++skin) {
        std::string name = CourseBuilder::kStairSkinTemplatePrefix + std::to_string(skin);
        if (!templates_.count(name)) break;
        if (auto piece = builder.BuildTemplate(name, name, "/")) pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Builds the course's roots first and then the nodes in file order, which decides the root found
// when two share a name. Parse faults go to errors_, not to the builder's list, and resolving
// references is left to the caller.
std::vector<std::unique_ptr<Node>> ContentLibrary::_buildPart(ContentFile& part,
                                                              std::shared_ptr<StairSkinSource> stairSkins,
                                                              NodeBuilder& builder, Origins* origins) {
    std::vector<std::unique_ptr<Node>> roots;
    if (!_parse(part)) return roots;  // a released file read again; its fault is reported
    if (part.course && part.courseValid)
        for (auto& root : CourseBuilder::Build(*part.course, stairSkins)) {
            // Course roots do not pass through the builder, so their origin is recorded here.
            if (origins) _recordOrigin(*root, {part.display, "/course"}, *origins);
            roots.push_back(std::move(root));
        }
    auto nodes = part.json.find("nodes");
    if (nodes == part.json.end() || !nodes->is_array()) return roots;
    for (size_t i = 0; i < nodes->size(); ++i)
        if (auto root = builder.BuildNode((*nodes)[i], part.display, JsonPointerChild("/nodes", i)))
            roots.push_back(std::move(root));
    return roots;
}

void ContentLibrary::_build(SceneEntry& entry, Scene& scene, std::vector<ContentError>& errors) {
    // Parts not read at load (the check cache vouched for them) are read now; their faults, which a
    // changed program could only find here, are this build's.
    _resolveParts(entry);
    _collectErrors(errors);
    NodeBuilder builder = _builder(errors, true);
    // Frees the previous scene's single-use files. Building the same scene again skips this, so
    // its files need not be read again.
    if (lastBuilt_ && lastBuilt_ != &entry)
        for (ContentFile* part : lastBuilt_->parts) _release(*part);
    lastBuilt_ = &entry;
    for (ContentFile* part : entry.parts)
        for (auto& root : _buildPart(*part, _stairSkinSource(), builder, nullptr))
            scene.AdoptRoot(std::move(root));
    // Comes after the loop, so that the nodes of all parts exist when references are looked up.
    builder.ResolveReferences();
    if (entry.skyBox) SetLevelSkies(scene, *entry.skyBox);
    if (entry.sky) scene.SetSky(*entry.sky);
    if (entry.gravity) scene.SetGravity(*entry.gravity);
}

// Finds faults by building: first the required names, then each template on its own, then each
// scene with its required nodes. What is built is discarded; the result is what errors_ holds.
void ContentLibrary::_check(const ContentRequirements& requirements) {
    for (const std::string& name : requirements.scenes())
        if (std::none_of(scenes_.begin(), scenes_.end(), [&](const SceneEntry& e) { return e.name == name; }))
            errors_.push_back({(dir_ / kSceneList).string(), "/scenes",
                               "missing: the game needs the scene '" + name + "'"});
    for (const std::string& name : requirements.templates())
        if (!templates_.count(name))
            errors_.push_back({(dir_ / kTemplateDir / (name + ".json")).string(), "/",
                               "missing: the game needs the template '" + name + "'"});
    for (auto& [name, entry] : templates_) {
        NodeBuilder builder = _builder(errors_);
        std::unique_ptr<Node> built = builder.BuildTemplate(name, entry.source.file, "/");
        builder.ResolveReferences();  // the references inside a template lead inside it
    }
    // A part builds the same nodes, with the same faults, in every scene that lists it, and a node
    // reference never leads out of its root's tree: so each part file is built and checked once, and
    // a scene's required nodes are looked up in the roots of its parts, in build order. A part of one
    // scene alone (a course) goes, built and parsed, once that scene is checked.
    struct BuiltPart {
        std::vector<std::unique_ptr<Node>> roots;
        Origins origins;
    };
    // Growing this map does not move its elements, which the builder's pointer to b.origins and
    // the pointers collected from earlier parts rely on.
    std::unordered_map<const ContentFile*, BuiltPart> built;
    std::vector<std::unique_ptr<Node>> skinPieces;
    std::vector<const Node*> stairSkins;
    bool skinsBuilt = false;
    for (SceneEntry& entry : scenes_) {
        _resolveParts(entry);
        // Tried at each scene until one yields pieces. They then stay in skinPieces for the
        // remaining scenes, whose courses only borrow them.
        if (!skinsBuilt) {
            skinPieces = _buildStairSkins(entry);
            skinsBuilt = !skinPieces.empty();
            stairSkins.clear();
            for (auto& piece : skinPieces) stairSkins.push_back(piece.get());
        }
        std::vector<const Node*> roots;
        std::vector<const Origins*> origins;
        for (ContentFile* part : entry.parts) {
            // An entry that is already there was built for an earlier scene; its roots serve
            // again.
            auto [at, fresh] = built.try_emplace(part);
            BuiltPart& b = at->second;
            if (fresh) {
                NodeBuilder builder = _builder(errors_);
                builder.RecordOriginsIn(&b.origins);
                b.roots = _buildPart(*part, StairSkinSource::Borrowing(stairSkins), builder, &b.origins);
                builder.ResolveReferences();
            }
            for (auto& root : b.roots) roots.push_back(root.get());
            origins.push_back(&b.origins);
        }
        // A file that did not parse has been reported; the nodes it lacks would only repeat that.
        if (entry.complete) _checkRequiredNodes(entry, roots, requirements.NodesFor(entry.name), origins);
        // Must follow the node check, because `roots` and `origins` point into the parts erased
        // here.
        for (ContentFile* part : entry.parts)
            if (part->singleUse) {
                built.erase(part);
                _release(*part);
            }
    }
}

// Follows each path down from a root: 'Canvas/Panel/Play' looks for the root 'Canvas', then the
// child 'Panel', then 'Play'. The first missing step is reported and ends that path, as the steps
// below it would be missing too.
void ContentLibrary::_checkRequiredNodes(const SceneEntry& entry, const std::vector<const Node*>& roots,
                                         const std::vector<std::string>& paths,
                                         const std::vector<const Origins*>& origins) {
    for (const std::string& path : paths) {
        std::string rootName = path.substr(0, path.find('/'));
        const Node* deepest = nullptr;
        // The first root of that name in build order is taken; a later one of the same name is not
        // tried.
        for (const Node* root : roots)
            if (root->name() == rootName) {
                deepest = root;
                break;
            }
        if (!deepest) {
            errors_.push_back({entry.ownFile, "/nodes",
                               "scene '" + entry.name + "' has no root node '" + rootName +
                                   "' (the game needs '" + path + "')"});
            continue;
        }
        // Walk down as far as the path exists, to name the node where it stops.
        std::string rest = path.size() > rootName.size() ? path.substr(rootName.size() + 1) : "";
        std::stringstream parts(rest);
        std::string part;
        while (std::getline(parts, part, '/')) {
            if (part.empty()) continue;
            const Node* next = deepest->FindOrNull(part);
            if (!next) {
                NodeBuilder::Origin at{entry.ownFile, "/nodes"};
                bool found = false;
                // Not every node has a recorded origin, so the search climbs from the deepest node
                // found to the nearest one that has. If there is none, the fault is put on the
                // scene's own file.
                for (const Node* n = deepest; n && !found; n = n->parent())
                    for (const Origins* part : origins)
                        if (auto origin = part->find(n); origin != part->end()) {
                            at = origin->second;
                            found = true;
                        }
                errors_.push_back({at.file, at.pointer,
                                   "node '" + deepest->PathForMessages() + "' has no child '" + part +
                                       "' (the game needs '" + path + "')"});
                break;
            }
            deepest = next;
        }
    }
}

void ContentLibrary::RegisterScenes(SceneManager& scenes) const {
    for (const SceneEntry& entry : scenes_) scenes.RegisterScene(entry.name);
}

std::vector<std::string> ContentLibrary::sceneNames() const {
    std::vector<std::string> names;
    for (const SceneEntry& entry : scenes_) names.push_back(entry.name);
    return names;
}

std::vector<std::string> ContentLibrary::templateNames() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : templates_) names.push_back(name);
    return names;
}

// Builds straight into the caller's scene, so after a false result the scene may already hold the
// nodes that did build.
bool ContentLibrary::BuildScene(const std::string& name, Scene& scene, std::string* error) {
    auto entry = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& e) { return e.name == name; });
    if (entry == scenes_.end()) {
        if (error) *error = (dir_ / kSceneList).string() + ": /scenes: no scene '" + name + "'";
        return false;
    }
    std::vector<ContentError> errors;
    _build(*entry, scene, errors);
    // Files parsed during the build leave their faults in errors_, so these are collected once
    // more before success is decided.
    _collectErrors(errors);
    if (errors.empty()) return true;
    if (error) *error = JoinContentErrors(errors);
    return false;
}

// With any fault the tree built so far is destroyed and null returned, unlike BuildScene, which
// leaves its nodes in the scene. A template put off inside the tree is not covered: its faults are
// printed when it is filled.
std::unique_ptr<Node> ContentLibrary::BuildTemplate(const std::string& resourceName, std::string* error) {
    std::vector<ContentError> errors;
    NodeBuilder builder = _builder(errors, true);
    std::unique_ptr<Node> built = builder.BuildTemplate(resourceName, (dir_ / kTemplateDir).string(), "/");
    builder.ResolveReferences();
    _collectErrors(errors);
    if (errors.empty()) return built;
    if (error) *error = JoinContentErrors(errors);
    return nullptr;
}

}  // namespace plovane
