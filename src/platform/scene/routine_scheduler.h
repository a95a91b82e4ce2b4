// Runs timed routines and delayed calls for the frame loop (step 4). Entries are owned by a component
// and skipped, then freed, once that component is gone or cancelled them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/routine.h"

namespace plovane {

class Component;
class Time;

class RoutineScheduler {
  public:
    ~RoutineScheduler();

    void Start(Component* owner, Routine routine);
    void CancelRoutines(ObjectId owner);
    void Invoke(Component* owner, const std::string& operation, float seconds, float repeatSeconds);
    void CancelInvoke(ObjectId owner, const std::string& operation);
    bool IsInvoking(ObjectId owner, const std::string& operation) const;
    void CancelAll(ObjectId owner) {
        CancelRoutines(owner);
        CancelInvoke(owner, "");
    }

    /// Resumes routines whose wait is over, then runs due delayed calls.
    void Tick(const Time& time);
    int routineCount() const;
    int delayedCallCount() const { return int(calls_.size()); }

    /// The wait rule shared by routines and delayed calls.
    static bool IsWaitOver(const WaitState& wait, const Time& time);

  private:
    struct Entry {
        Handle<Component> owner;
        Routine::Handle frame;
        bool cancelled = false;
    };
    struct Call {
        Handle<Component> owner;
        std::string operation;
        WaitState wait;
        float repeatSeconds = -1;
        bool cancelled = false;
    };
    void _compact();

    std::vector<Entry> routines_;
    std::vector<Call> calls_;
    bool ticking_ = false;
};

}  // namespace plovane
