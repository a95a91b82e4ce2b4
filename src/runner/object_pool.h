// ObjectPool: the current engine's pool of scene nodes keyed by pool name, which is also the template's
// resource name ("KnapsackStair", "Stair", "AddStairNum", "AddCoin"). A node is made once from its
// template, handed out active and, when returned, only deactivated; the next take reactivates the idle
// node nearest the end of the list. Nodes belong to the scene that made them: each map scene clears
// the pools when its player controller starts. Entries are handles, so a node destroyed with its
// scene is simply passed over.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace plovane {

class Node;

class ObjectPool {
  public:
    /// The current engine's pool (there must be one), created empty on first use and gone with the
    /// engine.
    static ObjectPool& Instance();
    ObjectPool() = default;

    /// A piece from "KnapsackStair" under `parent` at local `position`; a new one shows the current
    /// stair skin.
    Node* KnapsackStairSpawn(Vec3 position, Node* parent);
    /// A node from pool `name` under `parent` (world placement kept), then at local `position`.
    Node* Spawn(const std::string& name, Vec3 position, Node* parent);
    /// A node from pool `name`: local position and angles set first, then parented (world kept); a
    /// new one shows the current stair skin.
    Node* Spawn(const std::string& name, Vec3 position, Vec3 eulerAngles, Node* parent);
    /// Deactivates `go` if it is an active node of a pool; anything else is left untouched.
    void UnSpawn(Node* go);
    /// The same, then parks it under `parent` (world placement kept).
    void UnSpawn(Node* go, Node* parent);
    /// Destroys every node of the pool and forgets the pool.
    void ClearPool(const std::string& name);
    /// Shows the current stair skin on every idle node of the pool.
    void InitKnapsackStair(const std::string& name);

    /// Every node made for the pool since its last clear, live or not (tests, benchmarks).
    const std::vector<Handle<Node>>* PoolOrNull(const std::string& name) const;

  private:
    void CreatePools(const std::string& name);
    void Init(Node* obj, Vec3 position, Vec3 eulerAngles);
    /// The idle node nearest the end of the list reactivated, else a new one from the template.
    Node* _take(const std::string& name, bool skinNewNode);
    bool _contains(Node* go) const;

    std::map<std::string, std::vector<Handle<Node>>> poolsDict;
};

}  // namespace plovane
