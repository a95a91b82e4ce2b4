// The game's side of the content: readers of the game's components with their scene values, and the
// nodes the game's controllers look up by name.
#pragma once

#include <vector>

#include "content/component_readers.h"
#include "content/content_requirements.h"

namespace plovane {

class Scene;
struct SkyMaterial;

/// Registers the game's components: GameManager, LoadingController, PlayerManager, MenuManager,
/// AudioManager, KnapsackStair, ObjectRotate, and the engine parts that only game content uses:
/// Animator, SoundSource, ParticleEffect, Toggle, ToggleGroup.
void RegisterGameComponentReaders(ComponentReaders& readers);

/// The nodes the loading scene and every map scene must hold for their controllers, and the templates
/// the game instantiates by name.
ContentRequirements GameContentRequirements();

/// A scene file's "skyBox" (a map's world): the two skies its level controller chooses between,
/// replacing the ones the shared map file gives it.
void SetLevelSkies(Scene& scene, const std::vector<SkyMaterial>& skies);

}  // namespace plovane
