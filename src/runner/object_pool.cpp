/*
 * Hands out scene nodes by name and takes them back for reuse. Each spawn goes through _take,
 * which reactivates an idle node of the pool or makes and records a new one, and the spawn then
 * places it. A node counts as free when it is inactive, so UnSpawn has only to deactivate it and
 * no separate free list is kept.
 */
#include "runner/object_pool.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "progress/local_data.h"

namespace plovane {

namespace {
/// Shows child number `skin` and hides the others that are shown.
void ShowSkin(Node* node, int skin) {
    // Hiding comes first, so the chosen child ends up shown even if it was among the hidden; with
    // no child at that index nothing stays shown.
    for (auto& child : node->children())
        if (child->activeSelf()) child->SetActive(false);
    if (Node* chosen = node->GetChildOrNull(skin)) chosen->SetActive(true);
}
}  // namespace

ObjectPool& ObjectPool::Instance() {
    return Engine::Current().state<ObjectPool>();
}

void ObjectPool::CreatePools(const std::string& name) {
    poolsDict.try_emplace(name);
}

Node* ObjectPool::_take(const std::string& name, bool skinNewNode) {
    CreatePools(name);
    auto& list = poolsDict[name];
    Node* idle = nullptr;
    for (auto& h : list)  // the whole list: the last idle node met wins
        if (Node* n = h.Resolve(); n && !n->activeSelf() && !n->isDestroyed()) idle = n;
    if (idle) {
        idle->SetActive(true);
        return idle;
    }
    Node* made = SceneManager::Get().InstantiateTemplate(name, nullptr);
    if (!made) return nullptr;  // the template is missing: the content check reports that at start
    list.push_back(Handle<Node>(made));
    if (skinNewNode) ShowSkin(made, LocalData::curStairSkin);
    return made;
}

Node* ObjectPool::KnapsackStairSpawn(Vec3 position, Node* parent) {
    Node* piece = _take("KnapsackStair", true);
    if (!piece) return nullptr;
    piece->SetParent(parent, true);
    piece->SetLocalPosition(position);
    return piece;
}

Node* ObjectPool::Spawn(const std::string& name, Vec3 position, Node* parent) {
    Node* node = _take(name, false);
    if (!node) return nullptr;
    node->SetParent(parent, true);
    node->SetLocalPosition(position);
    return node;
}

Node* ObjectPool::Spawn(const std::string& name, Vec3 position, Vec3 eulerAngles, Node* parent) {
    Node* node = _take(name, true);
    if (!node) return nullptr;
    // Position and angles are set in the space of whatever parent the node has before SetParent,
    // which then keeps the resulting world placement; the other Spawn places the node in its new
    // parent's space.
    Init(node, position, eulerAngles);
    node->SetParent(parent, true);
    return node;
}

void ObjectPool::Init(Node* obj, Vec3 position, Vec3 eulerAngles) {
    obj->SetLocalPosition(position);
    obj->SetLocalEulerAngles(eulerAngles);
}

// A stale handle resolves to null and would match a null go, so both UnSpawn overloads test go
// first.
bool ObjectPool::_contains(Node* go) const {
    for (auto& [name, list] : poolsDict)
        for (auto& h : list)
            if (h.Resolve() == go) return true;
    return false;
}

void ObjectPool::UnSpawn(Node* go) {
    if (go && go->activeSelf() && _contains(go)) go->SetActive(false);
}

void ObjectPool::UnSpawn(Node* go, Node* parent) {
    if (!go || !go->activeSelf() || !_contains(go)) return;
    go->SetActive(false);
    go->SetParent(parent, true);
}

void ObjectPool::ClearPool(const std::string& name) {
    auto it = poolsDict.find(name);
    if (it == poolsDict.end()) return;
    for (auto& h : it->second)
        if (Node* n = h.Resolve()) Engine::Current().Destroy(n);
    poolsDict.erase(it);
}

// _take does not touch the skin of a node it reuses, so idle nodes made under an earlier skin are
// brought up to date here; active ones keep theirs.
void ObjectPool::InitKnapsackStair(const std::string& name) {
    CreatePools(name);
    for (auto& h : poolsDict[name])
        if (Node* n = h.Resolve(); n && !n->activeSelf()) ShowSkin(n, LocalData::curStairSkin);
}

const std::vector<Handle<Node>>* ObjectPool::PoolOrNull(const std::string& name) const {
    auto it = poolsDict.find(name);
    return it == poolsDict.end() ? nullptr : &it->second;
}

}  // namespace plovane
