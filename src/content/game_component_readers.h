// The game's side of the content: readers of the game's components with their scene values, and the
// nodes the game's controllers look up by name.
#pragma once

#include "content/component_readers.h"
#include "content/content_requirements.h"

namespace plovane {

/// Registers GameManager and LoadingController.
void RegisterGameComponentReaders(ComponentReaders& readers);

/// The nodes the loading scene and every map scene must hold for their controllers.
ContentRequirements GameContentRequirements();

}  // namespace plovane
