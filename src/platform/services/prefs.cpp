/*
 * Calls look up the current engine's store afresh through Store(), so a newly attached store or
 * another engine takes effect at the next call. The state lives in the engine rather than in a
 * static here, and a missing engine shows up as a null store, which callers check before use.
 */
#include "platform/services/prefs.h"

#include <memory>

#include "platform/scene/engine.h"
#include "platform/services/preference_store.h"

namespace plovane {

namespace {
// The engine's store: the attached one, else an in-memory store made on first use.
struct PrefsState {
    // While this is set the in-memory store is bypassed but not cleared: its values show again
    // after Attach(nullptr).
    PreferenceStore* attached = nullptr;
    std::unique_ptr<PreferenceStore> memory;
};

PreferenceStore* Store() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    PrefsState& state = engine->state<PrefsState>();
    if (state.attached) return state.attached;
    if (!state.memory) state.memory = std::make_unique<PreferenceStore>(PreferenceStore::InMemory());
    return state.memory.get();
}
}  // namespace

void Prefs::Attach(PreferenceStore* store) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<PrefsState>().attached = store;
}
void Prefs::ResetMemory() {
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<PrefsState>().memory.reset();
}
int Prefs::GetInt(const std::string& key, int defaultValue) {
    PreferenceStore* store = Store();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}
void Prefs::SetInt(const std::string& key, int value) {
    if (PreferenceStore* store = Store()) store->SetInt(key, value);
}
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    PreferenceStore* store = Store();
    return store ? store->GetString(key, defaultValue) : defaultValue;
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    if (PreferenceStore* store = Store()) store->SetString(key, value);
}
bool Prefs::HasKey(const std::string& key) {
    PreferenceStore* store = Store();
    return store && store->HasKey(key);
}
void Prefs::AfterWrites(std::function<void()> call) {
    if (PreferenceStore* store = Store())
        store->AfterWrites(std::move(call));
    else
        call();
}

// The store is looked up once and kept, so EndBatch reaches the store that got BeginBatch even if
// another is attached in between. That store must outlive this object.
Prefs::WriteTogether::WriteTogether() : store_(Store()) {
    if (store_) store_->BeginBatch();
}
Prefs::WriteTogether::~WriteTogether() {
    if (store_) store_->EndBatch();
}

}  // namespace plovane
