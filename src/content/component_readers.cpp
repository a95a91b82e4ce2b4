/*
 * Builds components on a node from their description in the game's content. A table maps a type
 * name to a read function. Each platform read function takes a definition with its built-in
 * defaults, overwrites the fields through the ContentReader, and adds the component made from it.
 * Problems go to the reader as errors on a named field and do not stop the function, so the
 * component is added even then. References to other nodes are handed over as callbacks, which
 * connect the two once the target is known.
 */
#include "content/component_readers.h"

#include "content/content_reader.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/camera.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/model_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

// Registering a name again replaces its earlier read function, so the last registration wins.
void ComponentReaders::Register(const std::string& typeName, ReadFunction read) {
    readers_[typeName] = std::move(read);
}

// The pointer refers to the table's own entry, not to a copy, so it must not outlive the table. An
// unknown name gives null, which the caller has to check.
const ComponentReaders::ReadFunction* ComponentReaders::FindOrNull(const std::string& typeName) const {
    auto it = readers_.find(typeName);
    return it == readers_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentReaders::typeNames() const {
    std::vector<std::string> names;
    for (auto& [name, read] : readers_) names.push_back(name);
    return names;
}

namespace {

// The JSON parameter stays unnamed here and in the functions below: the shared signature requires
// it, but the fields are read through r.
void ReadUiRect(Node& node, const nlohmann::json&, ContentReader& r) {
    UiRectDef def;
    def.anchorMin = r.Vec2("anchorMin", def.anchorMin);
    def.anchorMax = r.Vec2("anchorMax", def.anchorMax);
    def.pivot = r.Vec2("pivot", def.pivot);
    def.anchoredPosition = r.Vec2("anchoredPosition", def.anchoredPosition);
    def.sizeDelta = r.Vec2("sizeDelta", def.sizeDelta);
    node.AddComponent<UiRect>(def);
}

void ReadCanvas(Node& node, const nlohmann::json&, ContentReader& r) {
    // The sort order goes in through the constructor, while world space is set on the finished
    // component, hence the kept pointer.
    auto* canvas = node.AddComponent<Canvas>(r.Int("sortOrder", 0));
    canvas->SetWorldSpace(r.Bool("worldSpace", false));
}

void ReadImage(Node& node, const nlohmann::json&, ContentReader& r) {
    ImageDef def;
    def.sprite = r.String("sprite", def.sprite);
    def.color = r.Color("color", def.color);
    def.fillAmount = r.Float("fillAmount", def.fillAmount, 0, 1);
    def.raycastTarget = r.Bool("raycastTarget", def.raycastTarget);
    node.AddComponent<Image>(def);
}

void ReadText(Node& node, const nlohmann::json&, ContentReader& r) {
    TextDef def;
    def.text = r.String("text", def.text);
    def.key = r.String("key", def.key);
    def.fontSize = r.Int("fontSize", def.fontSize, 1, 1000);
    def.color = r.Color("color", def.color);
    // Choice works with positions in this list, so the names must stand in the order of the
    // TextAlignment values. "MiddleCenter" is the fifth name, index 4, and becomes
    // TextAlignment(4). Reordering either side alone would silently change alignments.
    def.alignment =
        TextAlignment(r.Choice("alignment", int(def.alignment),
                               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}));
    def.raycastTarget = r.Bool("raycastTarget", def.raycastTarget);
    node.AddComponent<Text>(def);
}

void ReadButton(Node& node, const nlohmann::json&, ContentReader& r) {
    node.AddComponent<Button>(r.Bool("interactable", true));
}

void ReadSlider(Node& node, const nlohmann::json&, ContentReader& r) {
    SliderDef def;
    def.minValue = r.Float("min", def.minValue);
    def.maxValue = r.Float("max", def.maxValue);
    def.value = r.Float("value", def.value);
    def.interactable = r.Bool("interactable", def.interactable);
    // Both checks see the merged values, so content that sets only min can clash with the default
    // max. With min 0 and max 10, a value of 12 is reported. With min 5 and max 1 no value can
    // fit, so both errors appear.
    if (def.maxValue < def.minValue) r.Error("max", "is below min");
    if (def.value < def.minValue || def.value > def.maxValue) r.Error("value", "lies outside min to max");
    auto* slider = node.AddComponent<Slider>(def);
    // The callbacks hold a handle instead of the raw pointer: if it no longer resolves to a slider
    // when the target node arrives, the reference is dropped.
    Handle<Slider> handle(slider);
    r.NodeRef("handle", [handle](Node& target) {
        if (Slider* s = handle.Resolve()) s->SetHandleNode(&target);
    });
    r.NodeRef("fill", [handle](Node& target) {
        if (Slider* s = handle.Resolve()) s->SetFillNode(&target);
    });
}

void ReadScrollView(Node& node, const nlohmann::json&, ContentReader& r) {
    ScrollViewDef def;
    def.horizontal = r.Bool("horizontal", def.horizontal);
    def.elasticity = r.Float("elasticity", def.elasticity, 0, 1e6f);
    def.inertia = r.Bool("inertia", def.inertia);
    def.decelerationRate = r.Float("decelerationRate", def.decelerationRate, 0, 1);
    Handle<ScrollView> view(node.AddComponent<ScrollView>(def));
    // Only content is demanded; viewport may be left out without an error from here. The error
    // does not return early, so both references are still requested.
    if (!r.Has("content")) r.Error("content", "missing: the path of the node that scrolls");
    r.NodeRef("content", [view](Node& target) {
        if (ScrollView* v = view.Resolve()) v->SetContent(&target);
    });
    r.NodeRef("viewport", [view](Node& target) {
        if (ScrollView* v = view.Resolve()) v->SetViewport(&target);
    });
}

void ReadGridLayout(Node& node, const nlohmann::json&, ContentReader& r) {
    GridLayoutDef def;
    def.cellSize = r.Vec2("cellSize", def.cellSize);
    def.spacing = r.Vec2("spacing", def.spacing);
    def.columns = r.Int("columns", def.columns, 0, 10000);
    def.fitContent = r.Bool("fitContent", def.fitContent);
    // One negative side is enough: 100 by -1 is reported, while a side of zero passes. The spacing
    // has no such check.
    if (def.cellSize.x < 0 || def.cellSize.y < 0) r.Error("cellSize", "must not be negative");
    node.AddComponent<GridLayout>(def);
}

void ReadModelView(Node& node, const nlohmann::json&, ContentReader& r) {
    ModelViewDef def;
    def.target = r.RequiredString("target");
    def.viewDirection = r.Vec3("viewDirection", def.viewDirection);
    def.spinDegreesPerSecond = r.Float("spinDegreesPerSecond", def.spinDegreesPerSecond);
    def.fieldOfView = r.Float("fieldOfView", def.fieldOfView, 1, 120);
    // The zero test is skipped once the reader has failed, so an earlier error does not bring a
    // second message about the direction with it. Only a length of exactly zero counts; the vector
    // need not have length 1.
    if (def.viewDirection.Length() == 0 && !r.failed()) r.Error("viewDirection", "must not be zero");
    node.AddComponent<ModelView>(std::move(def));
}

void ReadCanvasGroup(Node& node, const nlohmann::json&, ContentReader& r) {
    CanvasGroupDef def;
    def.alpha = r.Float("alpha", def.alpha, 0, 1);
    def.interactable = r.Bool("interactable", def.interactable);
    def.blocksRaycasts = r.Bool("blocksRaycasts", def.blocksRaycasts);
    node.AddComponent<CanvasGroup>(def);
}

void ReadBoxCollider(Node& node, const nlohmann::json&, ContentReader& r) {
    BoxColliderDef def;
    def.centre = r.Vec3("centre", def.centre);
    def.size = r.Vec3("size", def.size);
    def.isTrigger = r.Bool("isTrigger", def.isTrigger);
    node.AddComponent<BoxCollider>(def);
}

void ReadRigidBody(Node& node, const nlohmann::json&, ContentReader& r) {
    RigidBodyDef def;
    // The lower limit lies above zero, which puts a massless body outside the range, for kinematic
    // bodies too.
    def.mass = r.Float("mass", def.mass, 0.0001f, 1e6f);
    def.isKinematic = r.Bool("isKinematic", def.isKinematic);
    def.freezeRotation = r.Bool("freezeRotation", def.freezeRotation);
    def.useGravity = r.Bool("useGravity", def.useGravity);
    node.AddComponent<RigidBody>(def);
}

void ReadMeshRenderer(Node& node, const nlohmann::json&, ContentReader& r) {
    MeshRendererDef def;
    // As with the text alignment, the list must follow the order of the MeshShape values: "Sphere"
    // is index 2 and becomes MeshShape(2).
    def.shape = MeshShape(r.Choice("shape", int(def.shape), {"Box", "Cylinder", "Sphere", "Capsule"}));
    def.size = r.Vec3("size", def.size);
    def.centre = r.Vec3("centre", def.centre);
    def.color = r.Color("color", def.color);
    def.castsShadow = r.Bool("castsShadow", def.castsShadow);
    node.AddComponent<MeshRenderer>(def);
}

void ReadCamera(Node& node, const nlohmann::json&, ContentReader& r) {
    CameraDef def;
    // The limit stays below 180 degrees, where the tangent of the half angle, which a perspective
    // view is built on, has no finite value.
    def.fieldOfView = r.Float("fieldOfView", def.fieldOfView, 1, 179);
    def.nearClip = r.Float("nearClip", def.nearClip, 0.001f, 1e6f);
    def.farClip = r.Float("farClip", def.farClip, 0.001f, 1e7f);
    // The two ranges overlap, so each distance can be valid alone while the pair is not: near 10
    // with far 5 passes both and is caught here. Equal distances are reported as well, since a
    // perspective projection divides by their difference.
    if (def.farClip <= def.nearClip) r.Error("farClip", "must lie beyond nearClip");
    node.AddComponent<Camera>(def);
}

}  // namespace

// The read functions above are local to this source file, so this is how they get out: a new one
// is unreachable until it has a line here. The strings are the lookup keys, so renaming one breaks
// content that uses the old name. Call this before looking up a platform type, and before
// registering a replacement for one, which it would otherwise overwrite.
void RegisterPlatformComponentReaders(ComponentReaders& readers) {
    readers.Register("UiRect", ReadUiRect);
    readers.Register("Canvas", ReadCanvas);
    readers.Register("Image", ReadImage);
    readers.Register("Text", ReadText);
    readers.Register("Button", ReadButton);
    readers.Register("Slider", ReadSlider);
    readers.Register("ScrollView", ReadScrollView);
    readers.Register("GridLayout", ReadGridLayout);
    readers.Register("ModelView", ReadModelView);
    readers.Register("CanvasGroup", ReadCanvasGroup);
    readers.Register("BoxCollider", ReadBoxCollider);
    readers.Register("RigidBody", ReadRigidBody);
    readers.Register("MeshRenderer", ReadMeshRenderer);
    readers.Register("Camera", ReadCamera);
}

}  // namespace plovane
