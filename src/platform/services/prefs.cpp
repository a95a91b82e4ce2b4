#include "platform/services/prefs.h"

#include <memory>

#include "platform/services/preference_store.h"

namespace plovane {

namespace {
PreferenceStore* g_attached = nullptr;
std::unique_ptr<PreferenceStore>& Memory() {
    static std::unique_ptr<PreferenceStore> memory;
    return memory;
}
PreferenceStore& Store() {
    if (g_attached) return *g_attached;
    auto& memory = Memory();
    if (!memory) memory = std::make_unique<PreferenceStore>(PreferenceStore::InMemory());
    return *memory;
}
}  // namespace

void Prefs::Attach(PreferenceStore* store) {
    g_attached = store;
}
void Prefs::ResetMemory() {
    Memory().reset();
}
int Prefs::GetInt(const std::string& key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
void Prefs::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}

}  // namespace plovane
