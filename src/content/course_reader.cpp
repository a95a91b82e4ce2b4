/*
 * Turns the JSON of a course into a plain Course, and each one-key entry of its segment list into
 * a CourseSegment. The key of an entry picks the kind, and a switch on that kind reads the value
 * with its own defaults and ranges. Faults go to a shared error list and reading carries on with
 * defaults, so one pass can report several of them. A course can therefore come back filled with
 * fallbacks, and only an error list that has not grown tells that it was read in full.
 */
#include "content/course_reader.h"

#include <functional>

#include "content/content_reader.h"

namespace plovane {

namespace {

using Kind = CourseSegment::Kind;

// The kinds a course file can name. A kind left out here is reported as unknown even if
// CourseSegmentName and ReadSegmentValue handle it. The order is also that of the names in the
// unknown-segment message.
constexpr Kind kKinds[] = {Kind::Floor,  Kind::Wall,   Kind::Gap,     Kind::Stairs,    Kind::Coins,
                           Kind::Gift,   Kind::Tip,    Kind::JumpPad, Kind::Obstacle,  Kind::Spinner,
                           Kind::Slider, Kind::Corner, Kind::Finish,  Kind::VictoryRun};
constexpr const char* kTipNames[] = {"TipStair", "TipObstacle", "TipJump", "TipJump2"};
constexpr float kMinWallHeight = 0.5f;  // a wall on a wall rises at least this much (the checker's rule)

// The value as JSON text for a message, at most 40 characters long: a text of 41 keeps its first
// 37 and gets three dots.
std::string Shown(const nlohmann::json& value) {
    std::string text = value.dump();
    return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

/// A length given as a number or as {"length": …} (with `extra` reading the object's other fields).
/// Objects only when `extra` is given: {"obstacle": 0.5} would not say which size it means.
float ReadLength(ContentReader& seg, const char* key, const nlohmann::json& value, float fallback, float min,
                 float max, bool required, const std::function<void(ContentReader&)>& extra = {}) {
    // A plain number is read under the segment's own key, so a range error points at that key
    // rather than at a "length" inside it.
    if (value.is_number() && !extra) return seg.Float(key, fallback, min, max);
    if (!value.is_object()) {
        seg.Error(key, std::string(extra ? "expected an object" : "expected a length or an object") +
                           ", got " + Shown(value));
        // The error is recorded by now; the fallback only lets the rest of the course be read.
        return fallback;
    }
    float length = fallback;
    seg.Object(key, [&](ContentReader& f) {
        // Float gives the default for an absent key without an error, so a required length has to
        // be asked for with Has first.
        if (required && !f.Has("length")) f.Error("length", "missing");
        length = f.Float("length", fallback, min, max);
        // Runs on the same nested reader as "length", so the fields it asks for count as known
        // when that reader's keys are checked.
        if (extra) extra(f);
    });
    return length;
}

// Fills the fields of `s` that belong to `kind` and leaves the others at their defaults. Defaults
// for the extra fields are set before ReadLength because the lambdas pass the current value as the
// fallback: {"obstacle": {}} gives height 0.7 and length 0.4.
void ReadSegmentValue(ContentReader& seg, const std::string& key, Kind kind, const nlohmann::json& value,
                      CourseSegment& s) {
    switch (kind) {
        case Kind::Floor:
            s.length = ReadLength(seg, "floor", value, 8, 1, 300, true);
            break;
        case Kind::Gap:
            s.length = ReadLength(seg, "gap", value, 3, 0.5f, 12, true);
            break;
        case Kind::Wall:
            s.length = ReadLength(seg, "wall", value, 3, 0.5f, 60, false, [&](ContentReader& f) {
                if (!f.Has("height")) f.Error("height", "missing");
                s.height = f.Float("height", 1, kMinWallHeight, 12);
            });
            break;
        case Kind::Obstacle:
            s.height = 0.7f;
            s.length = ReadLength(seg, "obstacle", value, 0.4f, 0.2f, 3, false,
                                  [&](ContentReader& f) { s.height = f.Float("height", s.height, 0.2f, 3); });
            break;
        case Kind::Spinner:
            s.height = 0.7f;
            s.speed = 2;
            s.length = ReadLength(seg, "spinner", value, 2, 1, 4, false, [&](ContentReader& f) {
                s.height = f.Float("height", s.height, 0.3f, 2);
                s.speed = f.Float("speed", s.speed, -10, 10);
                // The range -10 to 10 lets a spinner turn either way but also contains 0, which is
                // refused here. A speed of the wrong type falls back to 2 and so gets no second
                // message.
                if (s.speed == 0) f.Error("speed", "a spinner turns: give a speed other than 0");
            });
            break;
        case Kind::Slider:
            s.height = 0.8f;
            s.speed = 0.04f;
            s.travel = 1.2f;
            s.length = ReadLength(seg, "slider", value, 0.5f, 0.2f, 3, false, [&](ContentReader& f) {
                s.height = f.Float("height", s.height, 0.2f, 3);
                s.travel = f.Float("travel", s.travel, 0.2f, 4);
                s.speed = f.Float("speed", s.speed, 0.005f, 0.5f);
            });
            break;
        case Kind::JumpPad:
            // The lambda reads nothing, yet passing it makes ReadLength refuse a bare number:
            // {"jumpPad": 2} is an error, {"jumpPad": {"length": 2}} is read.
            s.length = ReadLength(seg, "jumpPad", value, 1.5f, 1, 4, false, [](ContentReader&) {});
            break;
        case Kind::Stairs:
            s.count = seg.Int("stairs", 1, 1, 40);
            break;
        case Kind::Coins:
            s.count = seg.Int("coins", 1, 1, 60);
            break;
        case Kind::Tip: {
            // The fallback -1 keeps an unreadable name apart from index 0, though both end up as
            // the first name. The list spells out each index, so a name added to kTipNames must be
            // added here too.
            int tip = seg.Choice("tip", -1, {kTipNames[0], kTipNames[1], kTipNames[2], kTipNames[3]});
            s.tip = tip >= 0 ? kTipNames[tip] : kTipNames[0];
            break;
        }
        case Kind::Corner:
            s.turn = seg.Choice("corner", 0, {"left", "right"}) == 0 ? -1 : 1;
            break;
        case Kind::Gift:
        case Kind::Finish:
            // These kinds have no fields: the value is an empty object, and a key inside it is
            // reported as unknown by the nested reader.
            seg.Object(key, [](ContentReader&) {});
            break;
        case Kind::VictoryRun:
            s.count = 5;
            s.box = true;
            seg.Object(key, [&](ContentReader& f) {
                s.count = f.Int("platforms", s.count, 1, 12);
                s.box = f.Bool("box", s.box);
            });
            break;
    }
}

}  // namespace

// Used both to match the keys of a file and to list the known ones in messages, so changing a name
// here changes what course files must say.
const char* CourseSegmentName(Kind kind) {
    switch (kind) {
        case Kind::Floor:
            return "floor";
        case Kind::Wall:
            return "wall";
        case Kind::Gap:
            return "gap";
        case Kind::Stairs:
            return "stairs";
        case Kind::Coins:
            return "coins";
        case Kind::Gift:
            return "gift";
        case Kind::Tip:
            return "tip";
        case Kind::JumpPad:
            return "jumpPad";
        case Kind::Obstacle:
            return "obstacle";
        case Kind::Spinner:
            return "spinner";
        case Kind::Slider:
            return "slider";
        case Kind::Corner:
            return "corner";
        case Kind::Finish:
            return "finish";
        case Kind::VictoryRun:
            return "victoryRun";
    }
    return "?";
}

// Each read passes the field's present value as its fallback, so the defaults stay in Course and
// CourseLook: a width of 12 is out of range, records an error and leaves 4.
Course CourseReader::Read(const nlohmann::json& json, const std::string& file, const std::string& pointer,
                          std::vector<ContentError>& errors) {
    Course course;
    if (!json.is_object()) {
        errors.push_back({file, pointer, "expected a course object, got " + Shown(json)});
        return course;
    }
    ContentReader r(json, file, pointer, errors);
    course.width = r.Float("width", course.width, 2, 10);
    course.floorColor = r.Color("floorColor", course.floorColor);
    course.wallColor = r.Color("wallColor", course.wallColor);
    course.obstacleColor = r.Color("obstacleColor", course.obstacleColor);
    course.padColor = r.Color("padColor", course.padColor);
    course.edgeColor = r.Color("edgeColor", course.edgeColor);
    course.killZoneColor = r.Color("killZoneColor", course.killZoneColor);
    course.sceneStairs = r.Int("sceneStairs", course.sceneStairs, 0, 40);
    r.Object("look", [&](ContentReader& look) { _readLook(look, course.look, errors); });
    // ObjectList does nothing for an absent key and has no entries to visit in an empty list, so
    // both cases are reported here.
    const nlohmann::json* list = r.Raw("segments");
    if (!list)
        r.Error("segments", "missing");
    else if (list->is_array() && list->empty())
        r.Error("segments", "a course needs at least one segment");
    r.ObjectList("segments", [&](ContentReader& seg, size_t index) {
        // The raw entry is passed along with its reader because the reader cannot count or name
        // the entry's keys. The callback only runs for entries of a list, so `list` is not null
        // here.
        if (auto s = _readSegment((*list)[index], seg)) course.segments.push_back(*s);
    });
    // Must follow the last read, or keys not yet asked for would be reported as unknown.
    r.Finish();
    return course;
}

// Reads a single segment outside a course. It is stricter than Read: an error of any sort, an
// unknown nested key included, gives nullopt instead of a segment with fallbacks.
std::optional<CourseSegment> CourseReader::ReadSegment(const nlohmann::json& entry, const std::string& file,
                                                       const std::string& pointer,
                                                       std::vector<ContentError>& errors) {
    if (!entry.is_object()) {
        errors.push_back({file, pointer, "expected an object, got " + Shown(entry)});
        return std::nullopt;
    }
    const size_t before = errors.size();
    ContentReader seg(entry, file, pointer, errors);
    std::optional<CourseSegment> s = _readSegment(entry, seg);
    seg.Finish();
    return errors.size() == before ? s : std::nullopt;
}

// Expects `entry` to be an object and `seg` to be the reader over that same entry; whoever made
// `seg` finishes it. Gives nullopt only when the kind cannot be told. A bad value still yields a
// segment, with the fault in the error list.
std::optional<CourseSegment> CourseReader::_readSegment(const nlohmann::json& entry, ContentReader& seg) {
    if (entry.size() != 1) {
        std::string keys;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            // Marking the keys as known keeps the reader from reporting them again beside the one
            // message below: {"floor": 8, "gap": 3} gives "got 2 (floor, gap)".
            keys += (keys.empty() ? "" : ", ") + it.key();
            seg.Ignore(it.key());
        }
        seg.Error(
            "", "a segment is an object with one key, got " +
                    (entry.empty() ? std::string("none") : std::to_string(entry.size()) + " (" + keys + ")"));
        return std::nullopt;
    }
    const std::string key = entry.begin().key();
    const Kind* found = nullptr;
    for (const Kind& kind : kKinds)
        if (key == CourseSegmentName(kind)) found = &kind;
    if (!found) {
        std::string known;
        for (Kind kind : kKinds) known += (known.empty() ? "" : ", ") + std::string(CourseSegmentName(kind));
        seg.Ignore(key);
        seg.Error(key, "unknown segment '" + key + "' (known: " + known + ")");
        return std::nullopt;
    }
    CourseSegment s;
    s.kind = *found;
    s.pointer = seg.pointer();
    ReadSegmentValue(seg, key, s.kind, entry.begin().value(), s);
    return s;
}

// Overwrites only what the file gives. `errors` is passed separately because the podium colours
// need readers of their own and a ContentReader does not hand out its list.
void CourseReader::_readLook(ContentReader& r, CourseLook& look, std::vector<ContentError>& errors) {
    // The first pair spells out its type so that the bare braces after it can convert to the same
    // one. The pointers write straight into `look`.
    for (auto [key, color] : {std::pair{"pickup", &look.pickup},
                              {"coin", &look.coin},
                              {"gift", &look.gift},
                              {"ribbon", &look.ribbon},
                              {"padTop", &look.padTop},
                              {"tipMark", &look.tipMark},
                              {"checkDark", &look.checkDark},
                              {"checkLight", &look.checkLight},
                              {"pole", &look.pole},
                              {"banner", &look.banner},
                              {"endGold", &look.endGold},
                              {"box", &look.box},
                              {"lid", &look.lid},
                              {"lock", &look.lock}})
        *color = r.Color(key, *color);
    if (const nlohmann::json* podium = r.Raw("podium"); podium && podium->is_array() && podium->empty())
        r.Error("podium", "needs at least one colour");
    if (r.Has("podium")) {
        std::vector<Color> colors;
        r.ForEach("podium", [&](const nlohmann::json& entry, const std::string& at) {
            // Read as the only key of an object at the list's pointer, so a fault names its index.
            const std::string index = at.substr(at.rfind('/') + 1);
            // For an entry at ".../podium/2" this makes {"2": entry}, and a fault is then reported
            // at ".../podium/2". It must outlive `one`, which keeps a reference to it.
            const nlohmann::json holder{{index, entry}};
            ContentReader one(holder, r.file(), r.PointerOf("podium"), errors);
            colors.push_back(one.Color(index, Color{}));
        });
        // With no entries read, the default podium stays, so the list is not emptied by a faulty
        // file.
        if (!colors.empty()) look.podium = colors;
    }
    // The two shades may reach 0 and 1; the sizes after them have lower bounds above 0, so none is
    // read as zero or negative.
    look.faceShade = r.Float("faceShade", look.faceShade, 0, 1);
    look.backShade = r.Float("backShade", look.backShade, 0, 1);
    look.finishLength = r.Float("finishLength", look.finishLength, 2, 12);
    look.runUpLength = r.Float("runUpLength", look.runUpLength, 1, 8);
    look.platformLength = r.Float("platformLength", look.platformLength, 1, 4);
    look.platformRise = r.Float("platformRise", look.platformRise, 0.2f, 2);
    look.backHeight = r.Float("backHeight", look.backHeight, 0.3f, 3);
    look.headRoom = r.Float("headRoom", look.headRoom, 1.2f, 4);
}

}  // namespace plovane
