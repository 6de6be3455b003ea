#include "game/ui/PanelTestRig.h"

// Every test of this executable runs with the asset pack loaded.
static ::testing::Environment* const loadedPack = ::testing::AddGlobalTestEnvironment(new paneltest::LoadedPack);
