// Prefs: the game's access to the device preference store, a facade that forwards to the current
// engine's store. Every Set commits at once. Until a store is attached (start-up, tests), an in-memory
// store of the engine serves, so a new Engine starts with no values. With no engine, reads give the
// default, HasKey is false, and writes and Attach do nothing.
#pragma once

#include <functional>
#include <string>

namespace plovane {

class PreferenceStore;

class Prefs {
  public:
    /// Makes `store` the current engine's store (not owned, and it must outlive the engine or be
    /// detached first; null returns to the in-memory store).
    static void Attach(PreferenceStore* store);
    /// Drops every value of the in-memory store (tests).
    static void ResetMemory();

    static int GetInt(const std::string& key, int defaultValue);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);

    /// Runs `call` once the writes made so far are committed (see PreferenceStore::AfterWrites); at
    /// once with no engine.
    static void AfterWrites(std::function<void()> call);

    /// The writes made while it lives are committed together when it goes: a price and what it buys
    /// are saved in one store write, or neither is.
    class WriteTogether {
      public:
        WriteTogether();
        ~WriteTogether();
        WriteTogether(const WriteTogether&) = delete;
        WriteTogether& operator=(const WriteTogether&) = delete;

      private:
        PreferenceStore* store_;
    };
};

}  // namespace plovane
